#include "engine/EffectUnit.h"
#include "support/SignalMeasures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

using namespace SignalMeasures;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int ms = 48;     // samples per millisecond at 48 kHz
    constexpr int second = 48000;

    enum Bus { reverbLeft, reverbRight, chorusLeft, chorusRight };

    /** The send bus of one output over a whole test, and the wet signal the
        unit adds to the output's (otherwise silent) channels. */
    struct Signals
    {
        explicit Signals (int length)
            : bus (4, std::vector<float> ((size_t) length)),
              left ((size_t) length), right ((size_t) length) {}

        int length() const  { return (int) left.size(); }

        std::vector<std::vector<float>> bus;
        std::vector<float> left, right;
    };

    /** Runs frames [from, to) through a unit in passes, as the engine does. */
    void render (EffectUnit& unit, Signals& s, int from, int to, int passFrames = 512)
    {
        for (int pos = from; pos < to; pos += passFrames)
        {
            const auto h = std::min (passFrames, to - pos);
            const float* bus[EffectUnit::busChannels] = { s.bus[0].data() + pos, s.bus[1].data() + pos,
                                                          s.bus[2].data() + pos, s.bus[3].data() + pos };
            unit.process (bus, s.left.data() + pos, s.right.data() + pos, h);
        }
    }

    void render (EffectUnit& unit, Signals& s)    { render (unit, s, 0, s.length()); }

    std::unique_ptr<EffectUnit> preparedUnit (const EffectSettings& settings, double sampleRate = rate)
    {
        auto unit = std::make_unique<EffectUnit>();
        unit->prepare (sampleRate);
        unit->update (settings);
        return unit;
    }

    EffectSettings reverbOnly (int type, int time)
    {
        EffectSettings s;
        s.chorusOn = false;
        s.reverbType = type;
        s.reverbTime = time;
        return s;
    }

    EffectSettings chorusOnly (int type, int rateValue, int depth, int feedback = 0)
    {
        EffectSettings s;
        s.reverbOn = false;
        s.chorusType = type;
        s.chorusRate = rateValue;
        s.chorusDepth = depth;
        s.chorusFeedback = feedback;
        s.chorusToReverb = 0;
        return s;
    }

    float energy (const std::vector<float>& x, int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += (double) x[(size_t) i] * x[(size_t) i];
        return (float) sum;
    }

    /** Time from the loudest 10 ms of an impulse response to the last 10 ms
        that is no more than 40 dB below it. */
    double secondsToFall40dB (const std::vector<float>& x)
    {
        constexpr int window = 10 * ms;
        std::vector<float> e;

        for (int i = 0; i + window <= (int) x.size(); i += window)
            e.push_back (energy (x, i, i + window));

        const auto loudest = std::max_element (e.begin(), e.end());
        auto last = loudest;

        for (auto it = loudest; it != e.end(); ++it)
            if (*it >= *loudest * 1.0e-4f)
                last = it;

        return (double) (last - loudest) * window / rate;
    }

    /** Sum and centroid of a stretch of the wet signal: where an impulse's
        echo lies, between samples, and how strong it is. */
    struct Echo { double position; double sum; };

    Echo locate (const std::vector<float>& x, int from, int to)
    {
        double sum = 0.0, moment = 0.0;

        for (int i = from; i < to; ++i)
        {
            sum += x[(size_t) i];
            moment += (double) i * x[(size_t) i];
        }

        return { sum != 0.0 ? moment / sum : -1.0, sum };
    }
}

//==============================================================================
TEST (EffectUnitPrepare, SizesTheLinesForTheRateAndStartsClean)
{
    struct Case { double rate; size_t preDelay, chorusLine; int largeHallPreDelay; };
    const Case cases[] = { { 44100.0, 2206, 2207, 882 }, { 48000.0, 2401, 2402, 960 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);

        // Run a unit first at the other rate, with a feedback chorus still
        // ringing, so that preparing it must resize and clear.
        auto unit = preparedUnit (EffectSettings {}, c.rate == 48000.0 ? 44100.0 : 48000.0);
        unit->settings.chorusFeedback = 127;
        Signals s (4000);
        s.bus[reverbLeft][0] = s.bus[chorusLeft][0] = 1.0f;
        render (*unit, s);
        ASSERT_GT (peak (s.left.data() + 3000, 1000), 0.0f);

        unit->lfoPhase = 0.3;
        unit->prepare (c.rate);

        EXPECT_EQ (unit->preDelay.size(), c.preDelay);
        EXPECT_EQ (unit->chorusLines[0].size(), c.chorusLine);
        EXPECT_EQ (unit->chorusLines[1].size(), c.chorusLine);
        EXPECT_EQ (unit->preDelaySamples, c.largeHallPreDelay);
        EXPECT_EQ (unit->preDelayWrite, 0);
        EXPECT_EQ (unit->chorusWrite, 0);
        EXPECT_EQ (unit->lfoPhase, 0.3);

        Signals after (10000);
        render (*unit, after);
        EXPECT_EQ (peak (after.left.data(), after.length()), 0.0f);
        EXPECT_EQ (peak (after.right.data(), after.length()), 0.0f);
    }
}

//==============================================================================
TEST (EffectUnitReverb, RoomDampingAndPreDelayFollowTypeAndTime)
{
    struct Case { int type, time; float room, damping; int preDelay; };
    const Case cases[] =
    {
        // type, time, room,  damping, pre-delay at 48 kHz
        {  0,   64,  0.675f, 0.55f,  144 },
        {  1,   64,  0.675f, 0.5f,   240 },
        {  2,   64,  0.675f, 0.45f,  384 },
        {  3,   64,  0.675f, 0.4f,   720 },
        {  4,    0,  0.0f,   0.35f,  960 },
        {  4,  127,  0.986f, 0.35f,  960 },
        {  8,   64,  0.675f, 0.15f,   48 },
        {  6,   40,  0.383f, 0.35f,  960 },    // not a GM2 type: a large hall
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type * 1000 + c.time);
        const auto unit = preparedUnit (reverbOnly (c.type, c.time));
        const auto& p = unit->reverb.getParameters();

        EXPECT_NEAR (p.roomSize, c.room, 0.0015f);
        EXPECT_FLOAT_EQ (p.damping, c.damping);
        EXPECT_EQ (p.wetLevel, 0.25f);
        EXPECT_EQ (p.dryLevel, 0.0f);
        EXPECT_EQ (unit->preDelaySamples, c.preDelay);
    }
}

TEST (EffectUnitReverb, TailStartsLaterByTheTypesPreDelay)
{
    // The reverb's own onset cancels out against the Plate's.
    auto onset = [] (int type, int busChannel)
    {
        const auto unit = preparedUnit (reverbOnly (type, 64));
        Signals s (6000);
        s.bus[(size_t) busChannel][100] = 1.0f;
        render (*unit, s);
        return firstAbove (s.left.data(), s.length());
    };

    // Nothing comes through at the pre-delay itself: the reverb adds no dry
    // signal, not even while its parameters settle after the start.
    const auto plate = onset (8, reverbLeft);
    ASSERT_GT (plate, 100 + 1 * ms + 100);

    struct Case { int type; int laterThanPlate; };
    const Case cases[] = { { 0, 2 * ms }, { 1, 4 * ms }, { 2, 7 * ms }, { 3, 14 * ms }, { 4, 19 * ms } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        EXPECT_EQ (onset (c.type, reverbLeft) - plate, c.laterThanPlate);
    }

    // The reverb hears the mono sum of its two inputs.
    EXPECT_EQ (onset (8, reverbRight), plate);
}

TEST (EffectUnitReverb, DecayLengthensWithReverbTime)
{
    // Reverb time 40 is a second and grows by a factor e every 40 steps; a
    // fall of 40 dB takes about two thirds of the 60 dB time.
    struct Case { int time; double seconds; };
    const Case cases[] = { { 40, 1.0 }, { 64, 1.822 }, { 100, 4.482 } };
    double previous = 0.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        const auto unit = preparedUnit (reverbOnly (4, c.time));
        Signals s (6 * second);
        s.bus[reverbLeft][0] = 1.0f;
        render (*unit, s);

        const auto t40 = secondsToFall40dB (s.left);
        EXPECT_GT (t40, 0.45 * c.seconds);
        EXPECT_LT (t40, 0.7 * c.seconds);
        EXPECT_GT (t40, 1.4 * previous);
        previous = t40;
    }
}

//==============================================================================
TEST (EffectUnitChorus, DelaySweepsAroundItsCentreAtTheSetRate)
{
    // An impulse every 50 ms; each echo's position gives the delay at that
    // moment, to compare with centre + sweep x sin (2 pi x 0.122 x rate x t),
    // the right side a quarter cycle ahead.
    struct Case { const char* name; int type, rate, depth; double centreMs, sweepMs; };
    const Case cases[] =
    {
        // name,                  type, rate, depth, centre, sweep
        { "Chorus 3",               2,  20,   19,    8.0,   3.125   },
        { "Chorus 1, depth 0",      0,  20,    0,    8.0,   0.15625 },
        { "Chorus 2, depth 5",      1,  20,    5,    8.0,   0.9375  },
        { "Flanger, depth 5",       5,  20,    5,    1.5,   0.9375  },
        { "FB Chorus, depth 127",   4,   5,  127,   20.5,  20.0     },
        { "rate 0: fixed delay",    2,   0,   19,    8.0,   3.125   },
    };

    constexpr int spacing = 50 * ms;
    constexpr int impulses = 40;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto unit = preparedUnit (chorusOnly (c.type, c.rate, c.depth));
        Signals s (spacing * impulses);

        for (int n = 0; n < impulses; ++n)
            s.bus[chorusLeft][(size_t) (n * spacing)] = s.bus[chorusRight][(size_t) (n * spacing)] = 1.0f;

        render (*unit, s);

        const auto lfoHz = 0.122 * c.rate;
        double lowest = 1.0e9, highest = 0.0, worst = 0.0;

        for (int n = 0; n < impulses; ++n)
        {
            for (const auto* side : { &s.left, &s.right })
            {
                const auto echo = locate (*side, n * spacing, (n + 1) * spacing);
                ASSERT_NEAR (echo.sum, 1.0, 0.2);    // a moving delay squeezes or stretches the echo

                const auto t = echo.position / rate;
                const auto quarter = side == &s.right ? 0.25 : 0.0;
                const auto expectedMs = c.centreMs + c.sweepMs * std::sin (2.0 * std::numbers::pi * (lfoHz * t + quarter));
                const auto delayMs = (echo.position - n * spacing) / ms;

                worst = std::max (worst, std::abs (delayMs - expectedMs));
                lowest = std::min (lowest, delayMs);
                highest = std::max (highest, delayMs);
            }
        }

        EXPECT_LT (worst, 0.01);    // under half a sample
        EXPECT_GE (lowest, 0.5);
        EXPECT_LE (highest, 40.5);

        if (c.rate > 0)
            EXPECT_NEAR (highest - lowest, 2.0 * c.sweepMs, 0.02 + 0.02 * c.sweepMs);
    }
}

TEST (EffectUnitChorus, FeedbackRepeatsTheEchoAtTheDelay)
{
    // Rate 0 holds the left delay at the 8 ms centre: echoes every 384 samples,
    // each the feedback factor times the one before.
    struct Case { int feedback; double factor; };
    const Case cases[] = { { 0, 0.0 }, { 64, 0.48832 }, { 127, 0.96901 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.feedback);
        const auto unit = preparedUnit (chorusOnly (2, 0, 19, c.feedback));
        Signals s (5 * 8 * ms);
        s.bus[chorusLeft][0] = 1.0f;
        render (*unit, s);

        const auto first  = locate (s.left, 8 * ms - 4, 8 * ms + 4);
        const auto second = locate (s.left, 16 * ms - 4, 16 * ms + 4);
        const auto third  = locate (s.left, 24 * ms - 4, 24 * ms + 4);

        EXPECT_NEAR (first.position, 8 * ms, 1.0e-6);
        EXPECT_NEAR (first.sum, 1.0, 1.0e-6);
        EXPECT_NEAR (second.sum, c.factor, 1.0e-5);
        EXPECT_NEAR (third.sum, c.factor * c.factor, 1.0e-5);

        // Nothing between the echoes: the line only returns what went in.
        EXPECT_EQ (peak (s.left.data(), 8 * ms - 4), 0.0f);
    }
}

TEST (EffectUnitChorus, SendToReverbFeedsTheReverb)
{
    // Without feedback the chorus is over 12 ms after an impulse; anything
    // later comes from the reverb, fed only by the chorus's send.
    auto tail = [] (int send, bool reverbOn)
    {
        auto settings = chorusOnly (2, 3, 19);
        settings.reverbOn = reverbOn;
        settings.chorusToReverb = send;
        const auto unit = preparedUnit (settings);
        Signals s (second / 2);
        s.bus[chorusLeft][0] = 1.0f;
        render (*unit, s);
        return std::sqrt (energy (s.left, 12 * ms, s.length()));
    };

    EXPECT_EQ (tail (0, true), 0.0f);
    EXPECT_EQ (tail (127, false), 0.0f);
    EXPECT_GT (tail (127, true), 0.01f);
    EXPECT_NEAR (tail (64, true) / tail (127, true), 64.0 / 127.0, 1.0e-4);
}

//==============================================================================
TEST (EffectUnit, EachEffectRunsOnlyWhileSwitchedOn)
{
    struct Case { bool reverbOn, chorusOn; int fed; bool heard; };
    const Case cases[] =
    {
        // reverb, chorus, input,       wet signal
        { false,   true,   reverbLeft,  false },
        { false,   true,   chorusLeft,  true  },
        { true,    false,  reverbLeft,  true  },
        { true,    false,  chorusLeft,  false },   // even with a send to reverb
        { false,   false,  reverbLeft,  false },
        { false,   false,  chorusLeft,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.reverbOn << c.chorusOn << c.fed);
        EffectSettings settings;
        settings.reverbOn = c.reverbOn;
        settings.chorusOn = c.chorusOn;
        settings.chorusToReverb = 127;
        const auto unit = preparedUnit (settings);

        Signals s (second / 4);
        for (int i = 0; i < s.length(); i += 100)
            s.bus[(size_t) c.fed][(size_t) i] = 0.5f;

        render (*unit, s);
        const auto level = peak (s.left.data(), s.length()) + peak (s.right.data(), s.length());
        EXPECT_EQ (level > 0.0f, c.heard);
    }
}

TEST (EffectUnit, SwitchingAnEffectOffAndOnClearsWhatItHeld)
{
    struct Case { const char* name; EffectSettings settings; int fed; bool EffectSettings::* on; };
    const Case cases[] =
    {
        { "reverb", reverbOnly (4, 100),       reverbLeft, &EffectSettings::reverbOn },
        { "chorus", chorusOnly (4, 3, 19, 127), chorusLeft, &EffectSettings::chorusOn },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto kept = preparedUnit (c.settings);
        const auto cycled = preparedUnit (c.settings);
        Signals a (second), b (second);
        a.bus[(size_t) c.fed][0] = b.bus[(size_t) c.fed][0] = 1.0f;

        render (*kept, a);

        auto off = c.settings;
        off.*c.on = false;
        render (*cycled, b, 0, 10000);
        cycled->update (off);
        render (*cycled, b, 10000, 20000);
        cycled->update (c.settings);
        render (*cycled, b, 20000, b.length());

        ASSERT_GT (peak (a.left.data() + 20000, 10000), 0.0f);   // the tail would still ring
        EXPECT_EQ (peak (b.left.data() + 10000, b.length() - 10000), 0.0f);
    }
}

TEST (EffectUnit, SettingChangesMidStreamAreSmoothExceptWhereTheDelayJumps)
{
    // A steady tone into both effects; halfway, one setting changes. Against
    // an unchanged unit the output must not jump at the change where the
    // setting moves nothing at once; a changed depth or type moves the chorus
    // delay, and with it the tone, at once.
    struct Case { const char* name; void (*change) (EffectSettings&); bool jumps; };
    const Case cases[] =
    {
        { "same settings again",    [] (EffectSettings&) {},                        false },
        { "reverb time",            [] (EffectSettings& e) { e.reverbTime = 110; },   false },
        { "chorus rate",            [] (EffectSettings& e) { e.chorusRate = 40; },    false },
        { "chorus feedback",        [] (EffectSettings& e) { e.chorusFeedback = 90; },false },
        { "chorus depth",           [] (EffectSettings& e) { e.chorusDepth = 60; },   true  },
        { "chorus type to Flanger", [] (EffectSettings& e) { e.chorusType = 5; },     true  },
    };

    constexpr int length = 24000, change = 12000;
    EffectSettings settings;
    settings.chorusToReverb = 40;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto reference = preparedUnit (settings);
        const auto changed = preparedUnit (settings);
        Signals a (length), b (length);

        for (int i = 0; i < length; ++i)
            for (auto* s : { &a, &b })
                for (auto& channel : s->bus)
                    channel[(size_t) i] = 0.5f * (float) std::sin (2.0 * std::numbers::pi * 440.0 * i / rate);

        render (*reference, a);
        render (*changed, b, 0, change);
        auto next = settings;
        c.change (next);
        changed->update (next);
        render (*changed, b, change, length);

        const auto level = peak (a.left.data() + change, 1000);
        float atChange = 0.0f;

        for (int i = change; i < change + 4; ++i)
            atChange = std::max (atChange, std::abs (a.left[(size_t) i] - b.left[(size_t) i]));

        if (c.jumps)
            EXPECT_GT (atChange, 0.05f * level);
        else
            EXPECT_LT (atChange, 0.002f * level);
    }
}

TEST (EffectUnit, ChorusSettingsLeaveTheReverbAlone)
{
    // Only reverb input, so the output is the reverb alone: changing every
    // chorus setting while it rings must not reset or retune it.
    const auto reference = preparedUnit (EffectSettings {});
    const auto changed = preparedUnit (EffectSettings {});
    Signals a (second), b (second);
    a.bus[reverbLeft][0] = b.bus[reverbLeft][0] = 1.0f;

    render (*reference, a);
    render (*changed, b, 0, 5000);

    auto next = EffectSettings {};
    next.chorusType = 5;
    next.chorusRate = 100;
    next.chorusDepth = 100;
    next.chorusFeedback = 100;
    next.chorusOn = false;
    changed->update (next);
    render (*changed, b, 5000, 10000);
    next.chorusOn = true;
    changed->update (next);
    render (*changed, b, 10000, b.length());

    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

TEST (EffectUnit, ReverbTypeChangeKeepsTheTail)
{
    // A new type moves the pre-delay read position but clears nothing.
    const auto unit = preparedUnit (reverbOnly (4, 64));
    const auto reference = preparedUnit (reverbOnly (4, 64));
    Signals a (second), b (second);
    a.bus[reverbLeft][0] = b.bus[reverbLeft][0] = 1.0f;

    render (*reference, a);
    render (*unit, b, 0, 12000);
    unit->update (reverbOnly (8, 64));
    EXPECT_EQ (unit->preDelaySamples, 48);
    render (*unit, b, 12000, b.length());

    const auto after = rms (b.left.data() + 12000, 4800);
    EXPECT_GT (after, 0.5 * rms (a.left.data() + 12000, 4800));
}

//==============================================================================
TEST (EffectUnit, UnitsAndPassSizesDoNotAffectTheSound)
{
    // Two units fed different signals, interleaved pass by pass in odd pass
    // sizes (one longer than the unit's own chunk), sound exactly as each
    // does alone in 512-frame passes; the fastest LFO completes several
    // cycles inside cut passes.
    EffectSettings settings;
    settings.chorusRate = 127;
    settings.chorusFeedback = 100;
    settings.chorusToReverb = 60;
    constexpr int length = 20000;

    auto fill = [] (Signals& s, int period)
    {
        for (int i = 0; i < s.length(); i += period)
            for (auto& channel : s.bus)
                channel[(size_t) i] = 0.25f;
    };

    Signals aloneA (length), aloneB (length), togetherA (length), togetherB (length);
    fill (aloneA, 700);
    fill (togetherA, 700);
    fill (aloneB, 1300);
    fill (togetherB, 1300);

    render (*preparedUnit (settings), aloneA);
    render (*preparedUnit (settings), aloneB);

    const auto a = preparedUnit (settings);
    const auto b = preparedUnit (settings);
    const int passes[] = { 1, 37, 512, 2000, 301 };

    for (int pos = 0, n = 0; pos < length; ++n)
    {
        const auto h = std::min (passes[n % 5], length - pos);
        render (*a, togetherA, pos, pos + h, h);
        render (*b, togetherB, pos, pos + h, h);
        pos += h;
    }

    EXPECT_EQ (togetherA.left, aloneA.left);
    EXPECT_EQ (togetherA.right, aloneA.right);
    EXPECT_EQ (togetherB.left, aloneB.left);
    EXPECT_EQ (togetherB.right, aloneB.right);
}

TEST (EffectUnit, TailEndsWithoutDenormals)
{
    // Within the engine's 12-second tail, even a chorus at full feedback
    // falls to zeros, and the reverb's residue, which would circle below
    // -108 dB for ever, is cleared: never a denormal on the way.
    EffectSettings settings;
    settings.chorusFeedback = 127;
    settings.chorusToReverb = 127;
    const auto unit = preparedUnit (settings);
    Signals s (11 * second);

    for (auto& channel : s.bus)
        channel[0] = 1.0f;

    render (*unit, s);

    for (const auto& line : unit->chorusLines)
        EXPECT_TRUE (std::all_of (line.begin(), line.end(), [] (float v) { return v == 0.0f; }));

    EXPECT_TRUE (unit->reverbAtRest);

    const auto lastSecond = s.length() - second;

    for (const auto* side : { &s.left, &s.right })
    {
        EXPECT_LT (peak (side->data() + lastSecond, second), 1.0e-6f);
        EXPECT_TRUE (std::none_of (side->begin(), side->end(), [] (float v) { return std::fpclassify (v) == FP_SUBNORMAL; }));
    }
}

//==============================================================================
namespace
{
    /** The unit in its plain form, sample by sample with a modulo per read,
        juce::Reverb itself, and every effect run in every pass, silent or
        not: what EffectUnit's shortcuts must sound like. It takes the
        settings and the reverb's parameters from the unit it shadows. */
    struct PlainUnit
    {
        EffectSettings settings;
        double rate = 48000.0;
        juce::Reverb reverb;
        std::vector<float> preDelay;
        std::array<std::vector<float>, 2> lines;
        int preDelayWrite = 0, chorusWrite = 0;
        double lfoPhase = 0.0, lfoSin = 0.0, lfoCos = 1.0;

        void resync()
        {
            lfoSin = std::sin (2.0 * std::numbers::pi * lfoPhase);
            lfoCos = std::cos (2.0 * std::numbers::pi * lfoPhase);
        }

        void prepare (const EffectUnit& unit)
        {
            rate = unit.sampleRate;
            preDelay.assign (unit.preDelay.size(), 0.0f);
            lines[0].assign (unit.chorusLines[0].size(), 0.0f);
            lines[1].assign (unit.chorusLines[1].size(), 0.0f);
            reverb.setParameters (unit.reverb.getParameters());
            reverb.setSampleRate (rate);
            reverb.reset();
            lfoPhase = unit.lfoPhase;
            resync();
        }

        void update (const EffectSettings& next)
        {
            if (next.reverbOn && ! settings.reverbOn)
            {
                reverb.reset();
                std::fill (preDelay.begin(), preDelay.end(), 0.0f);
            }

            if (next.chorusOn && ! settings.chorusOn)
                for (auto& line : lines)
                    std::fill (line.begin(), line.end(), 0.0f);

            settings = next;
        }

        void process (const EffectUnit& unit, const float* const* bus, float* left, float* right, int n)
        {
            reverb.setParameters (unit.reverb.getParameters());     // no change unless the unit's changed
            std::vector<float> sendLeft (bus[0], bus[0] + n), sendRight (bus[1], bus[1] + n);

            if (settings.chorusOn)
            {
                const auto sweep = (settings.chorusDepth + 1) / 3.2 * 0.5;
                const auto centre = std::min (std::max (sweep + 0.5, settings.chorusType == 5 ? 1.5 : 8.0), 49.0);
                const auto step = settings.chorusRate * 0.122 / rate;
                const auto fb = (float) settings.chorusFeedback * 0.00763f;
                const auto send = (float) settings.chorusToReverb * 0.00787f;
                const auto len = (int) lines[0].size();
                const auto turnCos = std::cos (2.0 * std::numbers::pi * step);
                const auto turnSin = std::sin (2.0 * std::numbers::pi * step);

                auto tap = [&] (const std::vector<float>& line, double lfo)
                {
                    auto d = chorusWrite - juce::jlimit (1.0, len - 2.0, (lfo * sweep + centre) * (rate / 1000.0));
                    if (d < 0.0)
                        d += len;
                    const auto i = (int) d % len;
                    const auto f = (float) (d - std::floor (d));
                    return line[(size_t) i] + f * (line[(size_t) ((i + 1) % len)] - line[(size_t) i]);
                };

                auto feed = [] (float y, float g, float in) { const auto v = y * g + in; return std::abs (v) < 1.0e-9f ? 0.0f : v; };

                for (int k = 0; k < n; ++k)
                {
                    const auto yl = tap (lines[0], lfoSin), yr = tap (lines[1], lfoCos);
                    const auto nextSin = lfoSin * turnCos + lfoCos * turnSin;
                    lfoCos = lfoCos * turnCos - lfoSin * turnSin;
                    lfoSin = nextSin;
                    lines[0][(size_t) chorusWrite] = feed (yl, fb, bus[2][k]);
                    lines[1][(size_t) chorusWrite] = feed (yr, fb, bus[3][k]);
                    chorusWrite = (chorusWrite + 1) % len;

                    if ((lfoPhase += step) >= 1.0)
                    {
                        lfoPhase -= 1.0;
                        resync();
                    }

                    left[k] += yl;
                    right[k] += yr;
                    sendLeft[(size_t) k] += yl * send;
                    sendRight[(size_t) k] += yr * send;
                }
            }

            if (settings.reverbOn)
            {
                const auto len = (int) preDelay.size();

                for (int k = 0; k < n; ++k)
                {
                    preDelay[(size_t) preDelayWrite] = sendLeft[(size_t) k] + sendRight[(size_t) k];
                    sendLeft[(size_t) k] = preDelay[(size_t) ((preDelayWrite - unit.preDelaySamples + len) % len)];
                    sendRight[(size_t) k] = 0.0f;
                    preDelayWrite = (preDelayWrite + 1) % len;
                }

                reverb.processStereo (sendLeft.data(), sendRight.data(), n);

                for (int k = 0; k < n; ++k)
                {
                    left[k] += sendLeft[(size_t) k];
                    right[k] += sendRight[(size_t) k];
                }
            }
        }
    };
}

// The unit runs its chorus without a modulo, its reverb as CombReverb, and
// passes silence by where the effect holds only zeros; none of it may change
// a bit of the plain form's output. The one difference is the end of a reverb
// tail: where the unit clears the residue that juce::Reverb keeps, a plain
// unit cleared at the same moment must go on to the bit, and one left alone
// differs by no more than the residue, far below hearing.
TEST (EffectUnit, ShortcutsSoundAsThePlainForm)
{
    struct Case { const char* name; double rate; void (*adjust) (EffectSettings&); bool tailEnds; int preDelay = -1; };
    const Case cases[] =
    {
        { "defaults",                           rate,    [] (EffectSettings&) {},                                                                    true  },
        { "fastest LFO, feedback, send",        rate,    [] (EffectSettings& e) { e.chorusRate = 127; e.chorusFeedback = 127; e.chorusToReverb = 127; }, true  },
        { "flanger into a short plate",         rate,    [] (EffectSettings& e) { e.chorusType = 5; e.chorusDepth = 5; e.reverbType = 8; e.reverbTime = 10; }, true  },
        { "longest reverb: no end in the test", rate,    [] (EffectSettings& e) { e.reverbTime = 127; },                                                  false },
        { "chorus alone",                       rate,    [] (EffectSettings& e) { e.reverbOn = false; },                                              false },
        { "8 kHz: lines shorter than a pass",   8000.0,  [] (EffectSettings&) {},                                                                    true  },
        { "a pre-delay of nearly the line",     8000.0,  [] (EffectSettings&) {},                                                                    true,  398 },
    };

    const int passes[] = { 512, 1, 300, 2000, 64, 511 };
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EffectSettings settings;
        c.adjust (settings);

        // Sound, a long silence in which a setting changes, sound, silence.
        struct Stretch { int frames; bool sound; };
        const Stretch song[] = { { second / 2, true }, { 3 * second, false }, { 3 * second, false }, { second / 4, true }, { second, false } };

        auto unit = preparedUnit (settings, c.rate);
        PlainUnit cleared, untouched;

        if (c.preDelay >= 0)
            unit->preDelaySamples = c.preDelay;     // beyond any type's, until the type changes

        for (auto* plain : { &cleared, &untouched })
        {
            plain->prepare (*unit);
            plain->update (settings);
        }

        bool tailEnded = false;
        int firstDifference = -1, at = 0;
        float residue = 0.0f;

        for (size_t stretch = 0; stretch < std::size (song); ++stretch)
        {
            if (stretch == 2)
            {
                // Ramps and a new pre-delay while everything rests.
                settings.reverbType = settings.reverbType == 8 ? 0 : 8;
                settings.chorusRate = 40;
                unit->update (settings);
                cleared.update (settings);
                untouched.update (settings);
            }

            Signals s (song[stretch].frames), p (song[stretch].frames), q (song[stretch].frames);

            if (song[stretch].sound)
                for (int i = 0; i < s.length(); i += 1 + (int) (random() % 50))
                    for (size_t b = 0; b < 4; ++b)
                        s.bus[b][(size_t) i] = p.bus[b][(size_t) i] = q.bus[b][(size_t) i] = noise (random);

            for (int pos = 0, n = 0; pos < s.length(); ++n)
            {
                const auto h = std::min (passes[n % (int) std::size (passes)], s.length() - pos);
                const auto wasResting = unit->reverbAtRest;
                render (*unit, s, pos, pos + h, h);

                for (auto [plain, signals] : { std::pair { &cleared, &p }, std::pair { &untouched, &q } })
                {
                    const float* bus[4] = { signals->bus[0].data() + pos, signals->bus[1].data() + pos,
                                            signals->bus[2].data() + pos, signals->bus[3].data() + pos };
                    plain->process (*unit, bus, signals->left.data() + pos, signals->right.data() + pos, h);
                }

                if (unit->reverbAtRest && ! wasResting)
                {
                    tailEnded = true;
                    cleared.reverb.reset();
                }

                pos += h;
            }

            for (int i = 0; i < s.length() && firstDifference < 0; ++i)
                if (std::memcmp (&s.left[(size_t) i], &p.left[(size_t) i], sizeof (float)) != 0
                     || std::memcmp (&s.right[(size_t) i], &p.right[(size_t) i], sizeof (float)) != 0)
                    firstDifference = at + i;

            for (int i = 0; i < s.length(); ++i)
                residue = std::max ({ residue, std::abs (s.left[(size_t) i] - q.left[(size_t) i]),
                                               std::abs (s.right[(size_t) i] - q.right[(size_t) i]) });

            at += s.length();
        }

        EXPECT_EQ (firstDifference, -1);
        EXPECT_EQ (tailEnded, c.tailEnds);
        EXPECT_LT (residue, 2.0f * EffectUnit::tailFloor);     // -102 dB
    }
}
