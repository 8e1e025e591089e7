#include "plugin/ParameterMessages.h"
#include "plugin/ValueTexts.h"
#include "state/StateBlock.h"
#include "state/StateIds.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
    constexpr int privateNrpnMsb = 88;

    /** What the processor tells the host, one entry per call. */
    struct HostCalls  : public juce::AudioProcessorListener
    {
        juce::StringArray calls;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override     { calls.add ("set " + juce::String (index)); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { calls.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override   { calls.add ("end " + juce::String (index)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override           {}

        juce::String take()
        {
            auto text = calls.joinIntoString (", ");
            calls.clear();
            return text;
        }
    };

    /** One complete gesture per pushed parameter. */
    juce::String gestures (std::initializer_list<int> indices)
    {
        juce::StringArray calls;

        for (auto i : indices)
            calls.addArray ({ "begin " + juce::String (i), "set " + juce::String (i), "end " + juce::String (i) });

        return calls.joinIntoString (", ");
    }

    juce::MidiBuffer nrpn (int part, int lsb, int value)
    {
        juce::MidiBuffer buffer;
        addNrpn (buffer, part, privateNrpnMsb, lsb, value);
        return buffer;
    }

    // Index of the parameters of part N (1..16): EQ on, then bass, mid, treble.
    constexpr int eqOnIndex (int n)              { return 12 + 4 * (n - 1); }
    constexpr int eqBandIndex (int n, int band)  { return 13 + 4 * (n - 1) + band; }
}

//==============================================================================
/** A prepared processor whose host calls are recorded; the host moves
    parameters the way the VST3 wrapper does, without notifying itself. */
class HostParametersTest  : public testing::Test
{
public:
    explicit HostParametersTest (bool prepare = true) : h (prepare)   { h.processor.addListener (&host); }
    ~HostParametersTest() override                                    { h.processor.removeListener (&host); }

    ProcessorHarness h;
    HostParameters& parameters = h.processor.getHostParameters();
    HostCalls host;

    HostParameters::Entry& entry (const juce::String& id)
    {
        for (auto& e : parameters.entries)
            if (e.parameter->paramID == id)
                return e;

        ADD_FAILURE() << "no parameter " << id;
        return parameters.entries[0];
    }

    /** The host moves a parameter to a value in its own units (a choice index for the types). */
    void hostSets (const juce::String& id, int value)
    {
        auto* parameter = entry (id).parameter;
        parameter->setValue (parameter->convertTo0to1 ((float) value));
    }

    int hostShows (const juce::String& id)
    {
        auto* parameter = entry (id).parameter;
        return juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
    }

    /** The work of one 50 ms timer tick. */
    void timerTick()                { parameters.updateFromEngine (h.engine()); }

    void queueEditorMidi (const juce::MidiBuffer& messages)
    {
        for (const auto event : messages)
            h.processor.queueMidi (event.getMessage());
    }

    EffectSettings effects()        { return SettingsWords::unpackEffects (h.engine().effectsWord.load()); }
    SystemSettings system()         { return SettingsWords::unpackSystem (h.engine().systemWord.load()); }
    PartState part (int n)          { return h.engine().getPartState (n - 1); }
};

class HostParametersStoppedTest  : public HostParametersTest
{
protected:
    HostParametersStoppedTest() : HostParametersTest (false) {}
};

//==============================================================================
TEST (HostParameterTable, SeventySixParametersInOrder)
{
    enum Type { boolean, choice, integer };
    struct Row { juce::String id, name; Type type; int min, max, defaultValue, kind, part, band; };

    std::vector<Row> rows {
        //  id                name                     type     min   max   default kind
        { "reverbOn",       "Reverb On",             boolean,  0,    1,    1,    0,  0, 0 },
        { "reverbType",     "Reverb Type",           choice,   0,    5,    4,    1,  0, 0 },
        { "reverbTime",     "Reverb Time",           integer,  0,    127,  64,   2,  0, 0 },
        { "chorusOn",       "Chorus On",             boolean,  0,    1,    1,    3,  0, 0 },
        { "chorusType",     "Chorus Type",           choice,   0,    5,    2,    4,  0, 0 },
        { "chorusRate",     "Chorus Rate",           integer,  0,    127,  3,    5,  0, 0 },
        { "chorusDepth",    "Chorus Depth",          integer,  0,    127,  19,   6,  0, 0 },
        { "chorusFeedback", "Chorus Feedback",       integer,  0,    127,  8,    7,  0, 0 },
        { "chorusToReverb", "Chorus Send To Reverb", integer,  0,    127,  0,    8,  0, 0 },
        { "masterVolume",   "Master Volume",         integer,  0,    127,  127,  9,  0, 0 },
        { "masterTune",     "Master Tune",           integer,  4153, 4662, 4400, 10, 0, 0 },
        { "keyShift",       "Key Shift",             integer,  -24,  24,   0,    11, 0, 0 },
    };

    const char* bandNames[] = { "Bass", "Mid", "Treble" };

    for (int n = 1; n <= 16; ++n)
    {
        const juce::String number (n);
        rows.push_back ({ "eqOn" + number, "Part " + number + " EQ On", boolean, 0, 1, 0, 12, n - 1, 0 });

        for (int band = 0; band < 3; ++band)
            rows.push_back ({ "eq" + juce::String (bandNames[band]) + number, "Part " + number + " EQ " + bandNames[band],
                              integer, 52, 76, 64, 13, n - 1, band });
    }

    ORV1Processor processor;
    auto& entries = processor.getHostParameters().entries;
    const auto& published = processor.getParameters();
    ASSERT_EQ (published.size(), (int) rows.size());
    ASSERT_EQ (entries.size(), rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto& entry = entries[i];
        auto* parameter = entry.parameter;
        SCOPED_TRACE (row.id);

        ASSERT_EQ (published[(int) i], parameter) << "entry " << i << " belongs to parameter " << i;
        EXPECT_EQ (parameter->getParameterIndex(), (int) i);
        EXPECT_EQ (parameter->paramID, row.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const bool typeMatches = row.type == boolean ? dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr
                               : row.type == choice  ? dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr
                                                     : dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr;
        EXPECT_TRUE (typeMatches);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, (float) row.min);
        EXPECT_EQ (range.end, (float) row.max);
        EXPECT_EQ (range.interval, 1.0f);
        EXPECT_EQ (juce::roundToInt (parameter->convertFrom0to1 (parameter->getDefaultValue())), row.defaultValue);
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue());

        EXPECT_EQ (entry.kind, row.kind);
        EXPECT_EQ (entry.part, row.part);
        EXPECT_EQ (entry.band, row.band);
        EXPECT_EQ (entry.lastValue.load(), HostParameters::readHostValue (entry));
        EXPECT_FALSE (entry.pending);
    }

    // The type choices agree in type codes, not in indices.
    EXPECT_EQ (entries[1].lastValue.load(), 4);
    EXPECT_EQ (entries[4].lastValue.load(), 2);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (entries[1].parameter)->choices, reverbTypeNames());
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (entries[4].parameter)->choices, chorusTypeNames());
}

TEST (HostParameterTable, HostsSeeTheSettingsTexts)
{
    struct Case { const char* id; int value; const char* text; };

    const Case cases[] = {
        { "reverbTime",     64,   "1.8 s" },
        { "chorusRate",     3,    "0.37 Hz" },
        { "chorusDepth",    127,  "40.0 ms" },
        { "chorusFeedback", 8,    "6 %" },
        { "chorusToReverb", 127,  "100 %" },
        { "masterVolume",   127,  "127" },
        { "masterTune",     4400, "440.0 Hz" },
        { "masterTune",     4153, "415.3 Hz" },
        { "keyShift",       0,    "0" },
        { "keyShift",       12,   "+12" },
        { "eqTreble1",      76,   "+12 dB" },
        { "eqBass16",       52,   "-12 dB" },
        { "reverbType",     5,    "Plate" },
        { "chorusType",     2,    "Chorus 3" },
        { "reverbOn",       1,    "On" },
    };

    ORV1Processor processor;

    for (const auto& c : cases)
    {
        for (auto& entry : processor.getHostParameters().entries)
        {
            if (entry.parameter->paramID == c.id)
            {
                // Hosts with narrow displays pass a short maximum; the text stays whole.
                EXPECT_EQ (entry.parameter->getText (entry.parameter->convertTo0to1 ((float) c.value), 4), c.text)
                    << c.id << " at " << c.value;
            }
        }
    }
}

TEST (HostParameterTable, TextTypedInTheHostReadsInEveryFormTheValueShows)
{
    // value: in the parameter's own units (a choice index, 0 or 1 for a switch)
    struct Case { const char* id; const char* text; int value; };

    const Case cases[] = {
        // the text as shown, in other cases, with a comma, without its unit
        { "masterTune",     "440.0 Hz",    4400 },
        { "masterTune",     "415,3 hz",    4153 },
        { "masterTune",     "440",         4400 },
        { "reverbTime",     "1.8 s",       63 },     // the lowest value shown so; 64 shows it too
        { "reverbTime",     " 8.8 S ",     127 },
        { "reverbTime",     "1.8",         63 },
        { "chorusRate",     "0.37 Hz",     3 },
        { "chorusDepth",    "40.0 ms",     127 },
        { "chorusFeedback", "6 %",         8 },
        { "chorusToReverb", "100 %",       127 },
        { "eqBass1",        "+3 dB",       67 },
        { "eqMid9",         "-12 dB",      52 },
        { "eqTreble16",     "0 dB",        64 },
        { "eqTreble16",     "+3",          67 },
        { "keyShift",       "+12",         12 },
        { "keyShift",       "-5",          -5 },
        { "reverbType",     "Plate",       5 },
        { "reverbType",     "large hall",  4 },
        { "chorusType",     "FLANGER",     5 },
        { "reverbOn",       "off",         0 },
        { "eqOn4",          "On",          1 },

        // a whole number inside the range is in the parameter's own units
        { "masterTune",     "4400",        4400 },
        { "reverbTime",     "64",          64 },
        { "eqBass1",        "70",          70 },
        { "masterVolume",   "100",         100 },

        // beyond the range: the value shown nearest
        { "masterVolume",   "500",         127 },
        { "keyShift",       "-30",         -24 },
        { "eqBass1",        "+20 dB",      76 },
        { "eqBass1",        "+60",         76 },     // signed: decibels
        { "masterVolume",   "99999999999", 127 },
    };

    ORV1Processor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " typed as \"" + c.text + "\"");
        const HostParameters::Entry* entry = nullptr;

        for (auto& e : processor.getHostParameters().entries)
            if (e.parameter->paramID == c.id)
                entry = &e;

        ASSERT_NE (entry, nullptr);
        const auto* parameter = entry->parameter;
        EXPECT_EQ (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValueForText (c.text))), c.value);
    }
}

TEST (HostParameterSteps, IntegerParametersReachVst3HostsWithTheirStepCount)
{
    ORV1Processor processor;

    // The VST3 wrapper gives stepCount = getNumSteps() - 1, but only for
    // parameters that say they are discrete.
    for (auto& entry : processor.getHostParameters().entries)
    {
        auto* parameter = entry.parameter;
        SCOPED_TRACE (parameter->paramID);
        const auto& range = parameter->getNormalisableRange();

        EXPECT_TRUE (parameter->isDiscrete());
        EXPECT_EQ (parameter->getNumSteps() - 1, (int) (range.end - range.start));
    }
}

TEST (HostParameterReads, TheQuickReadGivesWhatTheFullConversionGives)
{
    ORV1Processor processor;

    // Steps, values between settings, a switch just below and at its middle,
    // values outside 0..1, and values met again after others.
    const float values[] = { 0.0f, 1.0f, 0.46f, 0.5f, 0.49999997f, 0.5f, 1.0f / 3.0f, 0.2f, 0.2f,
                             0.999f, -0.5f, 1.5f, 0.0f, 0.46f, 0.75f, 1.0f };

    for (auto& entry : processor.getHostParameters().entries)
    {
        SCOPED_TRACE (entry.parameter->paramID);
        EXPECT_EQ (HostParameters::readHostValueQuickly (entry), HostParameters::readHostValue (entry)) << "the default";

        for (const auto value : values)
        {
            entry.parameter->setValue (value);
            EXPECT_EQ (HostParameters::readHostValueQuickly (entry), HostParameters::readHostValue (entry)) << "at " << value;
        }

        // Set the way the editor's timer sets it.
        entry.parameter->setValueNotifyingHost (0.3f);
        EXPECT_EQ (HostParameters::readHostValueQuickly (entry), HostParameters::readHostValue (entry));
    }
}

//==============================================================================
TEST_F (HostParametersTest, AFreshProcessorPushesNothing)
{
    h.process();
    timerTick();
    EXPECT_EQ (host.take(), "");
}

TEST_F (HostParametersTest, HostChangesReachTheEngineInTheNextBlock)
{
    struct Case { const char* id; int hostValue; std::function<int (HostParametersTest&)> engine; int expected; };

    auto keyShiftField = [] (HostParametersTest& t) { return (int) ((t.h.engine().systemWord.load() >> 20) & 0x7f); };

    const Case cases[] = {
        { "reverbOn",       0,    [] (auto& t) { return (int) t.effects().reverbOn; },      0 },
        { "reverbType",     5,    [] (auto& t) { return t.effects().reverbType; },          8 },    // Plate
        { "chorusType",     0,    [] (auto& t) { return t.effects().chorusType; },          0 },
        { "chorusDepth",    127,  [] (auto& t) { return t.effects().chorusDepth; },         127 },
        { "chorusToReverb", 64,   [] (auto& t) { return t.effects().chorusToReverb; },      64 },
        { "masterVolume",   0,    [] (auto& t) { return t.system().masterVolume; },         0 },
        { "masterTune",     4153, [] (auto& t) { return t.system().masterTune; },           4153 },
        { "keyShift",       -12,  keyShiftField,                                            52 },
        { "keyShift",       24,   keyShiftField,                                            88 },
        { "eqOn1",          1,    [] (auto& t) { return (int) t.part (1).eqOn; },           1 },
        { "eqOn1",          0,    [] (auto& t) { return (int) t.part (1).eqOn; },           0 },
        { "eqBass3",        70,   [] (auto& t) { return t.part (3).eqBass; },               70 },
        { "eqMid7",         52,   [] (auto& t) { return t.part (7).eqMid; },                52 },
        { "eqTreble16",     76,   [] (auto& t) { return t.part (16).eqTreble; },            76 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.hostValue));
        hostSets (c.id, c.hostValue);
        h.process();

        EXPECT_EQ (c.engine (*this), c.expected);
        EXPECT_EQ (entry (c.id).lastValue.load(), HostParameters::readHostValue (entry (c.id)));
        EXPECT_FALSE (entry (c.id).pending);

        timerTick();
        EXPECT_EQ (host.take(), "") << "a host change is not pushed back to the host";
    }

    EXPECT_EQ (part (2).eqBass, 64) << "only part 3's channel";
    EXPECT_EQ (part (4).eqBass, 64);
}

TEST_F (HostParametersTest, ASwitchSetToAValueThatIsNotFiniteKeepsItsSetting)
{
    // A switch holds the value the host gives it as it is. (Integer and
    // choice parameters turn any value into a step of their range as they
    // take it: the VST3 layer keeps these values from every parameter,
    // Vst3HostParameterValues.)
    const char* const ids[] = { "reverbOn", "chorusOn", "eqOn2" };
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    const auto effectsBefore = h.engine().effectsWord.load();

    for (const auto* id : ids)
    {
        auto& e = entry (id);
        const auto agreed = e.lastValue.load();

        for (const auto value : values)
        {
            SCOPED_TRACE (juce::String (id) + " at " + juce::String (value));
            e.parameter->setValue (value);
            EXPECT_EQ (HostParameters::readHostValue (e), agreed);
            EXPECT_EQ (HostParameters::readHostValueQuickly (e), agreed);

            h.process();
            EXPECT_EQ (e.lastValue.load(), agreed);
        }
    }

    EXPECT_EQ (h.engine().effectsWord.load(), effectsBefore);
    EXPECT_FALSE (part (2).eqOn);

    // The next finite value is taken as usual.
    hostSets ("eqOn2", 1);
    h.process();
    EXPECT_TRUE (part (2).eqOn);
}

TEST_F (HostParametersTest, AHostTypeChangesOnlyTheType)
{
    hostSets ("reverbType", 5);     // Plate; choosing it in the editor would load 50 as time
    hostSets ("chorusType", 5);     // Flanger
    h.process();

    auto expected = EffectSettings{};
    expected.reverbType = 8;
    expected.chorusType = 5;
    EXPECT_EQ (effects(), expected);
}

TEST_F (HostParametersTest, ChangesInOneBlockWriteTheirFieldsAndKeepTheOthers)
{
    // Something else has set the word since host and engine last agreed.
    auto start = EffectSettings{};
    start.reverbType = 2;
    start.chorusOn = false;
    start.chorusDepth = 100;
    start.chorusToReverb = 30;
    h.engine().effectsWord.store (SettingsWords::packEffects (start));

    hostSets ("reverbTime", 100);
    hostSets ("chorusRate", 50);
    h.process();

    auto expected = start;
    expected.reverbTime = 100;
    expected.chorusRate = 50;
    EXPECT_EQ (effects(), expected);
}

TEST_F (HostParametersTest, AHostValueEqualToTheAgreedOneWritesNothing)
{
    // Engine values that no host parameter shows: any write would replace them.
    h.process (512, nrpn (1, 34, 60));
    ASSERT_EQ (part (1).eqBass, 60);

    EffectSettings odd { false, 0, 1, false, 0, 1, 1, 1, 1 };
    SystemSettings oddSystem { 1, 4200, 7 };
    const auto effectsSentinel = SettingsWords::packEffects (odd);
    const auto systemSentinel = SettingsWords::packSystem (oddSystem);
    h.engine().effectsWord.store (effectsSentinel);
    h.engine().systemWord.store (systemSentinel);

    // Moved and moved back before a block ran.
    hostSets ("reverbTime", 100);
    hostSets ("reverbTime", 64);
    hostSets ("keyShift", 5);
    hostSets ("keyShift", 0);
    hostSets ("eqBass1", 70);
    hostSets ("eqBass1", 64);
    h.process();

    EXPECT_EQ (h.engine().effectsWord.load(), effectsSentinel);
    EXPECT_EQ (h.engine().systemWord.load(), systemSentinel);
    EXPECT_EQ (part (1).eqBass, 60) << "no NRPN was sent";
}

TEST_F (HostParametersTest, AtSampleZeroHostParametersGoFirstThenEditorMidiThenHostMidi)
{
    // Each source sets the same field; the last one the engine reads wins.
    hostSets ("eqBass3", 70);
    queueEditorMidi (nrpn (3, 34, 60));
    h.process();
    EXPECT_EQ (part (3).eqBass, 60) << "editor MIDI follows the host parameter";
    EXPECT_EQ (entry ("eqBass3").lastValue.load(), 70) << "the block committed the host value";

    hostSets ("eqMid3", 70);
    queueEditorMidi (nrpn (3, 39, 60));
    h.process (512, nrpn (3, 39, 58));
    EXPECT_EQ (part (3).eqMid, 58) << "host MIDI follows both";

    // The engine ended elsewhere than the host: the timer brings the host there.
    timerTick();
    EXPECT_EQ (host.take(), gestures ({ eqBandIndex (3, 0), eqBandIndex (3, 1) }));
    EXPECT_EQ (hostShows ("eqBass3"), 60);
    EXPECT_EQ (hostShows ("eqMid3"), 58);
}

TEST_F (HostParametersTest, AHostChangeMadeAfterAQueuedEditWinsAndIsNotPushedBack)
{
    queueEditorMidi (nrpn (1, 34, 70));
    hostSets ("eqBass1", 60);
    h.process();
    EXPECT_EQ (part (1).eqBass, 60) << "the host's change came later";

    timerTick();
    EXPECT_EQ (host.take(), "");
    EXPECT_EQ (hostShows ("eqBass1"), 60);

    // Behind a transfer that blocks play in shares: the host's change waits
    // for the transfer's own value of it, and is never pushed back meanwhile.
    auto parts = makeGm2DefaultParts();

    for (auto& p : parts)
    {
        p.eqBass = 70;
        p.drum = true;
        p.bankMsb = 120;
        p.resetDrumNotes();

        for (auto& note : p.drumNotes)
            note.fine = 100;
    }

    h.processor.applyPartStates (parts);
    h.process();
    hostSets ("eqBass16", 58);

    for (int blocks = 0; h.processor.getNumQueuedMessages() > 0 && blocks < 1000; ++blocks)
    {
        h.process();
        timerTick();
        ASSERT_EQ (hostShows ("eqBass16"), 58) << "after block " << blocks;
    }

    h.process();
    EXPECT_EQ (part (16).eqBass, 58);
    EXPECT_EQ (part (15).eqBass, 70);
    timerTick();
    EXPECT_EQ (hostShows ("eqBass16"), 58);
    EXPECT_EQ (hostShows ("eqBass15"), 70) << "the transfer's own values reach the host";
}

// A transfer that finds no room waits for the timer; a host change made
// meanwhile is the later one, and plays after the transfer. A reset that
// drops the waiting transfer leaves the host's change nothing to wait for:
// host and engine agree again.
TEST_F (HostParametersTest, AHostChangeMadeWhileATransferWaitsForRoomComesAfterIt)
{
    auto parts = makeGm2DefaultParts();

    for (auto& p : parts)
        p.eqBass = 70;

    for (const auto resetBetween : { false, true })
    {
        SCOPED_TRACE (resetBetween ? "a reset drops the waiting transfer" : "the transfer plays");
        h.process();

        for (int i = 0; i < ORV1Processor::queueCapacity - 500; ++i)
            h.processor.queueMidi (juce::MidiMessage::controllerEvent (1, 7, 1));

        h.processor.applyPartStates (parts);
        ASSERT_GT (h.processor.getNumQueuedMessages(), 0);
        hostSets ("eqBass1", resetBetween ? 40 : 60);

        if (resetBetween)
            h.processor.requestReset();

        // Blocks empty the queue before the timer's turn queues the transfer.
        for (int ticks = 0; ticks < 3; ++ticks)
        {
            h.drain();
            h.processor.queueWaitingTransfer();     // the timer's turn
            timerTick();
        }

        h.drain();

        timerTick();

        // After the reset the engine and the host agree, whichever value
        // they agree on: a change made before a reset reaches the engine in
        // the block that takes the reset, as it does without a transfer.
        const auto expected = resetBetween ? part (1).eqBass : 60;
        EXPECT_EQ (part (1).eqBass, expected) << "the engine";
        EXPECT_EQ (hostShows ("eqBass1"), expected) << "the host";
        EXPECT_EQ (h.processor.getSynthState().parts[0].eqBass, expected) << "the snapshot";
        EXPECT_EQ (part (2).eqBass, resetBetween ? PartState{}.eqBass : 70);
    }
}

//==============================================================================
TEST_F (HostParametersTest, EngineChangesReachTheHostAsOneGestureEachAndAreNotSentBack)
{
    // The editor's type menu and MIDI load a type's time with the type.
    auto midi = nrpn (1, 65, 8);
    midi.addEvents (nrpn (3, 34, 70), 0, -1, 0);
    h.process (512, midi);
    ASSERT_EQ (effects().reverbType, 8);
    ASSERT_EQ (effects().reverbTime, 50);

    timerTick();
    EXPECT_EQ (host.take(), gestures ({ 1, 2, eqBandIndex (3, 0) }));
    EXPECT_EQ (hostShows ("reverbType"), 5);
    EXPECT_EQ (hostShows ("reverbTime"), 50);
    EXPECT_EQ (hostShows ("eqBass3"), 70);
    EXPECT_EQ (entry ("reverbType").lastValue.load(), 8);

    // A block that applied the new host values would overwrite this word.
    const auto sentinel = SettingsWords::packEffects (EffectSettings { true, 0, 10, true, 2, 3, 19, 8, 0 });
    h.engine().effectsWord.store (sentinel);
    h.process();
    EXPECT_EQ (h.engine().effectsWord.load(), sentinel);
    EXPECT_EQ (part (3).eqBass, 70);

    timerTick();
    EXPECT_EQ (host.take(), gestures ({ 1, 2 })) << "only the word's own change";
}

TEST_F (HostParametersTest, ARestoredStateReachesTheHostWithinOneTick)
{
    auto parts = makeGm2DefaultParts();
    parts[4].eqOn = true;
    parts[4].eqTreble = 55;
    auto restored = EffectSettings{};
    restored.chorusRate = 9;
    const SystemSettings restoredSystem { 127, 4153, -5 };

    h.processor.applySettings (parts, restored, restoredSystem, {});
    h.process();
    timerTick();

    EXPECT_EQ (host.take(), gestures ({ 5, 10, 11, eqOnIndex (5), eqBandIndex (5, 2) }));
    EXPECT_EQ (hostShows ("chorusRate"), 9);
    EXPECT_EQ (hostShows ("masterTune"), 4153);
    EXPECT_EQ (hostShows ("keyShift"), -5);
    EXPECT_EQ (hostShows ("eqOn5"), 1);
    EXPECT_EQ (hostShows ("eqTreble5"), 55);

    h.process();
    timerTick();
    EXPECT_EQ (host.take(), "");
    EXPECT_EQ (effects(), restored);
    EXPECT_EQ (system(), restoredSystem);
}

TEST_F (HostParametersTest, EngineValuesTheHostAlreadyShowsAreNotPushed)
{
    // Changed and changed back between two ticks.
    auto midi = nrpn (1, 82, 9);
    midi.addEvents (nrpn (1, 82, 3), 0, -1, 0);
    h.process (512, midi);
    timerTick();
    EXPECT_EQ (host.take(), "");

    // Changed to what the host shows but has not yet applied.
    hostSets ("chorusRate", 9);
    auto restored = EffectSettings{};
    restored.chorusRate = 9;
    h.processor.applySettings (makeGm2DefaultParts(), restored, {}, {});
    timerTick();
    EXPECT_EQ (host.take(), "");
    EXPECT_EQ (entry ("chorusRate").lastValue.load(), 9);

    const auto sentinel = SettingsWords::packEffects (EffectSettings { true, 4, 64, true, 2, 100, 19, 8, 0 });
    h.engine().effectsWord.store (sentinel);
    h.process();
    EXPECT_EQ (h.engine().effectsWord.load(), sentinel) << "nothing left to apply";
}

TEST_F (HostParametersTest, HostAndEngineAgreeAfterAGm2Reset)
{
    hostSets ("eqBass3", 70);
    hostSets ("eqOn5", 1);
    hostSets ("reverbType", 0);
    hostSets ("keyShift", 7);
    hostSets ("masterTune", 4500);
    h.process (512, nrpn (1, 82, 9));
    timerTick();
    host.take();

    h.processor.requestReset();
    h.process();
    timerTick();

    for (auto& e : parameters.entries)
    {
        auto* parameter = e.parameter;
        SCOPED_TRACE (parameter->paramID);
        EXPECT_EQ (juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue())),
                   juce::roundToInt (parameter->convertFrom0to1 (parameter->getDefaultValue())));
        EXPECT_EQ (e.lastValue.load(), HostParameters::readHostValue (e));
    }

    h.process();
    EXPECT_EQ (h.engine().effectsWord.load(), SettingsWords::defaultEffects);
    EXPECT_EQ (h.engine().systemWord.load(), SettingsWords::defaultSystem);
    EXPECT_EQ (part (3).eqBass, 64);
    EXPECT_FALSE (part (5).eqOn);
}

//==============================================================================
TEST_F (HostParametersStoppedTest, WithoutASynthesiserOnlyTheSettingsWordsTakeHostChanges)
{
    hostSets ("eqBass1", 70);
    hostSets ("reverbTime", 100);
    h.process();

    EXPECT_EQ (effects().reverbTime, 100);
    EXPECT_EQ (part (1).eqBass, 64) << "a stopped engine reads no MIDI";
    EXPECT_EQ (entry ("eqBass1").lastValue.load(), 64) << "the equaliser's change waits for a synthesiser";

    timerTick();
    EXPECT_EQ (host.take(), "") << "and is not pushed back meanwhile";
    EXPECT_EQ (hostShows ("eqBass1"), 70);

    h.prepare();
    h.process();
    EXPECT_EQ (part (1).eqBass, 70);
    EXPECT_EQ (entry ("eqBass1").lastValue.load(), 70);
}

//==============================================================================
TEST_F (HostParametersTest, ARestoreSetsTheParametersAtOnceWithoutGesturesAndAValueBetweenSettingsComesBack)
{
    // The host left the chorus switch at 0.3 (off) and part 2's EQ switch at
    // 0.7 (on); the block takes both, and the saved state records the values.
    entry ("chorusOn").parameter->setValue (0.3f);
    entry ("eqOn2").parameter->setValue (0.7f);
    hostSets ("reverbTime", 100);
    h.process (512);

    juce::MemoryBlock saved;
    h.processor.getStateInformation (saved);

    // The host moves everything elsewhere, then restores.
    entry ("chorusOn").parameter->setValue (0.9f);
    entry ("eqOn2").parameter->setValue (0.1f);
    hostSets ("reverbTime", 10);
    host.take();

    h.processor.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_FLOAT_EQ (entry ("chorusOn").parameter->getValue(), 0.3f);
    EXPECT_FLOAT_EQ (entry ("eqOn2").parameter->getValue(), 0.7f);
    EXPECT_EQ (hostShows ("reverbTime"), 100);
    EXPECT_FALSE (host.take().contains ("begin")) << "a restore is no edit";

    // Agreed: neither a block nor the timer applies or pushes anything.
    h.process (512);
    timerTick();
    EXPECT_EQ (host.take(), "");
    EXPECT_EQ (effects().reverbTime, 100);
    EXPECT_FALSE (effects().chorusOn);
    EXPECT_TRUE (part (2).eqOn);
}

TEST_F (HostParametersTest, ASavedValueThatNoLongerStandsForTheSettingIsNotTaken)
{
    EffectSettings chorusOn;
    chorusOn.chorusOn = true;
    SynthState state;
    state.effects = chorusOn;

    juce::ValueTree saved (StateIds::hostValuesType);
    saved.setProperty ("chorusOn", 0.3, nullptr);           // stands for "off"
    saved.setProperty ("reverbOn", "nonsense", nullptr);
    saved.setProperty ("eqOn1", 1.5, nullptr);

    parameters.showRestoredState (state, saved);

    EXPECT_FLOAT_EQ (entry ("chorusOn").parameter->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (entry ("reverbOn").parameter->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (entry ("eqOn1").parameter->getValue(), 0.0f);

    // Values on a setting's own step are not saved at all.
    EXPECT_FALSE (parameters.valuesBetweenSettings().isValid());
}

TEST_F (HostParametersTest, SavedValuesWithHugeExponentsReadAsNumbersNotAsWrappedOnes)
{
    // A restored block's saved values are host input. A long exponent reads
    // as the number it is: far too small is 0, far too large an infinity,
    // both refused unless they stand for the restored setting; never as an
    // exponent wrapped around an int (4294967297 read as 1).
    SynthState state = h.processor.getSynthState();
    state.effects.reverbTime = 64;
    state.effects.chorusRate = 0;
    state.effects.chorusOn = true;
    state.effects.reverbOn = true;
    state.parts[0].eqOn = true;

    struct Case { const char* id; const char* text; float shown; };
    const Case cases[] = {
        { "reverbTime", "5035e-4294967300", 64.0f / 127.0f },   // 0: not 64's, refused
        { "chorusRate", "0e7777777777",     0.0f },             // 0: chorus rate 0's own value
        { "chorusOn",   "1e7777777777",     1.0f },             // infinite: refused
        { "eqOn1",      "5e-4294967297",    1.0f },             // 0, off: refused (0.5 would stand for on)
        { "reverbOn",   "0.52",             0.52f },            // an ordinary value between settings
    };

    juce::ValueTree saved (StateIds::hostValuesType);
    for (const auto& c : cases)
        saved.setProperty (c.id, c.text, nullptr);

    juce::MemoryBlock block;
    writeStateBlock (state, block, saved);
    h.processor.setStateInformation (block.getData(), (int) block.getSize());

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (entry (c.id).parameter->getValue(), c.shown) << c.id << " = " << c.text;
}

TEST_F (HostParametersTest, AStateSavedBeforeABlockRanHoldsTheHostsNewValues)
{
    // A host moves parameters while its audio is stopped, then saves.
    hostSets ("reverbTime", 90);
    hostSets ("eqBass3", 70);
    hostSets ("keyShift", -5);

    juce::MemoryBlock saved;
    h.processor.getStateInformation (saved);
    const auto state = readStateBlock (saved.getData(), (int) saved.getSize());
    ASSERT_TRUE (state.has_value());

    EXPECT_EQ (state->effects.reverbTime, 90);
    EXPECT_EQ (state->parts[2].eqBass, 70);
    EXPECT_EQ (state->system.keyShift, -5);
    EXPECT_EQ (state->effects.chorusRate, effects().chorusRate) << "the rest as the engine holds it";
}
