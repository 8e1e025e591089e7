#include "engine/Silence.h"

#include <gtest/gtest.h>

#include <vector>

// The scan runs a chunk of registers at a time with a scalar tail: a lone
// sample anywhere, in blocks of every kind of length, must be seen, and a
// negative zero must count as silent but not as cleared.
TEST (Silence, ALoneSampleAnywhereIsSeen)
{
    struct Case { float value; Quietness quietness; };
    const Case cases[] = { { 1.0f, Quietness::sound }, { 1.0e-30f, Quietness::sound }, { -0.0f, Quietness::zeros } };

    for (const auto n : { 1, 3, 31, 32, 33, 64, 511, 512 })
    {
        for (const auto& c : cases)
        {
            for (int at = 0; at < n; ++at)
            {
                SCOPED_TRACE (testing::Message() << n << " samples, " << c.value << " at " << at);
                std::vector<float> block ((size_t) n, 0.0f);
                block[(size_t) at] = c.value;

                ASSERT_EQ (quietnessOf (block.data(), n), c.quietness);
                ASSERT_EQ (isSilent (block.data(), n), c.quietness != Quietness::sound);
            }
        }

        const std::vector<float> cleared ((size_t) n, 0.0f);
        EXPECT_EQ (quietnessOf (cleared.data(), n), Quietness::clear);
    }
}
