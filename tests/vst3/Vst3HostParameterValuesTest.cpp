/*
 * Drives the built plug-in through Vst3Instance and checks how it reads the parameter values a
 * host sends. Non-finite values, whether they arrive in process queues or through
 * setParamNormalized, must leave the saved synth settings and the shown value unchanged.
 * ParameterChangesWithoutMidi must present a queue without its unreadable and non-finite points,
 * answer reads in any order and take a bounded number of host reads per point. The controller's
 * text conversion must refuse text or values that name no finite value, clamp other values and
 * return every shown step as the same text when it is typed back.
 */
#include "TestParameterChanges.h"
#include "Vst3Instance.h"

#include "support/TestProductFolder.h"
#include "vst3/ParameterChangesWithoutMidi.h"
#include "vst3/Vst3Ids.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

// The values a host hands the plug-in's parameters, through the built bundle:
// values that are not finite change nothing, and text typed in the host is
// read in the form the host shows it.
using namespace Steinberg;

namespace
{
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<double>::infinity();

    std::string asString (const Vst::String128 text)
    {
        // String128 holds UTF-16 code units, so the array is read as a null-terminated UTF-16
        // string and converted through juce::String.
        return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text)).toStdString();
    }

    /** The host's getParamValueByString for a text; the value is -1 when the answer is not kResultTrue. */
    std::pair<tresult, Vst::ParamValue> valueOfText (Vst::IEditController& controller, Vst::ParamID id, const juce::String& text)
    {
        // utf16 owns the converted text and lives until the call returns, because the controller
        // reads through its address.
        auto utf16 = text.toUTF16();
        Vst::ParamValue value = -1.0;
        const auto result = controller.getParamValueByString (id, (Vst::TChar*) utf16.getAddress(), value);
        return { result, result == kResultTrue ? value : -1.0 };
    }

    std::string textOfValue (Vst::IEditController& controller, Vst::ParamID id, Vst::ParamValue value)
    {
        Vst::String128 text {};
        // A refused conversion is recorded as a test failure, but the zero-initialised text is
        // still returned, so the caller sees an empty string.
        EXPECT_EQ (controller.getParamStringByValue (id, value, text), kResultTrue);
        return asString (text);
    }

    /** The settings each kind of parameter sets, as the processor saves them. */
    std::vector<int> settingsOf (Vst3Instance& instance)
    {
        const auto state = instance.synthState();

        if (! state.has_value())
        {
            // ADD_FAILURE marks the test failed without leaving it, and the empty vector then
            // fails any comparison with a real snapshot.
            ADD_FAILURE() << "no state";
            return {};
        }

        // The eight entries follow the order of titles in the first test, one per kind of
        // parameter, with the switches read as 0 or 1.
        return { state->effects.reverbOn ? 1 : 0, state->effects.reverbType, state->effects.reverbTime,
                 state->system.masterVolume, state->system.masterTune, state->system.keyShift,
                 state->parts[0].eqOn ? 1 : 0, state->parts[0].eqBass };
    }
}

//==============================================================================
TEST (Vst3HostParameterValues, ValuesThatAreNotFiniteChangeNoParameterOnAnyPath)
{
    const TestProductFolder product;

    // One parameter of each kind, and the settings the engine plays.
    const char* const titles[] = { "Reverb On", "Reverb Type", "Reverb Time", "Master Volume", "Master Tune",
                                   "Key Shift", "Part 1 EQ On", "Part 1 EQ Bass" };
    const double values[] = { notANumber, infinity, -infinity };

    // There are three routes for a value: a point in the process call's queue, the same with the
    // event input bus off, and setParamNormalized on the controller followed by a process call
    // with an empty change list.
    enum Path { processQueue, processQueueWithEventInputOff, setParamNormalized };

    for (const auto path : { processQueue, processQueueWithEventInputOff, setParamNormalized })
    {
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing());

        // Deactivating the first event input bus makes every process call on this path run without
        // an event input.
        if (path == processQueueWithEventInputOff)
            instance.component->activateBus (Vst::kEvent, Vst::kInput, 0, false);

        // One block is processed first, so the snapshot is taken after processing has begun and
        // before any non-finite value arrives.
        instance.process (instance.maxBlockSize);
        const auto settings = settingsOf (instance);

        for (const auto* title : titles)
        {
            const auto id = instance.parameterId (title);
            ASSERT_NE (id, Vst::kNoParamId) << title;
            // The normalized value the host shows is captured as well, because a non-finite value
            // must leave both what plays and what is shown.
            const auto shown = instance.controller->getParamNormalized (id);

            for (const auto value : values)
            {
                SCOPED_TRACE (std::string (title) + " set to " + std::to_string (value) + " on path " + std::to_string ((int) path));

                TestParameterChanges changes;

                if (path == setParamNormalized)
                    instance.controller->setParamNormalized (id, value);
                else
                    changes.queue (id).point (0, value);

                // On the setParamNormalized path, changes stays empty, so this block carries no
                // queue points.
                instance.process (instance.maxBlockSize, &changes);

                EXPECT_EQ (settingsOf (instance), settings);
                EXPECT_EQ (instance.controller->getParamNormalized (id), shown);
            }
        }

        // A queue whose last point is not finite: its finite points count.
        const auto volume = instance.parameterId ("Master Volume");
        TestParameterChanges changes;
        // Point 0 sets 100/127, which is master volume 100; the NaN at offset 64 must be skipped
        // rather than override that value.
        changes.queue (volume).point (0, 100.0 / 127.0).point (64, notANumber);
        instance.process (instance.maxBlockSize, &changes);
        EXPECT_EQ (instance.synthState()->system.masterVolume, 100) << "path " << path;
    }
}

TEST (Vst3HostParameterValues, AQueueLessItsPointsThatAreNotFiniteReadsInAnyOrder)
{
    // JUCE reads a controller queue point by point, an ordinary one by its
    // last point only; a test may read back and forth. Every read finds the
    // same finite point, unreadable and non-finite points left out.
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();
    TestParameterChanges changes;
    // Of six points, the NaN at 4, the unreadable 0.7 at 6 and the infinity at 12 drop out,
    // leaving offsets 0, 9 and 20 as indices 0, 1 and 2.
    changes.queue (3).point (0, 0.1).point (4, nan).point (6, 0.7, false).point (9, 0.3).point (12, inf).point (20, 0.5);

    auto view = std::make_unique<ParameterChangesWithoutMidi>();
    // The view wraps the host's changes, and every read below goes through the view rather than
    // through changes directly.
    ASSERT_TRUE (view->select (changes, true));
    auto* queue = view->getParameterData (0);
    ASSERT_NE (queue, nullptr);
    ASSERT_EQ (queue->getPointCount(), 3);

    const std::pair<int, double> finite[] { { 0, 0.1 }, { 9, 0.3 }, { 20, 0.5 } };

    // Indices are read out of order and repeated, so a view that only steps forward from its last
    // read would return the wrong point.
    for (const auto index : { 0, 1, 2, 2, 1, 0, 2, 0, 1 })
    {
        SCOPED_TRACE (index);
        int32 offset = -1;
        Vst::ParamValue value = -1.0;
        ASSERT_EQ (queue->getPoint (index, offset, value), kResultTrue);
        EXPECT_EQ (offset, finite[index].first);
        EXPECT_EQ (value, finite[index].second);
    }

    int32 offset = 0;
    Vst::ParamValue value = 0.0;
    // Index 3 lies past the three finite points and -1 lies below them; both are refused, even
    // though the host's queue holds six points.
    EXPECT_EQ (queue->getPoint (3, offset, value), kResultFalse);
    EXPECT_EQ (queue->getPoint (-1, offset, value), kResultFalse);
}

TEST (Vst3HostParameterValues, ProgramAndControllerPointsThatAreNotFinitePlayNothing)
{
    const TestProductFolder product;
    Vst3Instance instance;
    ASSERT_TRUE (instance.startProcessing());

    // This is part 3's program parameter, set to 48 first, so that each non-finite point below can
    // be checked against a known program.
    const auto program3 = Vst3Ids::programChangeParamBase + 2;
    const auto volume1 = instance.emulationParameter (0, 7);
    ASSERT_NE (volume1, Vst::kNoParamId);

    TestParameterChanges start;
    start.queue (program3).point (0, 48.0 / 127.0);
    instance.process (instance.maxBlockSize, &start);

    for (const auto value : { notANumber, infinity, -infinity })
    {
        SCOPED_TRACE (value);
        TestParameterChanges changes;
        changes.queue (program3).point (0, value);
        changes.queue (volume1).point (16, value);
        // Both points arrive in one block, and neither may move part 3's program from 48 or part
        // 1's level from 100.
        instance.process (instance.maxBlockSize, &changes);

        const auto state = instance.synthState();
        ASSERT_TRUE (state.has_value());
        EXPECT_EQ (state->parts[2].program, 48);
        EXPECT_EQ (state->parts[0].level, 100);
    }
}

TEST (Vst3HostParameterValues, AControllerQueueWithPointsThatAreNotFiniteIsReadInLinearTime)
{
    // A dense volume ramp of 2,000 points, every tenth not a number: the
    // 1,800 others play, on either path, each read from the host's queue a
    // bounded number of times, not found by walking the queue from its start
    // for every point.
    const TestProductFolder product;
    constexpr int numPoints = 2000;

    for (const bool eventInput : { true, false })
    {
        SCOPED_TRACE (eventInput ? "event input on" : "event input off");
        Vst3Instance instance;
        ASSERT_TRUE (instance.startProcessing());

        if (! eventInput)
            instance.component->activateBus (Vst::kEvent, Vst::kInput, 0, false);

        const auto volume1 = instance.emulationParameter (0, 7);
        ASSERT_NE (volume1, Vst::kNoParamId);

        TestParameterChanges changes;
        auto& ramp = changes.queue (volume1);

        // Four points share each offset (i / 4), every tenth point (i % 10 == 9) is NaN, and the
        // others carry i % 128 over 127.
        for (int i = 0; i < numPoints; ++i)
            ramp.point (i / 4, i % 10 == 9 ? notANumber : (i % 128) / 127.0);

        EXPECT_EQ (instance.process (instance.maxBlockSize, &changes), kResultTrue);
        // Each of the 2,000 points is read at least once; allowing at most eight reads per point
        // rules out rescanning from the start, which would take about two million reads.
        EXPECT_GE (ramp.reads, numPoints);
        EXPECT_LE (ramp.reads, 8 * numPoints) << "getPoint calls for " << numPoints << " points";

        const auto state = instance.synthState();
        ASSERT_TRUE (state.has_value());
        // Point 1999 is NaN because 1999 % 10 is 9, so the last finite point is 1998, and the
        // level must hold 1998 % 128, which is 78.
        EXPECT_EQ (state->parts[0].level, (numPoints - 2) % 128) << "the last finite point";
    }
}

TEST (Vst3HostParameterValues, TextThatReadsAsNoFiniteValueIsRefusedAndOtherValuesAreClamped)
{
    const TestProductFolder product;
    Vst3Instance instance;
    auto& controller = *instance.controller;

    const auto program3 = Vst3Ids::programChangeParamBase + 2;
    const auto controllerParameter = instance.emulationParameter (0, 7);
    ASSERT_NE (controllerParameter, Vst::kNoParamId);

    struct Case { Vst::ParamID id; const char* text; tresult result; Vst::ParamValue value; };
    // Text that reads as a finite number outside 0..1 is clamped (1e9 becomes 1 and -3 becomes 0),
    // while text with no finite reading, 1e400 included, is refused.
    const Case cases[] =
    {
        { program3,            "nan",       kResultFalse, -1.0 },
        { program3,            "inf",       kResultFalse, -1.0 },
        { program3,            "-infinity", kResultFalse, -1.0 },
        { program3,            "1e400",     kResultFalse, -1.0 },     // reads as infinite
        { program3,            "1e9",       kResultTrue,  1.0 },
        { program3,            "-3",        kResultTrue,  0.0 },
        { program3,            "0.5000",    kResultTrue,  0.5 },
        { controllerParameter, "nan",       kResultFalse, -1.0 },
        { controllerParameter, "inf",       kResultFalse, -1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.text) + " for parameter " + std::to_string (c.id));
        const auto [result, value] = valueOfText (controller, c.id, c.text);
        EXPECT_EQ (result, c.result);
        EXPECT_EQ (value, c.value);
    }

    // Set as a value, neither changes a program parameter.
    ASSERT_EQ (controller.setParamNormalized (program3, 0.5), kResultTrue);

    // With the program at 0.5, each non-finite value must leave it there, and both the
    // plain-to-normalized and normalized-to-plain conversions must also answer 0.5.
    for (const auto value : { notANumber, infinity, -infinity })
    {
        controller.setParamNormalized (program3, value);
        EXPECT_EQ (controller.getParamNormalized (program3), 0.5);
        EXPECT_EQ (controller.plainParamToNormalized (program3, value), 0.5);
        EXPECT_EQ (controller.normalizedParamToPlain (program3, value), 0.5);
    }
}

//==============================================================================
TEST (Vst3HostParameterValues, EveryValueTypedAsTheHostShowsItReadsBackAsShown)
{
    const TestProductFolder product;
    Vst3Instance instance;
    auto& controller = *instance.controller;

    // The processor's 76 parameters lead JUCE's list.
    for (int32 index = 0; index < 76; ++index)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (index, info), kResultTrue);
        ASSERT_GT (info.stepCount, 0) << asString (info.title);
        SCOPED_TRACE (asString (info.title));

        // Every step from 0 to stepCount is turned into text and typed back; the typed value must
        // show the same text again, so any value that displays the same passes even if it is not
        // exactly the step.
        for (int32 step = 0; step <= info.stepCount; ++step)
        {
            const auto shown = textOfValue (controller, info.id, (double) step / info.stepCount);
            const auto [result, typed] = valueOfText (controller, info.id, shown);

            ASSERT_EQ (result, kResultTrue) << shown;
            EXPECT_EQ (textOfValue (controller, info.id, typed), shown);
        }
    }

    // The texts a host shows at the defaults, typed back.
    struct Case { const char* title; const char* text; int value; };
    // The expected values are step indices counted from each parameter's minimum: 440.0 Hz is 4400
    // minus Master Tune's lowest value of 4153, and +3 dB is 67 minus the EQ's lowest value of 52.
    const Case cases[] =
    {
        { "Master Tune",    "440.0 Hz", 4400 - 4153 },
        { "Reverb Time",    "8.8 s",    127 },
        { "Part 2 EQ Mid",  "+3 dB",    67 - 52 },
        { "Reverb Type",    "large hall", 4 },
    };

    for (const auto& c : cases)
    {
        const auto id = instance.parameterId (c.title);
        Vst::ParameterInfo info {};

        // The loop stops with info on the matching parameter, so its stepCount can scale the typed
        // value back to a step.
        for (int32 index = 0; index < 76; ++index)
            if (controller.getParameterInfo (index, info) == kResultTrue && info.id == id)
                break;

        const auto [result, value] = valueOfText (controller, id, c.text);
        EXPECT_EQ (result, kResultTrue) << c.title;
        // Rounding value * stepCount gives the step; Reverb Time's 8.8 s, for example, must land
        // on step 127.
        EXPECT_EQ (std::lround (value * info.stepCount), c.value) << c.title << " typed as " << c.text;
    }
}

TEST (Vst3HostParameterValues, TextThatNamesNoValueChangesNoParameter)
{
    // Every parameter a host can type into: the processor's, JUCE's bypass
    // switch, a controller and a part's program. Text that names no value is
    // refused, and the parameter keeps its value; text that does still reads.
    const TestProductFolder product;
    Vst3Instance instance;
    auto& controller = *instance.controller;

    std::vector<Vst::ParamID> ids;

    for (int32 index = 0; index < 76; ++index)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (index, info), kResultTrue);
        ids.push_back (info.id);
    }

    const auto bypass = instance.parameterId ("Bypass");
    ASSERT_NE (bypass, Vst::kNoParamId);
    // Beyond the 76 listed parameters, JUCE's bypass, part 1's controller 7 parameter and part 3's
    // program parameter are checked too.
    ids.insert (ids.end(), { bypass, instance.emulationParameter (0, 7), Vst3Ids::programChangeParamBase + 2 });

    for (const auto id : ids)
    {
        const auto shown = controller.getParamNormalized (id);

        // Text that is empty, blank, punctuation or a bare unit names no value and must be refused
        // without moving the parameter.
        for (const auto* text : { "abc", "", "?", "  ", "dB", "Hz" })
        {
            SCOPED_TRACE ("\"" + std::string (text) + "\" for parameter " + std::to_string (id));
            EXPECT_EQ (valueOfText (controller, id, text).first, kResultFalse);
            EXPECT_EQ (controller.getParamNormalized (id), shown);
        }
    }

    struct Case { const char* title; const char* text; double value; };
    // Switch texts are matched regardless of case and surrounding spaces, so on/off, yes/no and
    // true/false all read, and so does 1 for Bypass.
    const Case cases[] =
    {
        { "Bypass",         "On",      1.0 },
        { "Bypass",         " off ",   0.0 },
        { "Bypass",         "1",       1.0 },
        { "Bypass",         "false",   0.0 },
        { "Bypass",         "NO",      0.0 },
        { "Bypass",         "Yes",     1.0 },
        { "Bypass",         "true",    1.0 },
        { "Reverb On",      "no",      0.0 },
        { "Reverb On",      "TRUE",    1.0 },
        { "Reverb On",      "False",   0.0 },
        { "Reverb On",      "OFF",     0.0 },
        { "Chorus On",      " false ", 0.0 },
        { "Chorus On",      "yes",     1.0 },
        { "Reverb Type",    "plate",   1.0 },
        { "Master Volume",  "127",     1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.title) + " typed as \"" + c.text + "\"");
        const auto [result, value] = valueOfText (controller, instance.parameterId (c.title), c.text);
        EXPECT_EQ (result, kResultTrue);
        EXPECT_NEAR (value, c.value, 1.0e-6);
    }
}

TEST (Vst3HostParameterValues, AValueThatIsNotFiniteHasNoText)
{
    const TestProductFolder product;
    Vst3Instance instance;
    auto& controller = *instance.controller;

    const Vst::ParamID ids[] = { instance.parameterId ("Master Tune"), instance.parameterId ("Reverb On"),
                                 instance.parameterId ("Bypass"), Vst3Ids::programChangeParamBase };

    for (const auto id : ids)
    {
        for (const auto value : { notANumber, infinity, -infinity })
        {
            SCOPED_TRACE ("parameter " + std::to_string (id) + " at " + std::to_string (value));
            Vst::String128 text {};
            // A non-empty marker is written first, so the test shows that a refused value also
            // clears the text rather than leaving it as it was.
            text[0] = 'x';
            EXPECT_EQ (controller.getParamStringByValue (id, value, text), kResultFalse);
            EXPECT_EQ (asString (text), "");
        }

        // A finite value still yields text, so the refusal above applies only to non-finite
        // values.
        EXPECT_FALSE (textOfValue (controller, id, 1.0).empty());
    }
}

TEST (Vst3HostParameterValues, WholeNumbersReadInTheParametersOwnUnitsToBothEndsAndNoFurther)
{
    // A whole number inside the range is the parameter's own value, its
    // lowest and highest too. One beyond the range, however many digits it
    // has, reads as the value shown nearest: a number too long for an int
    // must not wrap round into the range.
    const TestProductFolder product;
    Vst3Instance instance;
    auto& controller = *instance.controller;

    struct Case { const char* title; int min; const char* text; int value; };
    // The expected value is the parameter's plain value, the minimum plus the step read back; Key
    // Shift's 24, for example, is -24 plus step 48.
    const Case cases[] =
    {
        { "Part 2 EQ Mid",  52,    "52",          52 },
        { "Part 2 EQ Mid",  52,    "53",          53 },
        { "Part 16 EQ Bass", 52,   "76",          76 },
        { "Master Tune",    4153,  "4153",        4153 },
        { "Master Tune",    4153,  "4662",        4662 },
        { "Key Shift",      -24,   "-24",         -24 },
        { "Key Shift",      -24,   "24",          24 },
        { "Master Volume",  0,     "0",           0 },

        // 2^32 and 2^32 + 5, 100 or 4400: an int wraps them to 0, 5, 100, 4400
        { "Master Volume",  0,     "4294967296",  127 },
        { "Master Volume",  0,     "4294967396",  127 },
        { "Key Shift",      -24,   "4294967301",  24 },
        { "Master Tune",    4153,  "4294971696",  4662 },
        { "Part 2 EQ Mid",  52,    "4294967360",  76 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.title) + " typed as " + c.text);
        const auto id = instance.parameterId (c.title);
        ASSERT_NE (id, Vst::kNoParamId);

        Vst::ParameterInfo info {};
        // The loop stops with info on the matching parameter, and the assertion that follows fails
        // if none of the 76 matched.
        for (int32 index = 0; index < 76; ++index)
            if (controller.getParameterInfo (index, info) == kResultTrue && info.id == id)
                break;
        ASSERT_EQ (info.id, id);

        const auto [result, value] = valueOfText (controller, id, c.text);
        ASSERT_EQ (result, kResultTrue);
        // A number beyond the range must clamp to the top: 4294967301 for Key Shift must give 24,
        // not the 5 it would wrap to in an int.
        EXPECT_EQ (c.min + std::lround (value * info.stepCount), c.value);
    }
}
