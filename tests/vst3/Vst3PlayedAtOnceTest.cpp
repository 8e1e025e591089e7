/*
 * Sends the same events to the built bundle in several forms that render nothing themselves: one
 * flush call, two flush calls, a block longer than announced, and parameter points in either of
 * the last two. The output and state that follow must match the same events at sample 0 of an
 * ordinary block. play() runs one case in one form on a fresh instance, and records the audio
 * after the events together with the final synth state. For each case the test first checks that a
 * sequence missing one message sounds measurably different, showing that the comparison can hear a
 * lost message, and then holds each other form to the block form's output and state.
 */
#include "TestEventList.h"
#include "TestParameterChanges.h"
#include "Vst3Instance.h"

#include "support/SignalMeasures.h"
#include "support/TestProductFolder.h"
#include "vst3/Vst3Ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Calls that render nothing (flush calls, blocks longer than announced)
// through the built bundle: their parameters' messages and events play at
// once, exactly as the same events at sample 0 of an ordinary block.
using namespace Steinberg;

namespace
{
    // The block size announced to startProcessing and used for every ordinary block; refused
    // blocks use 1024, twice this.
    constexpr int blockSize = 512;

    // noteOn fields are channel, pitch, tuning, velocity, length and noteId; noteOff fields are
    // channel, pitch, velocity, noteId and tuning. A noteId of -1 leaves notes matched by pitch.
    Vst::Event note (bool on, int channel, int pitch, float velocity = 0.8f)
    {
        Vst::Event e {};
        e.type = on ? Vst::Event::kNoteOnEvent : Vst::Event::kNoteOffEvent;

        if (on)
            e.noteOn = { (int16) channel, (int16) pitch, 0.0f, velocity, 0, -1 };
        else
            e.noteOff = { (int16) channel, (int16) pitch, 0.0f, -1, 0.0f };

        return e;
    }

    // controlNumber values above 127 reach the VST3 pseudo-controllers, such as kCtrlProgramChange
    // used just below.
    Vst::Event cc (int channel, int number, int value)
    {
        Vst::Event e {};
        e.type = Vst::Event::kLegacyMIDICCOutEvent;
        e.midiCCOut = { (uint8) number, (int8) channel, (int8) value, 0 };
        return e;
    }

    Vst::Event program (int channel, int value)     { return cc (channel, Vst::kCtrlProgramChange, value); }

    /** System exclusive data as VST3 carries it: without the leading 0xF0. */
    Vst::Event sysex (const std::vector<uint8>& bytes)
    {
        Vst::Event e {};
        e.type = Vst::Event::kDataEvent;
        // The event only points at bytes, so the vector must outlive it; the cases pass the
        // namespace-level vectors below, which live for the whole run.
        e.data = { (uint32) bytes.size(), Vst::DataEvent::kMidiSysEx, bytes.data() };
        return e;
    }

    // The three controllers of one NRPN edit: parameter number MSB (99), LSB (98), then data entry
    // (6).
    std::vector<Vst::Event> nrpn (int channel, int msb, int lsb, int value)
    {
        return { cc (channel, 99, msb), cc (channel, 98, lsb), cc (channel, 6, value) };
    }

    // a is taken by value, so the left operand is copied and extended and the caller's vector is
    // left alone.
    std::vector<Vst::Event> operator+ (std::vector<Vst::Event> a, const std::vector<Vst::Event>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    std::vector<Vst::Event> repeated (int count, const std::function<Vst::Event (int)>& make)
    {
        std::vector<Vst::Event> events;

        for (int i = 0; i < count; ++i)
            events.push_back (make (i));

        return events;
    }

    Vst::Event polyPressure (int channel, int pitch)
    {
        Vst::Event e {};
        e.type = Vst::Event::kPolyPressureEvent;
        e.polyPressure = { (int16) channel, (int16) pitch, 0.5f, -1 };
        return e;
    }

    const std::vector<uint8> gmSystemOn { 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    // Four of these in one sequence make 120,000 bytes, past the 64 kB the case about system
    // exclusive names.
    const std::vector<uint8> otherMakers (30000, 0x11);     // 30 kB that nothing reads

    /** How the events reach the plug-in. */
    enum class Form
    {
        block,              // at sample 0 of an ordinary block: what every other form must sound like
        flush,              // one flush call
        twoFlushes,         // the same, split in two flush calls
        refusedBlock,       // a block longer than announced, events at rising offsets
        pointsFlushed,      // controllers and programs as parameter points, in a flush call
        pointsRefused,      // the same, in a refused block
    };

    const char* nameOf (Form f)
    {
        switch (f)
        {
            case Form::block:           return "an ordinary block";
            case Form::flush:           return "a flush call";
            case Form::twoFlushes:      return "two flush calls";
            case Form::refusedBlock:    return "a refused block";
            case Form::pointsFlushed:   return "parameter points in a flush call";
            case Form::pointsRefused:   return "parameter points in a refused block";
        }

        return "";
    }

    // Only these become parameter points in the point forms. Pitch bend, aftertouch and every
    // non-controller event stay in the event list.
    bool isParameterMessage (const Vst::Event& e)
    {
        return e.type == Vst::Event::kLegacyMIDICCOutEvent
            && (e.midiCCOut.controlNumber <= 127 || e.midiCCOut.controlNumber == Vst::kCtrlProgramChange);
    }

    struct Case
    {
        const char* what;
        std::vector<Vst::Event> setup;      // an ordinary block, 0.3 s before
        std::vector<Vst::Event> flood;      // always host events, first
        std::vector<Vst::Event> sequence;   // as the form says
        std::vector<int> probeChannels;     // a key held and let go on each, afterwards
        std::vector<Vst::Event> wrong;      // a sequence missing a message: must sound otherwise
    };

    struct Heard
    {
        std::vector<float> output;          // output 1, from the block after the events
        SynthState state;
    };

    /** The case's events in the given form, then a block, a probe note on
        each probe channel held for 0.4 s and let go, and 0.6 s more. */
    Heard play (const Case& c, Form form)
    {
        // A fresh instance per call, so the forms compared never share any state.
        Vst3Instance instance;
        EXPECT_TRUE (instance.startProcessing (48000.0, blockSize));

        TestEventList setup;
        setup.events = c.setup;
        instance.process (blockSize, nullptr, &setup);
        // The setup block is followed by rendering up to 0.3 × sampleRate samples, 14,400 at 48
        // kHz, before the sequence is sent.
        instance.processUntil ((int) (0.3 * instance.sampleRate));

        // Offsets: 0 in an ordinary block and in plain flush calls; rising
        // where points join the events, and in a refused block.
        const auto refused = form == Form::refusedBlock || form == Form::pointsRefused;
        const auto points = form == Form::pointsFlushed || form == Form::pointsRefused;
        // Spreads a refused block's events below 1000. A sequence of 7 gets step 142 and offsets
        // 1, 143, …, 853, all inside the 1024 samples. std::max guards an empty sequence against
        // division by zero.
        const auto step = refused ? 1000 / (int) std::max<size_t> (c.sequence.size(), 1) : 1;

        TestEventList events, secondEvents;
        TestParameterChanges changes;
        // The flood always goes first and stays at offset 0, since cc and polyPressure zero the
        // event.
        events.events = c.flood;

        for (size_t i = 0; i < c.sequence.size(); ++i)
        {
            auto e = c.sequence[i];
            // The point forms in a flush call still get rising offsets 1, 2, 3, …, so the points
            // carry an order relative to each other.
            e.sampleOffset = form == Form::block || form == Form::flush || form == Form::twoFlushes ? 0 : 1 + (int) i * step;

            if (points && isParameterMessage (e))
            {
                const auto id = e.midiCCOut.controlNumber == Vst::kCtrlProgramChange
                                  ? Vst3Ids::programChangeParamBase + (Vst::ParamID) e.midiCCOut.channel
                                  : instance.emulationParameter (e.midiCCOut.channel, e.midiCCOut.controlNumber);
                auto* queue = static_cast<TestParameterChanges::Queue*> (nullptr);

                // Reuses a queue already made for this id, so a controller that repeats adds
                // points to one queue instead of a second queue with the same id. The downcast
                // relies on changes holding only its own Queue objects.
                for (int32 q = 0; q < changes.getParameterCount() && queue == nullptr; ++q)
                    if (changes.getParameterData (q)->getParameterId() == id)
                        queue = static_cast<TestParameterChanges::Queue*> (changes.getParameterData (q));

                (queue != nullptr ? *queue : changes.queue (id)).point (e.sampleOffset, e.midiCCOut.value / 127.0);
            }
            else if (form == Form::twoFlushes && i >= c.sequence.size() / 2)
            {
                secondEvents.events.push_back (e);
            }
            else
            {
                events.events.push_back (e);
            }
        }

        // The output length before the events; everything heard from here on is compared.
        const auto before = instance.output.size();

        switch (form)
        {
            case Form::block:
                instance.process (blockSize, nullptr, &events);
                break;

            case Form::flush:
            case Form::pointsFlushed:
                // Each flush form is followed by one ordinary block, as the block form renders one
                // block with its events. This keeps every form's output the same length, which
                // largestDifference requires.
                EXPECT_EQ (instance.flush (&changes, &events), kResultTrue);
                instance.process (blockSize);
                break;

            case Form::twoFlushes:
                EXPECT_EQ (instance.flush (nullptr, &events), kResultTrue);
                EXPECT_EQ (instance.flush (nullptr, &secondEvents), kResultTrue);
                instance.process (blockSize);
                break;

            case Form::refusedBlock:
            case Form::pointsRefused:
                // 1024 exceeds the 512 announced, so the call must be refused with
                // kInvalidArgument while still taking in its changes and events; one ordinary
                // block follows, as in the other forms.
                EXPECT_EQ (instance.processUnannounced (1024, &changes, &events), kInvalidArgument);
                instance.process (blockSize);
                break;
        }

        // All timings count from before: the probe keys go down 0.3 s after the events, are
        // released at 0.7 s, and the run ends at 1.3 s.
        instance.processUntil ((int) (before + 0.3 * instance.sampleRate));

        TestEventList probeOn, probeOff;

        for (const auto channel : c.probeChannels)
        {
            probeOn.events.push_back (note (true, channel, 67));
            probeOff.events.push_back (note (false, channel, 67));
        }

        instance.process (blockSize, nullptr, &probeOn);
        instance.processUntil ((int) (before + 0.7 * instance.sampleRate));
        instance.process (blockSize, nullptr, &probeOff);
        instance.processUntil ((int) (before + 1.3 * instance.sampleRate));

        Heard heard;
        heard.output.assign (instance.output.begin() + (std::ptrdiff_t) before, instance.output.end());
        heard.state = instance.synthState().value_or (SynthState {});
        return heard;
    }

    double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        double largest = 0.0;

        for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
            largest = std::max (largest, (double) std::abs (a[i] - b[i]));

        // Outputs of different lengths count as far apart: 1.0e9 fails the 1.0e-4 match and passes
        // the 0.01 check of a wrong sequence.
        return a.size() == b.size() ? largest : 1.0e9;
    }

    double rmsOf (const std::vector<float>& samples)
    {
        return SignalMeasures::rms (samples.data(), (int) samples.size());
    }

    /** An organ key held under the pedal (CC64 or CC66). */
    std::vector<Vst::Event> organUnder (int pedal)
    {
        // Program 16 on channel 0, key 60 down, then the given pedal fully pressed, so the key is
        // held by both finger and pedal.
        return { program (0, 16), note (true, 0, 60), cc (0, pedal, 127) };
    }
}

//==============================================================================
TEST (Vst3PlayedAtOnce, SoundsAsTheSameEventsInAnOrdinaryBlock)
{
    const TestProductFolder product;
    // 9,000 modulation values on channel 0 cycling through 0–127, and 8,192 poly pressures on
    // channel 1. Placed first in a form, each pushes the sequence behind thousands of events.
    const auto modulationFlood = repeated (9000, [] (int i) { return cc (0, 1, i % 128); });
    const auto pressureFlood = repeated (8192, [] (int i) { return polyPressure (1, i % 128); });

    // Fields in order: description, setup, flood, sequence, probe channels, wrong sequence. In the
    // first case the wrong sequence lacks the pedal-up, so key 60 stays sustained where the right
    // one lets it end.
    const Case cases[] =
    {
        // A pedal let go and pressed again at one instant ends the key let
        // go before (a host chasing controllers at a locate sends this).
        { "sustain up and down again",          organUnder (64), {},
                                                { note (false, 0, 60), cc (0, 64, 0), cc (0, 64, 127) },                          {},
                                                { note (false, 0, 60), cc (0, 64, 127) } },
        { "sostenuto up and down again",        organUnder (66), {},
                                                { note (false, 0, 60), cc (0, 66, 0), cc (0, 66, 127) },                          {},
                                                { note (false, 0, 60), cc (0, 66, 127) } },

        // Settings that notes of every channel read, with a note of another
        // channel between two values.
        { "key shift, a note between",          {}, {},
                                                nrpn (0, 88, 114, 69) + std::vector { note (true, 2, 60) } + std::vector { cc (0, 6, 71) }, { 2 },
                                                { cc (0, 99, 88), cc (0, 98, 114), note (true, 2, 60), cc (0, 6, 71) } },
        { "GM2 reset, a note between",          { program (2, 40) }, {},
                                                nrpn (0, 88, 127, 0) + std::vector { note (true, 2, 60) } + std::vector { cc (0, 6, 0) }, { 2 },
                                                { cc (0, 99, 88), cc (0, 98, 127), note (true, 2, 60), cc (0, 6, 0) } },

        // A change of master volume glides over the block after it.
        { "master volume under a held key",     { note (true, 0, 60) }, {}, nrpn (0, 88, 112, 20),                              {}, {} },

        // Past thousands of events, each message keeps its meaning.
        { "pedal up, key up, pedal down after 8,192 pressures",
                                                organUnder (64), pressureFlood,
                                                { cc (0, 64, 0), note (false, 0, 60), cc (0, 64, 127) },                          { 0 },
                                                { cc (0, 64, 0), note (false, 0, 60) } },
        { "controllers reset, then expression, after 8,192 pressures",
                                                {}, pressureFlood, { cc (0, 121, 0), cc (0, 11, 10) },                            { 0 },
                                                { cc (0, 121, 0) } },
        { "a note-on of velocity 0 after 9,000 values",
                                                { note (true, 0, 60) }, modulationFlood, { note (true, 0, 60, 0.0f) },           {}, {} },
        { "a program after 9,000 values",       {}, modulationFlood, { program (0, 40) },                                        { 0 }, {} },
        { "a later volume after 9,000 values",  {}, modulationFlood, { cc (0, 7, 10), cc (0, 7, 100) },                          { 0 }, { cc (0, 7, 10) } },

        // Beyond 64 kB of system exclusive data in all, what follows plays.
        { "volumes behind 120 kB of system exclusive",
                                                {}, {},
                                                { sysex (otherMakers), cc (0, 7, 20), sysex (otherMakers), sysex (otherMakers),
                                                  cc (0, 7, 100), sysex (otherMakers), cc (0, 7, 30) },                             { 0 },
                                                { sysex (otherMakers), cc (0, 7, 20), sysex (otherMakers), sysex (otherMakers),
                                                  cc (0, 7, 100), sysex (otherMakers) } },

        // Earlier cases: what one message reads of another.
        { "notes: on then off",                 {}, {}, { note (true, 0, 60), note (false, 0, 60) },                              {}, { note (true, 0, 60) } },
        { "notes: off then on",                 { note (true, 0, 60) }, {}, { note (false, 0, 60), note (true, 0, 60) },         {}, { note (false, 0, 60) } },
        { "a bank select read by its program",  {}, {}, { cc (1, 0, 120), cc (1, 32, 0), program (1, 0), cc (1, 0, 121) },        { 1 },
                                                { cc (1, 32, 0), program (1, 0), cc (1, 0, 121) } },
        { "bend range set, the RPN closed",     {}, {}, { cc (3, 101, 0), cc (3, 100, 0), cc (3, 6, 12), cc (3, 38, 0),
                                                          cc (3, 101, 127), cc (3, 100, 127), cc (3, 6, 2) },                    { 3 },
                                                { cc (3, 101, 0), cc (3, 100, 0), cc (3, 38, 0), cc (3, 101, 127), cc (3, 100, 127), cc (3, 6, 2) } },
        { "SoundFont NRPN picks add up",        {}, {}, { cc (0, 99, 120), cc (0, 98, 8), cc (0, 98, 0), cc (0, 38, 0), cc (0, 6, 0) },
                                                                                                                                  { 0 },
                                                { cc (0, 99, 120), cc (0, 98, 0), cc (0, 38, 0), cc (0, 6, 0) } },
        { "a note-off between pedal presses",   { note (true, 0, 60) }, {}, { cc (0, 64, 127), note (false, 0, 60), cc (0, 64, 127) },
                                                                                                                                  {},
                                                { note (false, 0, 60), cc (0, 64, 127) } },
        { "system exclusive between volumes",   {}, {}, { cc (3, 7, 9), sysex (gmSystemOn), cc (3, 7, 20) },                     { 3 },
                                                { cc (3, 7, 9), sysex (gmSystemOn) } },
        { "all controllers reset between expressions",
                                                {}, {}, { cc (0, 11, 20), cc (0, 121, 0), cc (0, 11, 60) },                       { 0 },
                                                { cc (0, 11, 20), cc (0, 121, 0) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto reference = play (c, Form::block);
        ASSERT_GT (reference.output.size(), 0u);

        // The comparison hears a message lost.
        auto wrong = c;
        wrong.sequence = c.wrong;
        const auto heardWrong = play (wrong, Form::block);
        // Either the audio differs by more than 0.01 at some sample or the final state differs, so
        // a case whose lost message changes only a setting still counts.
        EXPECT_TRUE (largestDifference (heardWrong.output, reference.output) > 0.01 || ! (heardWrong.state == reference.state))
            << "largest difference " << largestDifference (heardWrong.output, reference.output);

        for (const auto form : { Form::flush, Form::twoFlushes, Form::refusedBlock, Form::pointsFlushed, Form::pointsRefused })
        {
            SCOPED_TRACE (nameOf (form));
            const auto heard = play (c, form);
            EXPECT_LT (largestDifference (heard.output, reference.output), 1.0e-4)
                << "level " << rmsOf (heard.output) << " where the block gives " << rmsOf (reference.output);
            // The synth state must match the block form exactly, besides the audio matching within
            // 1.0e-4.
            EXPECT_TRUE (heard.state == reference.state);
        }
    }
}

TEST (Vst3PlayedAtOnce, WithTheEventInputOffControllerPointsPlayAsInABlock)
{
    // While the host keeps the event input off, a block plays the MIDI
    // controller parameters and not the program parameters: so does a flush
    // call, and a refused block.
    const TestProductFolder product;

    enum class Form { block, flush, refused };

    for (const auto form : { Form::block, Form::flush, Form::refused })
    {
        SCOPED_TRACE ((int) form);
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing (48000.0, blockSize));
        // The event input bus is switched off before any changes arrive, and one block runs in
        // that state.
        instance.component->activateBus (Vst::kEvent, Vst::kInput, 0, false);
        instance.process (blockSize);

        TestParameterChanges changes;
        changes.queue (instance.emulationParameter (2, 7)).point (0, 20 / 127.0);
        // The program for channel 2 is sent as a parameter only; with the event input off it must
        // be left at 0, while the volume point on the same channel must still set level 20.
        changes.queue (Vst3Ids::programChangeParamBase + 2).point (0, 40 / 127.0);

        if (form == Form::block)
            instance.process (blockSize, &changes);
        else if (form == Form::flush)
            EXPECT_EQ (instance.flush (&changes), kResultTrue);
        else
            EXPECT_EQ (instance.processUnannounced (1024, &changes), kInvalidArgument);

        // One ordinary block follows in every form before the state is read.
        instance.process (blockSize);
        const auto state = instance.synthState();
        ASSERT_TRUE (state.has_value());
        EXPECT_EQ (state->parts[2].level, 20);
        EXPECT_EQ (state->parts[2].program, 0);
    }
}
