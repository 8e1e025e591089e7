#include "support/FluidProbe.h"
#include "support/MidiSequence.h"
#include "support/RunningEngine.h"
#include "support/SoundFontWriter.h"
#include "support/TestProductFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>

// Big chords on parts whose envelope controllers are edited: every voice
// update the engine asks of the synthesiser travels through its event queue
// of 16,384 slots, emptied only by rendering. What does not fit is dropped
// with a warning, and a voice that misses its own end keeps its slot.
namespace
{
    const juce::File generalMidiBank ("/usr/share/sounds/sf2/FluidR3_GM.sf2");

    /** Collects the synthesiser's warnings (the engine silences them) for as
        long as it lives. */
    class WarningLog
    {
    public:
        WarningLog()
        {
            Dl_info info {};
            dladdr (reinterpret_cast<void*> (FluidSynthApi::get()->fluid_synth_noteon), &info);
            auto* library = dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
            setLogFunction = reinterpret_cast<decltype (setLogFunction)> (dlsym (library, "fluid_set_log_function"));
            setLogFunction (warning, &WarningLog::collect, this);
        }

        ~WarningLog()       { setLogFunction (warning, nullptr, nullptr); }

        /** How many of the warnings begin with this text. */
        int count (const std::string& text) const
        {
            return (int) std::count_if (messages.begin(), messages.end(),
                                        [&] (const auto& m) { return m.rfind (text, 0) == 0; });
        }

        std::vector<std::string> messages;

    private:
        static constexpr int warning = 2;   // FLUID_WARN
        fluid_log_function_t (*setLogFunction) (int, fluid_log_function_t, void*) = nullptr;

        static void collect (int, const char* message, void* data)
        {
            static_cast<WarningLog*> (data)->messages.emplace_back (message);
        }
    };

    struct ChordCase
    {
        const char* name;
        int firstPart, lastPart;    // 1..16
        int lowKey, highKey;
        int controllerValue;        // of CC72, CC73, CC75 and CC78
        bool fromBothEnds = false;  // keys low, high, next low, next high...
    };
}

TEST (EnvelopeChord, EveryVoiceOfABigChordStartsAndEndsWithEditedEnvelopes)
{
    if (! generalMidiBank.existsAsFile())
        GTEST_SKIP() << "Debian's fluid-soundfont-gm is not installed";

    // FluidR3's piano plays two voices a key; part 10 keeps its drum kit.
    // With every part at once the chord asks for far more voices than the
    // polyphony: the synthesiser refuses the rest (it cannot take over a
    // voice that has not yet sounded), but drops no update of those it has.
    const ChordCase cases[] = {
        { "64 keys, controllers at 80",                  1,  1, 30,  93, 80 },
        { "64 keys, controllers at 127",                 1,  1, 30,  93, 127 },
        { "64 keys, controllers at 0",                   1,  1, 30,  93, 0 },
        { "128 keys, controllers at 80",                 1,  1,  0, 127, 80 },
        { "128 keys on every part, controllers at 80",   1, 16,  0, 127, 80 },
        { "128 keys from both ends, controllers at 127", 1,  1,  0, 127, 127, true },
        { "128 keys from both ends, controllers at 0",   1,  1,  0, 127, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RunningEngine running;
        ASSERT_EQ (running.engine.changeSoundBank (generalMidiBank.getFullPathName(), false), juce::String());
        WarningLog log;
        FluidProbe probe;
        constexpr int blockSize = 4096;

        MidiSequence setUp;
        for (int part = c.firstPart; part <= c.lastPart; ++part)
            for (const auto controller : { 72, 73, 75, 78 })
                setUp.cc (part, controller, c.controllerValue);

        running.render (blockSize, setUp);

        MidiSequence chord, release;
        for (int part = c.firstPart; part <= c.lastPart; ++part)
        {
            for (int i = 0; i <= c.highKey - c.lowKey; ++i)
            {
                const auto key = ! c.fromBothEnds ? c.lowKey + i
                               : i % 2 == 0      ? c.lowKey + i / 2
                                                 : c.highKey - i / 2;
                chord.noteOn (part, key, 100);
                release.noteOff (part, key);
            }
        }

        running.render (blockSize, chord);

        ASSERT_FALSE (probe.voices (running.engine.synth, c.firstPart - 1).empty());

        running.render (blockSize, release);

        // The longest edited release here is under 20 s.
        for (int i = 0; i < (int) (20.0 * running.sampleRate() / blockSize)
                          && FluidSynthApi::get()->fluid_synth_get_active_voice_count (running.engine.synth) > 0; ++i)
            running.render (blockSize);

        EXPECT_EQ (FluidSynthApi::get()->fluid_synth_get_active_voice_count (running.engine.synth), 0);
        EXPECT_EQ (log.count ("Ringbuffer full"), 0);
    }
}

TEST (EnvelopeChord, AChordSoundsAsIfItsEnvelopeOffsetsHadBeenSetBeforehand)
{
    // The controllers at 80 lengthen attack, decay, release and vibrato delay
    // of FluidR3's piano without reaching the generators' limits, so the
    // engine's offsets are the plain controller steps: a 64-key chord on them
    // must sound exactly as the same chord on the same offsets set into the
    // synthesiser directly before it, the release included.
    if (! generalMidiBank.existsAsFile())
        GTEST_SKIP() << "Debian's fluid-soundfont-gm is not installed";

    //                            generator  timecents: 16 steps of
    const std::pair<int, float> offsets[] = { { 34, 16 * 160.0f }, { 36, 16 * 80.0f }, { 38, 16 * 80.0f }, { 23, 16 * 60.0f } };

    auto render = [&] (bool byControllers)
    {
        auto running = std::make_unique<RunningEngine>();
        EXPECT_EQ (running->engine.changeSoundBank (generalMidiBank.getFullPathName(), false), juce::String());

        MidiSequence setUp, chord, release;
        if (byControllers)
            for (const auto controller : { 72, 73, 75, 78 })
                setUp.cc (1, controller, 80);

        for (int key = 30; key <= 93; ++key)
        {
            chord.noteOn (1, key, 100);
            release.noteOff (1, key);
        }

        running->render (512, setUp);

        if (! byControllers)
        {
            const juce::ScopedLock lock (running->engine.audioLock);
            for (const auto [generator, offset] : offsets)
                FluidSynthApi::get()->fluid_synth_set_gen (running->engine.synth, 0, generator, offset);
        }

        running->render (512, chord);
        running->renderFor (48000);
        running->render (512, release);
        running->renderFor (3 * 48000);
        return running;
    };

    const auto byControllers = render (true);
    const auto direct = render (false);
    FluidProbe probe;

    for (const auto [generator, offset] : offsets)
        EXPECT_EQ (probe.gen (byControllers->engine.synth, 0, generator), offset) << "generator " << generator;

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GT (*std::max_element (direct->channel (c).begin(), direct->channel (c).end()), 0.1f);
        EXPECT_TRUE (byControllers->channel (c) == direct->channel (c)) << "channel " << c;
    }
}

TEST (EnvelopeChord, AnEditedAttackSoundsWithTheOffsetTheLastNoteMeasuredFromTheFirstFrame)
{
    // Attack at its longest (CC73 127) on a sound whose low keys already
    // take 2000 timecents to rise and whose high keys take -4000: the
    // controller's step of 10,080 timecents would carry the low keys past
    // the generators' limit, so a note on a low key measures an offset of
    // 8000 - 2000 = 6000, which every voice of the part then plays with, the
    // high key's too. The chord, high key first, must sound as the same
    // chord on that offset set beforehand, from its first frame on. A
    // SoundFont data entry right behind the chord sets an offset of its own,
    // which is what then plays: the chord with the same data entry on a part
    // whose attack was never edited.
    const TestProductFolder folder;
    SoundFontWriter::Bank bank;
    auto& layers = bank.presets.emplace_back();
    layers.name = "Attack Layers";
    layers.zones.push_back ({ 0, 63, SoundFontWriter::Waveform::sine, 57 });
    layers.zones.push_back ({ 64, 127, SoundFontWriter::Waveform::square, 69 });
    layers.zones[0].attackTimecents = 2000;
    layers.zones[1].attackTimecents = -4000;
    const auto file = folder.writeBank ("layers.sf2", bank);

    enum class Reference { offsetSetBeforehand, attackNeverEdited };
    struct Case { const char* what; bool dataEntry; Reference reference; };

    for (const auto& c : { Case { "the chord alone",                          false, Reference::offsetSetBeforehand },
                           Case { "a SoundFont data entry behind the chord",  true,  Reference::attackNeverEdited } })
    {
        SCOPED_TRACE (c.what);

        auto render = [&] (bool edited)
        {
            auto running = std::make_unique<RunningEngine>();
            EXPECT_EQ (running->engine.changeSoundBank (file.getFullPathName(), false), juce::String());

            MidiSequence setUp, chord;
            setUp.program (1, 0);
            if (edited)
                setUp.cc (1, 73, 127);

            chord.noteOn (1, 70, 100).noteOn (1, 50, 100);
            if (c.dataEntry)
                chord.nrpn (1, 120, 34, 40);    // volume envelope attack

            running->render (512, setUp);

            if (! edited && c.reference == Reference::offsetSetBeforehand)
            {
                const juce::ScopedLock lock (running->engine.audioLock);
                FluidSynthApi::get()->fluid_synth_set_gen (running->engine.synth, 0, 34, 6000.0f);
            }

            running->render (512, chord);
            running->renderFor (48000);
            return running;
        };

        const auto edited = render (true);
        const auto reference = render (false);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_GT (*std::max_element (reference->channel (ch).begin(), reference->channel (ch).end()), 0.01f);
            EXPECT_TRUE (edited->channel (ch) == reference->channel (ch)) << "channel " << ch;
        }
    }
}
