/*
 * Checks that SettingsWords packs system and effect settings into words and unpacks them
 * unchanged. The key shift is stored with 64 added, in the seven bits from 20 to 26, and the
 * effect fields at their extremes leave every bit from 51 up clear.
 */
#include "engine/SettingsWords.h"

#include <gtest/gtest.h>

TEST (SettingsWords, KeyShiftIsStoredPlus64InBits20To26)
{
    struct Case { int keyShift; uint64_t stored; };
    // Each stored value is the shift plus 64, so -24 is stored as 40 and 24 as 88, both within the
    // field's 0 to 127.
    const Case cases[] = { { -24, 40 }, { -12, 52 }, { 0, 64 }, { 24, 88 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keyShift);
        SystemSettings s;
        s.keyShift = c.keyShift;
        const auto word = SettingsWords::packSystem (s);
        EXPECT_EQ ((word >> 20) & 0x7f, c.stored);
        EXPECT_EQ (word >> 27, 0u);
        EXPECT_EQ (SettingsWords::unpackSystem (word), s);
    }
}

TEST (SettingsWords, EveryFieldRoundTripsAtItsExtremes)
{
    EffectSettings e { false, 8, 127, false, 5, 127, 0, 127, 127 };
    EXPECT_EQ (SettingsWords::unpackEffects (SettingsWords::packEffects (e)), e);
    EXPECT_EQ (SettingsWords::packEffects (e) >> 51, 0u);

    SystemSettings s { 0, 4662, -24 };
    EXPECT_EQ (SettingsWords::unpackSystem (SettingsWords::packSystem (s)), s);
    s = { 127, 4153, 24 };
    EXPECT_EQ (SettingsWords::unpackSystem (SettingsWords::packSystem (s)), s);
}
