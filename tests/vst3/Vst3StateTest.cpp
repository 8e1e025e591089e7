/*
 * Checks that the component's saved state survives a save and reload, and that restoring it sets
 * the edit controller's host parameters without reporting any edit. The first test plays one
 * instance, saves it with getState, loads the bytes into a fresh instance with setState, and
 * compares a second save with the first. The second test saves after four parameter changes and
 * moves those parameters elsewhere in a new instance. It then restores and checks the controller's
 * values and that the handler saw no calls. After processed blocks and pauses it checks those
 * again, along with the engine's own synth state.
 */
#include "TestEventList.h"
#include "TestMemoryStream.h"
#include "TestParameterChanges.h"
#include "Vst3Instance.h"

#include "support/TestProductFolder.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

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
        // Part 3's program parameter (base + 2, since ids count from 0) is set to 48 out of 127.
        changes.queue (Vst3Ids::programChangeParamBase + 2).point (0, 48.0 / 127.0);
        TestEventList events;
        events.noteOn (2, 60, 0);
        played.process (played.maxBlockSize, &changes, &events);

        // Saved inside the scope, so the played instance is gone before the fresh one exists; only
        // the stream's bytes carry the state across.
        ASSERT_EQ (played.component->getState (&saved), kResultOk);
    }

    ASSERT_FALSE (saved.bytes.empty());

    Vst3Instance fresh;
    // setState reads from the stream's current position, so the stream is rewound to its start
    // first.
    ASSERT_EQ (saved.seek (0, IBStream::kIBSeekSet, nullptr), kResultTrue);
    ASSERT_EQ (fresh.component->setState (&saved), kResultOk);

    TestMemoryStream reloaded;
    ASSERT_EQ (fresh.component->getState (&reloaded), kResultOk);
    // A second save that matches byte for byte shows the restore kept every saved value, without
    // the test decoding the format.
    EXPECT_EQ (reloaded.bytes, saved.bytes);
}

namespace
{
    /** The host's side of the controller's edits: counts every call. */
    class CountingComponentHandler final  : public Vst::IComponentHandler
    {
    public:
        // Atomic, so calls arriving on a thread other than the test's are counted without a data
        // race.
        std::atomic<int> edits { 0 };

        // beginEdit, performEdit and endEdit each add one, so any edit gesture makes the count
        // nonzero.
        tresult PLUGIN_API beginEdit (Vst::ParamID) override                       { ++edits; return kResultOk; }
        tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override     { ++edits; return kResultOk; }
        tresult PLUGIN_API endEdit (Vst::ParamID) override                          { ++edits; return kResultOk; }
        // Accepted but not counted: only edit calls move the count.
        tresult PLUGIN_API restartComponent (int32) override                        { return kResultOk; }

        tresult PLUGIN_API queryInterface (const TUID queriedIid, void** obj) override
        {
            if (FUnknownPrivate::iidEqual (queriedIid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid))
            {
                *obj = static_cast<Vst::IComponentHandler*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        // Fixed counts: the handler is a stack object, so references the controller takes or drops
        // never delete it.
        uint32 PLUGIN_API addRef() override     { return 1; }
        uint32 PLUGIN_API release() override    { return 1; }
    };
}

TEST (Vst3State, ARestoredStateShowsInTheHostParametersWhenTheRestoreReturns)
{
    const TestProductFolder product;
    std::vector<char> saved;
    // The ids are looked up in the first instance and reused in the second, which relies on both
    // instances giving the same ids.
    Vst::ParamID reverbTime = Vst::kNoParamId, eqBass = Vst::kNoParamId, chorusOn = Vst::kNoParamId;
    const auto program3 = Vst3Ids::programChangeParamBase + 2;

    {
        // Reverb time 100, part 1's bass at 70 and part 3 on program 48, set
        // by the host, and the chorus switched off with 0.3.
        Vst3Instance played;
        ASSERT_TRUE (played.startProcessing());
        reverbTime = played.parameterId ("Reverb Time");
        eqBass = played.parameterId ("Part 1 EQ Bass");
        chorusOn = played.parameterId ("Chorus On");

        TestParameterChanges changes;
        changes.queue (reverbTime).point (0, 100.0 / 127.0);
        changes.queue (eqBass).point (0, 18.0 / 24.0);
        changes.queue (program3).point (0, 48.0 / 127.0);
        // 0.3 on a switch means off; the host's exact 0.3 must come back, not a rounded 0.0.
        changes.queue (chorusOn).point (0, 0.3);
        played.process (played.maxBlockSize, &changes);
        saved = played.componentState();
    }

    // A host with its audio stopped has moved the parameters elsewhere, then
    // loads the project.
    Vst3Instance loading;
    CountingComponentHandler handler;
    // Attached before the restore, so any edit the restore or a later timer sends is counted.
    ASSERT_EQ (loading.controller->setComponentHandler (&handler), kResultOk);

    // Every parameter is moved off its saved value (0.1, or 0.9 for the chorus switch), so a
    // restore that skipped the controller would fail the checks.
    for (const auto id : { reverbTime, eqBass, program3, chorusOn })
        loading.controller->setParamNormalized (id, id == chorusOn ? 0.9 : 0.1);

    ASSERT_EQ (loading.restore (saved), kResultOk);

    struct Expected { const char* name; Vst::ParamID id; double value; };
    const Expected expected[] =
    {
        { "Reverb Time",    reverbTime, 100.0 / 127.0 },
        { "Part 1 EQ Bass", eqBass,     18.0 / 24.0   },
        { "Program 3",      program3,   48.0 / 127.0  },
        { "Chorus On",      chorusOn,   0.3           },     // the host's own value for "off"
    };

    auto expectRestoredValues = [&]
    {
        for (const auto& e : expected)
            EXPECT_NEAR (loading.controller->getParamNormalized (e.id), e.value, 1.0e-6) << e.name;
    };

    expectRestoredValues();
    EXPECT_EQ (handler.edits.load(), 0) << "the restore is no edit";

    // Blocks and the engine-to-host timer apply and push nothing: the
    // values stay, and the engine keeps the restored state.
    ASSERT_TRUE (loading.startProcessing());

    // Four blocks with 60 ms pauses (240 ms in all) give a periodic engine-to-host timer time to
    // fire and push stale values, if it would.
    for (int i = 0; i < 4; ++i)
    {
        loading.process (loading.maxBlockSize);
        std::this_thread::sleep_for (std::chrono::milliseconds (60));
    }

    expectRestoredValues();
    EXPECT_EQ (handler.edits.load(), 0);

    const auto state = loading.synthState();
    ASSERT_TRUE (state.has_value());
    EXPECT_EQ (state->effects.reverbTime, 100);
    EXPECT_EQ (state->parts[0].eqBass, 70);
    EXPECT_EQ (state->parts[2].program, 48);
    EXPECT_FALSE (state->effects.chorusOn);
}
