/*
 * Checks that saved synth states survive a trip to a value tree and through XML text, and that the
 * reader refuses, clamps or falls back on bad input. A seeded generator builds random states
 * inside the ranges the reader enforces, and each one is written with synthStateToTree and read
 * back. Table-driven cases feed hand-written XML through parseStateXml and synthStateFromTree,
 * then check one field of the result. Further tests pin the writer's attribute order and text
 * forms, which drum notes it writes, and which raw XML texts parseStateXml accepts.
 */
#include "state/SavedStateTree.h"
#include "state/StateXml.h"
#include "gm2/Gm2ChorusTypes.h"
#include "gm2/Gm2ReverbTypes.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
    //==============================================================================
    class RandomStates
    {
    public:
        // Seeded so that a failing run repeats exactly on every machine; std::mt19937 gives the
        // same sequence for the same seed.
        explicit RandomStates (unsigned seed)  : rng (seed) {}

        // Both bounds are inclusive, so in (0, 3) yields 0, 1, 2 or 3.
        int in (int min, int max)       { return std::uniform_int_distribution<int> (min, max) (rng); }
        bool flag()                     { return in (0, 1) == 1; }
        // True with a chance of one in n; for example, oneIn (3) is true about a third of the
        // time.
        bool oneIn (int n)              { return in (1, n) == 1; }

        /** Any state within the ranges the readers enforce. */
        SynthState next()
        {
            SynthState s;

            // Every one of the parts gets its own random values, and so do its mute, solo and
            // output slots.
            for (int i = 0; i < SynthState::numParts; ++i)
            {
                const auto index = static_cast<size_t> (i);
                s.parts[index] = part();
                s.mute[index] = flag();
                s.solo[index] = flag();
                // Output is kept zero-based here; the writer test shows output 2 stored as the
                // text "3".
                s.output[index] = in (0, 3);
            }

            auto& fx = s.effects;
            fx.reverbOn       = flag();
            // Draws only codes that appear in the GM2 table, since the reader replaces codes
            // outside it with a default.
            fx.reverbType     = gm2ReverbTypes[static_cast<size_t> (in (0, numGm2ReverbTypes - 1))].code;
            fx.reverbTime     = in (0, 127);
            fx.chorusOn       = flag();
            fx.chorusType     = gm2ChorusTypes[static_cast<size_t> (in (0, numGm2ChorusTypes - 1))].code;
            fx.chorusRate     = in (0, 127);
            fx.chorusDepth    = in (0, 127);
            fx.chorusFeedback = in (0, 127);
            fx.chorusToReverb = in (0, 127);

            s.system.masterVolume = in (0, 127);
            // Uses the same bounds the reader clamps masterTune to, so a value outside them could
            // never round-trip.
            s.system.masterTune   = in (4153, 4662);
            s.system.keyShift     = in (-24, 24);

            // One state in eight sits exactly on an end of the clamp range, which a uniform real
            // draw would almost never hit. The rest are full-precision doubles, which test that
            // XML text keeps every bit.
            s.uiScale = oneIn (8) ? (flag() ? 0.5 : 3.0)
                                  : std::uniform_real_distribution<double> (0.5, 3.0) (rng);
            // A quarter of the states keep the empty soundFont. That is the default, and the
            // writer leaves it out of the XML.
            s.soundFont = oneIn (4) ? juce::String() : path();
            s.displayColour = in (0, 3);
            return s;
        }

    private:
        // Shared by every draw, so the order of the calls in next() and part() fixes the sequence.
        std::mt19937 rng;

        PartState part()
        {
            PartState p;
            // About a third of the parts use bank 120 or 121, so those bank numbers are covered
            // often and not only by chance.
            p.bankMsb = oneIn (3) ? in (120, 121) : in (0, 127);
            p.bankLsb = in (0, 127);
            // About a third of the programs are multiples of 8, from 0 to 56, so those values come
            // up much more often than a uniform draw would give.
            p.program = oneIn (3) ? 8 * in (0, 7) : in (0, 127);
            p.drum    = flag();
            p.level   = in (0, 127);
            p.pan     = in (0, 127);
            p.reverb  = in (0, 127);
            p.chorus  = in (0, 127);

            for (int c = 0; c < PartState::numSoundControllers; ++c)
                p.soundControllers()[c] = in (0, 127);

            p.eqOn = flag();

            for (int b = 0; b < PartState::numEqBands; ++b)
                p.eqGains()[b] = in (52, 76);

            // Coarse and fine use the 16..112 and 14..114 ranges that the reader clamps to for
            // both parts and drum notes.
            p.coarse         = in (16, 112);
            p.fine           = in (14, 114);
            p.bendRange      = in (0, 24);
            p.modDepth       = in (0, 127);
            p.mono           = flag();
            p.portamento     = flag();
            p.portamentoTime = in (0, 127);

            // Mostly keys at their defaults, some edited in one value or all six.
            p.resetDrumNotes();

            // About one key in ten is edited, so most parts write only a few DrumNote elements.
            for (auto& note : p.drumNotes)
            {
                if (! oneIn (10))
                    continue;

                // Pan starts at 1 because the reader clamps a drum-note pan of 0 up to 1.
                const DrumNote edited { in (0, 127), in (1, 127), in (16, 112), in (14, 114), in (0, 127), in (0, 127) };

                // Half of the edited keys change all six values. The other half change only
                // reverb, so the writer has to notice a key that differs from its default in one
                // field.
                if (flag())
                    note = edited;
                else
                    note.reverb = edited.reverb;
            }

            return p;
        }

        juce::String path()
        {
            // The pool mixes path characters with characters that XML must escape, a backslash, a
            // tab and bytes outside ASCII. This tests that the soundFont text survives escaping.
            static const juce::String pool = juce::CharPointer_UTF8 ("ab/Z09 ._-&<>\"'\\\t\xc3\xa9\xe6\x97\xa5");
            juce::String s;

            // Between 1 and 40 characters, so a drawn path is never empty and never equal to the
            // default soundFont.
            for (int n = in (1, 40); --n >= 0;)
                s += pool[in (0, pool.length() - 1)];

            return s;
        }
    };

    // Follows the same route as loading saved text. If parsing fails, the result is nullopt
    // without building a tree; otherwise synthStateFromTree decides whether the root is accepted.
    std::optional<SynthState> readXml (const juce::String& text)
    {
        const auto xml = parseStateXml (text);
        return xml != nullptr ? synthStateFromTree (juce::ValueTree::fromXml (*xml)) : std::nullopt;
    }

    // Names come back in the element's stored order, so comparing the joined string checks both
    // which attributes are set and the order they were written in.
    std::string attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;

        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));

        return names.joinIntoString (" ").toStdString();
    }
}

//==============================================================================
TEST (SavedStateTreeTest, AnyStateWithinTheRangesRoundTrips)
{
    // A fixed seed makes the 300 states the same on every run; a failure's run number is enough to
    // reproduce it.
    RandomStates states (20240611);

    for (int run = 0; run < 300; ++run)
    {
        const auto state = states.next();

        // Reads the tree directly, with no text between, so a failure here points at the tree
        // mapping rather than number formatting.
        const auto direct = synthStateFromTree (synthStateToTree (state));
        ASSERT_TRUE (direct.has_value()) << "run " << run;
        EXPECT_TRUE (*direct == state) << "run " << run;

        // Saved states travel as XML text, which must keep every bit of the
        // scale: one that a save and a restore change is a state that drifts.
        const auto text = synthStateToTree (state).createXml()->toString (juce::XmlElement::TextFormat().singleLine());
        // Goes through parseStateXml as a stored file would, so the parser's limits also apply to
        // real writer output.
        const auto viaText = readXml (text);
        ASSERT_TRUE (viaText.has_value()) << "run " << run << ": " << text;
        EXPECT_TRUE (*viaText == state) << "run " << run << ": " << text;
    }
}

// Each case parses one XML text and checks one field against a value, or checks that no state
// results. Refused roots are a newer version, a version too large for an int, or another or
// lower-case tag name. A version of 1 or lower is read. Numbers are clamped to their ranges,
// leading text such as " 3x" is read as far as it parses, and NaN falls back to the default.
// Out-of-range channels and notes are skipped. A repeated Effects or System element keeps the
// first, while a repeated part or drum note applies again.
TEST (SavedStateTreeTest, ReaderRefusesClampsAndFallsBack)
{
    using Field = double (*) (const SynthState&);

    // A field turns any member into a double, so flags, ints and comparisons can share one table.
    struct Case
    {
        const char* xml;
        Field field;                        // nullptr for a refused tree
        std::optional<double> expected;     // empty: no state
    };

    // Some expected values show stored forms: output "3" reads as 2 because the text is one-based.
    // Selecting reverbType 0 sets reverbTime to 64, and chorusType 5 sets chorusFeedback to 8, so
    // a type brings its own settings. A program on channel 10 refreshes the drum notes before the
    // part's DrumNote edits apply. Parts and drum notes nested under other elements are ignored,
    // so their defaults, such as level 127, stay.
    const Case cases[] =
    {
        // Refusals
        { R"(<ORV1 version="2"/>)",                     nullptr, std::nullopt },
        { R"(<ORV1 version="4294967297"/>)",            nullptr, std::nullopt },   // no wrap-around to 1
        { R"(<ORV2 version="1"/>)",                     nullptr, std::nullopt },
        { R"(<orv1/>)",                                 nullptr, std::nullopt },

        // A bare root: defaults and the GM2 default parts
        { R"(<ORV1/>)",                  [] (const SynthState& s) -> double { return s.uiScale; },                1.0 },
        { R"(<ORV1/>)",                  [] (const SynthState& s) -> double { return s.soundFont.length(); },     0 },
        { R"(<ORV1/>)",                  [] (const SynthState& s) -> double { return s.displayColour; },          0 },
        { R"(<ORV1/>)",                  [] (const SynthState& s) -> double { return s.parts[9].drum; },          1 },
        { R"(<ORV1/>)",                  [] (const SynthState& s) -> double { return s.parts[9].bankMsb; },       120 },
        { R"(<ORV1/>)",                  [] (const SynthState& s) -> double { return s.parts[9].drumNotes[36].reverb; }, 20 },
        { R"(<ORV1/>)",                  [] (const SynthState& s) -> double { return s.parts[0].drum; },          0 },
        { R"(<ORV1/>)",                  [] (const SynthState& s) -> double { return s.mute[3] || s.solo[3]; },   0 },
        { R"(<ORV1/>)",                  [] (const SynthState& s) -> double { return s.output[15]; },             0 },
        { R"(<ORV1/>)",                  [] (const SynthState& s) -> double { return s.effects == EffectSettings {}; }, 1 },
        { R"(<ORV1/>)",                  [] (const SynthState& s) -> double { return s.system == SystemSettings {}; },  1 },

        // Versions other than newer ones are read
        { R"(<ORV1 version="0" uiScale="2"/>)",         [] (const SynthState& s) -> double { return s.uiScale; }, 2.0 },
        { R"(<ORV1 version="-3" uiScale="2"/>)",        [] (const SynthState& s) -> double { return s.uiScale; }, 2.0 },
        { R"(<ORV1 version="1" uiScale="2"/>)",         [] (const SynthState& s) -> double { return s.uiScale; }, 2.0 },

        // Root attributes
        { R"(<ORV1 uiScale="0.1"/>)",                   [] (const SynthState& s) -> double { return s.uiScale; }, 0.5 },
        { R"(<ORV1 uiScale="5"/>)",                     [] (const SynthState& s) -> double { return s.uiScale; }, 3.0 },
        { R"(<ORV1 uiScale="nan"/>)",                   [] (const SynthState& s) -> double { return s.uiScale; }, 1.0 },
        { R"(<ORV1 uiScale=" +1.5"/>)",                 [] (const SynthState& s) -> double { return s.uiScale; }, 1.5 },
        { R"(<ORV1 uiScale="1.5e+0x"/>)",               [] (const SynthState& s) -> double { return s.uiScale; }, 1.5 },
        { R"(<ORV1 uiScale="+-2"/>)",                   [] (const SynthState& s) -> double { return s.uiScale; }, 0.5 },
        { R"(<ORV1 uiScale="1e999"/>)",                 [] (const SynthState& s) -> double { return s.uiScale; }, 3.0 },
        { R"(<ORV1 uiScale="-1e999"/>)",                [] (const SynthState& s) -> double { return s.uiScale; }, 0.5 },
        { R"(<ORV1 uiScale="0.00000000002e-999"/>)",    [] (const SynthState& s) -> double { return s.uiScale; }, 0.5 },
        { R"(<ORV1 uiScale="777777777e7777777777777777777777777771,25"/>)",
                                                        [] (const SynthState& s) -> double { return s.uiScale; }, 3.0 },
        { R"(<ORV1 uiScale="0.000000000000000000000000000000000000000000002e300000000000000000000000000000"/>)",
                                                        [] (const SynthState& s) -> double { return s.uiScale; }, 3.0 },
        { R"(<ORV1 displayColour="7"/>)",               [] (const SynthState& s) -> double { return s.displayColour; }, 3 },
        { R"(<ORV1 displayColour="-1"/>)",              [] (const SynthState& s) -> double { return s.displayColour; }, 0 },

        // Which elements are parts
        { R"(<ORV1><Part channel="0" level="5"/></ORV1>)",      [] (const SynthState& s) -> double { return s.parts[0].level; },  100 },
        { R"(<ORV1><Part channel="17" level="5"/></ORV1>)",     [] (const SynthState& s) -> double { return s.parts[15].level; }, 100 },
        { R"(<ORV1><Part level="5"/></ORV1>)",                  [] (const SynthState& s) -> double { return s.parts[0].level; },  100 },
        { R"(<ORV1><Effects channel="3" level="5"/></ORV1>)",   [] (const SynthState& s) -> double { return s.parts[2].level; },  100 },
        { R"(<ORV1><Sound channel="3" level="5"/></ORV1>)",     [] (const SynthState& s) -> double { return s.parts[2].level; },  100 },
        { R"(<ORV1><X><Part channel="3" level="5"/></X></ORV1>)", [] (const SynthState& s) -> double { return s.parts[2].level; }, 100 },
        { R"(<ORV1><Part channel=" 3x" level="5"/></ORV1>)",    [] (const SynthState& s) -> double { return s.parts[2].level; },  5 },

        // Part attributes
        { R"(<ORV1><Part channel="1" output="0"/></ORV1>)",     [] (const SynthState& s) -> double { return s.output[0]; }, 0 },
        { R"(<ORV1><Part channel="1" output="3"/></ORV1>)",     [] (const SynthState& s) -> double { return s.output[0]; }, 2 },
        { R"(<ORV1><Part channel="1" output="9"/></ORV1>)",     [] (const SynthState& s) -> double { return s.output[0]; }, 3 },
        { R"(<ORV1><Part channel="1" output="-2147483648"/></ORV1>)", [] (const SynthState& s) -> double { return s.output[0]; }, 0 },
        { R"(<ORV1><Part channel="1" eqBass="100"/></ORV1>)",   [] (const SynthState& s) -> double { return s.parts[0].eqBass; },   76 },
        { R"(<ORV1><Part channel="1" eqTreble="10"/></ORV1>)",  [] (const SynthState& s) -> double { return s.parts[0].eqTreble; }, 52 },
        { R"(<ORV1><Part channel="1" coarse="0"/></ORV1>)",     [] (const SynthState& s) -> double { return s.parts[0].coarse; },   16 },
        { R"(<ORV1><Part channel="1" fine="127"/></ORV1>)",     [] (const SynthState& s) -> double { return s.parts[0].fine; },     114 },
        { R"(<ORV1><Part channel="1" bendRange="30"/></ORV1>)", [] (const SynthState& s) -> double { return s.parts[0].bendRange; }, 24 },
        { R"(<ORV1><Part channel="1" level="300"/></ORV1>)",    [] (const SynthState& s) -> double { return s.parts[0].level; },    127 },
        { R"(<ORV1><Part channel="1" cutoff="12abc"/></ORV1>)", [] (const SynthState& s) -> double { return s.parts[0].cutoff; },   12 },
        { R"(<ORV1><Part channel="1" drum="true"/></ORV1>)",    [] (const SynthState& s) -> double { return s.parts[0].drum; },     0 },
        { R"(<ORV1><Part channel="1" drum="2"/></ORV1>)",       [] (const SynthState& s) -> double { return s.parts[0].drum; },     1 },
        { R"(<ORV1><Part channel="10"/></ORV1>)",               [] (const SynthState& s) -> double { return s.parts[9].drum; },     1 },
        { R"(<ORV1><Part channel="1" mono="1" portamento="0"/></ORV1>)", [] (const SynthState& s) -> double { return s.parts[0].mono; }, 1 },

        // Drum notes: refreshed for the set read, then the edits applied
        { R"(<ORV1><Part channel="10" program="48"/></ORV1>)",  [] (const SynthState& s) -> double { return s.parts[9].drumNotes[88].reverb; }, 80 },
        { R"(<ORV1><Part channel="1"><DrumNote note="40" pan="0"/></Part></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.parts[0].drumNotes[40].pan; }, 1 },
        { R"(<ORV1><Part channel="1"><DrumNote note="40" coarse="200" fine="0"/></Part></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.parts[0].drumNotes[40].coarse; }, 112 },
        { R"(<ORV1><Part channel="1"><DrumNote note="40" coarse="200" fine="0"/></Part></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.parts[0].drumNotes[40].fine; }, 14 },
        { R"(<ORV1><Part channel="1"><DrumNote note="128" level="5"/><DrumNote note="-1" level="5"/><DrumNote level="5"/></Part></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.parts[0].drumNotes[127].level + s.parts[0].drumNotes[0].level; }, 254 },
        { R"(<ORV1><Part channel="1"><DrumNote note="40" level="10" pan="20"/><DrumNote note="40" level="30"/></Part></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.parts[0].drumNotes[40].level; }, 30 },
        { R"(<ORV1><Part channel="1"><DrumNote note="40" level="10" pan="20"/><DrumNote note="40" level="30"/></Part></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.parts[0].drumNotes[40].pan; }, 20 },
        { R"(<ORV1><Part channel="1"><Foo note="40" level="10"/><X><DrumNote note="41" level="10"/></X></Part></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.parts[0].drumNotes[40].level + s.parts[0].drumNotes[41].level; }, 254 },

        // The same part twice: values carry over, except mute, solo and output; edits do not
        { R"(<ORV1><Part channel="3" level="50" mute="1" output="4"/><Part channel="3"/></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.parts[2].level; }, 50 },
        { R"(<ORV1><Part channel="3" level="50" mute="1" output="4"/><Part channel="3"/></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.mute[2]; }, 0 },
        { R"(<ORV1><Part channel="3" level="50" mute="1" output="4"/><Part channel="3"/></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.output[2]; }, 0 },
        { R"(<ORV1><Part channel="3"><DrumNote note="40" level="5"/></Part><Part channel="3"/></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.parts[2].drumNotes[40].level; }, 127 },

        // Effects and system
        { R"(<ORV1><Effects reverbType="5"/></ORV1>)",          [] (const SynthState& s) -> double { return s.effects.reverbType; }, 4 },
        { R"(<ORV1><Effects reverbType="300"/></ORV1>)",        [] (const SynthState& s) -> double { return s.effects.reverbType; }, 4 },
        { R"(<ORV1><Effects reverbType="8"/></ORV1>)",          [] (const SynthState& s) -> double { return s.effects.reverbType; }, 8 },
        { R"(<ORV1><Effects reverbType="0"/></ORV1>)",          [] (const SynthState& s) -> double { return s.effects.reverbTime; }, 64 },
        { R"(<ORV1><Effects chorusType="6"/></ORV1>)",          [] (const SynthState& s) -> double { return s.effects.chorusType; }, 2 },
        { R"(<ORV1><Effects chorusType="5"/></ORV1>)",          [] (const SynthState& s) -> double { return s.effects.chorusFeedback; }, 8 },
        { R"(<ORV1><Effects reverbOn="0"/></ORV1>)",            [] (const SynthState& s) -> double { return s.effects.reverbOn; }, 0 },
        { R"(<ORV1><Effects reverbTime="10"/><Effects reverbTime="20"/></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.effects.reverbTime; }, 10 },
        { R"(<ORV1><System masterTune="5000"/></ORV1>)",        [] (const SynthState& s) -> double { return s.system.masterTune; }, 4662 },
        { R"(<ORV1><System masterTune="100"/></ORV1>)",         [] (const SynthState& s) -> double { return s.system.masterTune; }, 4153 },
        { R"(<ORV1><System keyShift="-30"/></ORV1>)",           [] (const SynthState& s) -> double { return s.system.keyShift; }, -24 },
        { R"(<ORV1><System masterVolume="-1"/></ORV1>)",        [] (const SynthState& s) -> double { return s.system.masterVolume; }, 0 },
        { R"(<ORV1><System keyShift="5"/><System keyShift="7"/></ORV1>)",
                                                                [] (const SynthState& s) -> double { return s.system.keyShift; }, 5 },
    };

    // Every case goes through readXml, so parser refusals and tree refusals both show up as
    // nullopt.
    for (const auto& c : cases)
    {
        // Tags every failure with the XML text of the case that caused it.
        SCOPED_TRACE (c.xml);
        const auto state = readXml (c.xml);

        // An empty expected value marks a refusal case, where the field pointer is nullptr and
        // must not be called.
        if (! c.expected.has_value())
        {
            EXPECT_FALSE (state.has_value());
            continue;
        }

        // Stops at this case, so a missing state never reaches the field call.
        ASSERT_TRUE (state.has_value());
        EXPECT_EQ (c.field (*state), *c.expected);
    }

    // An invalid ValueTree, with no type at all, is refused just like a wrong root tag.
    EXPECT_FALSE (synthStateFromTree (juce::ValueTree()).has_value());
}

// Stored files are compared as text, so attribute order and the textual form of numbers and flags
// are part of the format.
TEST (SavedStateTreeTest, WriterSetsAttributesInTheirOrderAndFlagsAsIntegers)
{
    SynthState state;
    state.uiScale = 1.25;
    state.soundFont = "/banks/a.sf2";
    state.displayColour = 2;
    state.parts[0].drum = true;
    state.parts[0].drumNotes[40].level = 90;
    state.output[0] = 2;

    // createXml can return null, hence the check before any dereference.
    const auto xml = synthStateToTree (state).createXml();
    ASSERT_NE (xml, nullptr);

    // soundFont and displayColour appear only because the state sets them away from their
    // defaults.
    EXPECT_EQ (attributeNames (*xml), "version uiScale soundFont displayColour");
    // There are 18 children: 16 Part elements, then Effects at index 16 and System at index 17.
    ASSERT_EQ (xml->getNumChildElements(), 18);

    // The first Part child is part 0, written as channel 1.
    const auto* part = xml->getChildElement (0);
    EXPECT_EQ (attributeNames (*part),
               "channel bankMsb bankLsb program drum level pan reverb chorus mute solo output "
               "resonance release attack cutoff decay vibratoRate vibratoDepth vibratoDelay "
               "eqOn eqBass eqMid eqTreble coarse fine bendRange modDepth mono portamento portamentoTime");

    // Only note 40 is edited, so exactly one DrumNote is expected under the part.
    const auto* note = part->getChildByName ("DrumNote");
    ASSERT_NE (note, nullptr);
    // A written note carries all six values and not just the changed level.
    EXPECT_EQ (attributeNames (*note), "note level pan coarse fine reverb chorus");

    const auto* effects = xml->getChildElement (16);
    EXPECT_EQ (effects->getTagName(), "Effects");
    EXPECT_EQ (attributeNames (*effects),
               "reverbOn reverbType reverbTime chorusOn chorusType "
               "chorusRate chorusDepth chorusFeedback chorusToReverb");

    const auto* system = xml->getChildElement (17);
    EXPECT_EQ (system->getTagName(), "System");
    EXPECT_EQ (attributeNames (*system), "masterVolume masterTune keyShift");

    // The texts stored files hold
    EXPECT_EQ (xml->getStringAttribute ("version"), "1");
    // 1.25 has an exact binary form, so its text has no rounding digits.
    EXPECT_EQ (xml->getStringAttribute ("uiScale"), "1.25");
    EXPECT_EQ (part->getStringAttribute ("channel"), "1");
    // Booleans are written as "1" and "0"; the reader reads "true" as false, so text flags would
    // not round-trip.
    EXPECT_EQ (part->getStringAttribute ("drum"), "1");
    EXPECT_EQ (part->getStringAttribute ("mono"), "0");
    // output[0] = 2 is written as "3", one-based, matching the reader's case where "3" reads back
    // as 2.
    EXPECT_EQ (part->getStringAttribute ("output"), "3");
    EXPECT_EQ (effects->getStringAttribute ("reverbOn"), "1");

    // Optional root attributes stay away at their defaults
    const auto plain = synthStateToTree (SynthState {}).createXml();
    EXPECT_EQ (attributeNames (*plain), "version uiScale");
    // The default scale is written as "1.0", not "1", so it is always written as a decimal.
    EXPECT_EQ (plain->getStringAttribute ("uiScale"), "1.0");
}

// Drum notes are compared with the defaults of their part's kind and set, so untouched keys cost
// no XML.
TEST (SavedStateTreeTest, OnlyDrumNotesOffTheirDefaultsAreWritten)
{
    SynthState state;
    // GM2 default parts put a drum set on part 9, so drum keys there are checked against that
    // set's values.
    state.parts = makeGm2DefaultParts();

    // Builds a fresh tree for each call and collects the Part element's children, which are only
    // DrumNote elements.
    auto drumNotesOf = [] (const SynthState& s, int part)
    {
        const auto tree = synthStateToTree (s);
        std::vector<juce::ValueTree> notes;

        for (const auto& child : tree.getChild (part))
            notes.push_back (child);

        return notes;
    };

    // No part writes any DrumNote while every key holds its default.
    for (int part = 0; part < SynthState::numParts; ++part)
        EXPECT_TRUE (drumNotesOf (state, part).empty()) << "part " << part + 1;

    state.parts[9].drumNotes[36].reverb = 40;       // the Standard Set's kick sends 20
    // Changing one field of one key produces exactly one DrumNote.
    const auto drumPart = drumNotesOf (state, 9);
    ASSERT_EQ (drumPart.size(), 1u);

    const juce::Identifier names[] = { "note", "level", "pan", "coarse", "fine", "reverb", "chorus" };
    // The other five values are the key's defaults; they are written too, so a reader can restore
    // the key without knowing the set.
    const int values[]             = {  36,     127,     64,    64,       64,     40,       0 };

    for (size_t i = 0; i < std::size (names); ++i)
        EXPECT_EQ (static_cast<int> (drumPart[0].getProperty (names[i])), values[i]) << names[i].toString();

    // A melodic part keeps its edits too, against the melodic defaults
    state.parts[0].drumNotes[60].chorus = 0;
    const auto melodic = drumNotesOf (state, 0);
    ASSERT_EQ (melodic.size(), 1u);
    EXPECT_EQ (static_cast<int> (melodic[0].getProperty ("note")), 60);
}

//==============================================================================
TEST (SavedStateXmlTest, AcceptsPlainXmlAndRefusesWhatTheParserWouldMisread)
{
    // Builds depth opening tags followed by as many closing tags, all named ORV1.
    const auto nested = [] (int depth)
    {
        return juce::String::repeatedString ("<ORV1>", depth) + juce::String::repeatedString ("</ORV1>", depth);
    };

    struct Case { juce::String text; bool accepted; };
    // Accepted texts include declarations, processing instructions, comments, CDATA, the five
    // named entities, numeric character references in decimal and hex, and text after the root.
    // Refused texts include nesting beyond maxStateXmlDepth, unknown entities, a DOCTYPE, a bare
    // '<' inside a value, an unquoted value, a comment inside a tag, a character reference too
    // large, invalid UTF-8, empty input and plain text.
    const Case cases[] =
    {
        { R"(<?xml version="1.0"?><?pi x?><!-- c --><ORV1 a='2'><![CDATA[<a>]]>text<!-- c --></ORV1>)", true },
        { R"(<ORV1 soundFont="&amp;&lt;&gt;&quot;&apos;&#233;&#xE9;&AMP;"/>)",   true },
        { R"(<ORV1/>trailing <<< text & more)",                                   true },   // the parser stops at the root's end
        { nested (maxStateXmlDepth),                                                true },
        { nested (maxStateXmlDepth + 1),                                            false },
        { nested (100000),                                                          false },  // overflows the parser's stack
        { R"(<!DOCTYPE ORV1 SYSTEM "/dev/zero"><ORV1 a="&e;"/>)",                 false },  // external entities
        { R"(<ORV1 a="&e;"/>)",                                                   false },
        { R"(<ORV1>&<Part><Part>;</ORV1>)",                                       false },  // an unknown entity parsed as elements
        { R"(<ORV1 a="x<y"/>)",                                                   false },
        { R"(<ORV1 a=x"><Part/>"/>)",                                             false },
        { R"(<ORV1 <!-- c --> a="1"/>)",                                          false },
        { R"(<ORV1 a="&#x123456789;"/>)",                                         false },
        { R"(<ORV1><?pi?> text</ORV1>)",                                          false },  // the parser never returns
        { juce::String::fromUTF8 ("<ORV1 a=\"\xff\xff\xff\"/>"),                 false },  // the parser reads past the end
        { "",                                                                       false },
        { "not xml",                                                                false },
    };

    // parseStateXml is checked only for null or non-null here; what the accepted trees contain is
    // left to the reader tests.
    for (const auto& c : cases)
    {
        // Cuts the trace to 80 characters, since the nested cases run to hundreds of thousands.
        SCOPED_TRACE (c.text.substring (0, 80));
        EXPECT_EQ (parseStateXml (c.text) != nullptr, c.accepted);
    }
}
