#include "TestEventList.h"
#include "TestMemoryStream.h"
#include "TestParameterChanges.h"
#include "Vst3Instance.h"

#include "support/TestProductFolder.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

// The processor's saved state through the component's VST3 state calls.
using namespace Steinberg;

TEST (Vst3State, StateFromGetStateLoadsIntoAFreshInstanceUnchanged)
{
    const TestProductFolder product;
    TestMemoryStream saved;

    {
        // A played instance with a part's program changed through its parameter.
        Vst3Instance played;
        ASSERT_TRUE (played.startProcessing());

        TestParameterChanges changes;
        changes.queue (Vst3Ids::programChangeParamBase + 2).point (0, 48.0 / 127.0);
        TestEventList events;
        events.noteOn (2, 60, 0);
        played.process (played.maxBlockSize, &changes, &events);

        ASSERT_EQ (played.component->getState (&saved), kResultOk);
    }

    ASSERT_FALSE (saved.bytes.empty());

    Vst3Instance fresh;
    ASSERT_EQ (saved.seek (0, IBStream::kIBSeekSet, nullptr), kResultTrue);
    ASSERT_EQ (fresh.component->setState (&saved), kResultOk);

    TestMemoryStream reloaded;
    ASSERT_EQ (fresh.component->getState (&reloaded), kResultOk);
    EXPECT_EQ (reloaded.bytes, saved.bytes);
}
