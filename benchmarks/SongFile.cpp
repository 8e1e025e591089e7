/*
 * Writes a MIDI file from a SongRecipe, and reads a MIDI file back as sample-positioned events.
 * write puts tempo and the standard's reset on the first track, then gives each part that does not
 * rest its own track on channel index + 1. Each such track gets controller set-up during the
 * lead-in, then one pattern per bar chosen by the part's role and intensity level. Every random
 * choice comes from one SplitMix seeded by the recipe and drawn in a fixed order, so a recipe
 * always yields the same file. read merges the tracks, converts ticks to seconds, drops meta
 * events and rounds each timestamp to a sample.
 */
#include "SongFile.h"

#include "SplitMix.h"

#include <cmath>

namespace
{
    constexpr int ticksPerQuarter = 480;
    constexpr int ticksPerBar = 4 * ticksPerQuarter;
    // These 240 ticks hold the whole set-up; the first bar starts at tick 240.
    constexpr int leadIn = ticksPerQuarter / 2;     // the set-up plays before the first note
    constexpr int drumChannel = 10;

    struct Chord
    {
        // Root is a MIDI note, and third, fifth and seventh are semitones above it.
        int root;       // in octave 3
        int third;
        int fifth;
        int seventh;
    };

    // An eight-bar loop of seventh chords.
    constexpr Chord progression[] =
    {
        //  root 3rd 5th 7th
        {   48,  4,  7, 11 },   // C maj7
        {   45,  3,  7, 10 },   // A min7
        {   41,  4,  7, 11 },   // F maj7
        {   43,  4,  7, 10 },   // G 7
        {   40,  3,  7, 10 },   // E min7
        {   45,  3,  7, 10 },   // A min7
        {   38,  3,  7, 10 },   // D min7
        {   43,  4,  7, 10 },   // G 7
    };

    // Semitone offsets of the seven degrees, indexed by scaleNote.
    constexpr int majorScale[] = { 0, 2, 4, 5, 7, 9, 11 };

    /** Where a controller sweeps between. */
    struct SweepRange
    {
        int controller;
        int low;
        int high;
    };

    // writeSweep looks ranges up by controller number; a controller not listed here produces no
    // events.
    constexpr SweepRange sweepRanges[] =
    {
        //  cc   low  high
        {    1,    0, 100 },    // modulation
        {   10,   10, 117 },    // pan
        {   11,   40, 127 },    // expression
        {   74,   20, 110 },    // brightness
        {   91,   30, 110 },    // reverb send
    };

    // GM drum keys.
    enum { kick = 36, snare = 38, closedHat = 42, openHat = 46, crash = 49, ride = 51, maracas = 70 };
    constexpr int toms[] = { 50, 48, 47, 45, 43, 41 };    // high to low

    /** 1 sparse, 2 full, 3 dense (runs in 32nds, longer glissandi, busier
        drums): the song swells to its peak in the middle and falls back. */
    int levelOf (int bar, int bars)
    {
        // With 24 bars, bars 0 and 23 are level 1, bars 1 to 7 and bar 22 are level 2, and bars 8
        // to 21 are level 3.
        if (bar == 0 || bar == bars - 1)
            return 1;

        return (bar < bars / 3 || bar >= bars - 2) ? 2 : 3;
    }

    int scaleNote (int octave, int degree)
    {
        // Floor division that also works for negative degrees: degree -3 gives octaves -1 and
        // index 4, so octave 4 yields 12 * 4 + 7 = 55; degree 9 gives 12 * 6 + 4 = 76.
        const auto octaves = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
        return 12 * (octave + 1 + octaves) + majorScale[degree - 7 * octaves];
    }

    //==============================================================================
    /** The events of one channel, in ticks. */
    struct Track
    {
        juce::MidiMessageSequence sequence;
        int channel = 1;    // counting from 1, as JUCE does

        void note (int key, int velocity, int start, int length)
        {
            // Velocity is clamped to at least 1 because a note-on with velocity 0 would act as a
            // note-off.
            key = juce::jlimit (0, 127, key);
            sequence.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) juce::jlimit (1, 127, velocity)), start);
            sequence.addEvent (juce::MidiMessage::noteOff (channel, key), start + length);
        }

        void cc (int controller, int value, int at)
        {
            sequence.addEvent (juce::MidiMessage::controllerEvent (channel, controller, juce::jlimit (0, 127, value)), at);
        }

        void bend (int value, int at)
        {
            // The pitch wheel spans 0 to 16383, with 8192 as its centre.
            sequence.addEvent (juce::MidiMessage::pitchWheel (channel, juce::jlimit (0, 16383, value)), at);
        }
    };

    //==============================================================================
    void writeSetUp (Track& track, const SongRecipe::Part& part, SongRecipe::Standard standard, bool eq, SplitMix& random)
    {
        // A VST3 host hands controllers over as parameter changes, one queue
        // per controller, so the plug-in cannot tell their order within one
        // block: messages whose order matters (bank select before program,
        // NRPN number before data) are more than 512 frames apart at 44.1 kHz
        // and above.
        constexpr int apart = 16;   // ticks: 16.7 ms at 120 bpm
        // Bank select, volume, pan and both sends share tick 0; each later message is sent 16
        // ticks after the one before.
        int at = 0;

        // A drum channel takes its kit from the program alone, except in GM2,
        // which selects drum sets under bank MSB 120.
        if (track.channel != drumChannel || standard == SongRecipe::Standard::gm2)
        {
            track.cc (0, part.bankMsb, at);
            track.cc (32, part.bankLsb, at);
        }

        track.cc (7, 100, at);
        // Channel 1 gets pan 24 + 37 = 61, and channel 10 gets 24 + 370 % 80 = 74.
        track.cc (10, 24 + (track.channel * 37) % 80, at);
        track.cc (91, random.between (40, 90), at);
        track.cc (93, random.between (10, 70), at);
        track.sequence.addEvent (juce::MidiMessage::programChange (track.channel, part.program), at += apart);

        if (eq)
        {
            // The part equaliser on and tilted (private NRPNs), then RPN null.
            track.cc (99, 88, at += apart);

            // The braced list is evaluated left to right, so the random draws keep the same order
            // on every run. Each pair is an NRPN LSB followed by data entry.
            for (const auto& [parameter, value] : { std::pair { 32, 127 },
                                                    std::pair { 34, random.between (58, 70) },
                                                    std::pair { 39, random.between (58, 70) },
                                                    std::pair { 36, random.between (58, 70) } })
            {
                track.cc (98, parameter, at += apart);
                track.cc (6, value, at += apart);
            }

            // The NRPN number is set once before the loop, and each pair only changes the LSB.
            track.cc (101, 127, at += apart);
            track.cc (100, 127, at += apart);
        }

        // The drum channel gets no RPNs, and neither does any channel outside GM2.
        if (standard == SongRecipe::Standard::gm2 && track.channel != drumChannel)
        {
            // Bend range, fine tuning and modulation depth range by RPN, then
            // RPN null.
            for (const auto& [parameter, value] : { std::pair { 0, random.between (2, 12) },
                                                    std::pair { 1, random.between (60, 68) },
                                                    std::pair { 5, 1 } })
            {
                track.cc (101, 0, at += apart);
                track.cc (100, parameter, at += apart);
                track.cc (6, value, at += apart);
            }

            track.cc (101, 127, at += apart);
            track.cc (100, 127, at += apart);
        }

        // With only the equaliser, or only the GM2 RPNs, the last message lands at tick 192,
        // within the lead-in.
        jassert (at < leadIn);
    }

    void writeSweep (Track& track, int controller, int start, int end)
    {
        for (const auto& range : sweepRanges)
        {
            if (range.controller != controller)
                continue;

            // A triangle over two bars, a step every 32nd note.
            for (int t = start; t < end; t += ticksPerQuarter / 8)
            {
                // Phase is counted from the lead-in, so each sweep starts at low on the first bar.
                // Halfway up, at 960 ticks, controller 74 gets 20 + 90 * 960 / 1920 = 65.
                const auto phase = (t - leadIn) % (2 * ticksPerBar);
                const auto triangle = phase < ticksPerBar ? phase : 2 * ticksPerBar - phase;
                track.cc (controller, range.low + (range.high - range.low) * triangle / ticksPerBar, t);
            }
        }
    }

    void writeDrums (Track& track, int bar, int level, int t0, int velocity, SplitMix& random)
    {
        constexpr int sixteenth = ticksPerQuarter / 4;
        // Every hit lasts 60 ticks, and its velocity is jittered by up to 8 either way before note
        // clamps it.
        auto hit = [&] (int key, int at, int v) { track.note (key, v + random.between (-8, 8), at, sixteenth / 2); };

        hit (kick, t0, velocity);
        hit (kick, t0 + 2 * ticksPerQuarter, velocity);
        hit (snare, t0 + ticksPerQuarter, velocity);
        hit (snare, t0 + 3 * ticksPerQuarter, velocity);

        if (bar % 2 == 0)
            hit (crash, t0, velocity);

        for (int s = 0; s < 16; ++s)
        {
            const auto at = t0 + s * sixteenth;

            // Level 1 plays closed hats on even sixteenths only. Higher levels play them on every
            // sixteenth, with an open hat on the fifteenth.
            if (s == 14 && level >= 2)
                hit (openHat, at, velocity - 20);
            else if (level >= 2 || s % 2 == 0)
                hit (closedHat, at, velocity - 30);

            if (level == 3)
            {
                if (s % 4 == 0)
                    hit (ride, at, velocity - 25);

                if (s % 4 == 3)
                    hit (maracas, at, velocity - 40);

                // Random draws happen only at level 3, so the level changes how much of the shared
                // random stream each bar uses.
                if (random.chance (10))
                    hit (snare, at, 40);
            }
        }

        if (level == 3)
        {
            hit (kick, t0 + 3 * ticksPerQuarter / 2, velocity - 10);
            hit (kick, t0 + 15 * sixteenth, velocity - 10);
        }

        // A fill of falling toms closes every fourth bar.
        if (bar % 4 == 3 && level >= 2)
            for (int i = 0; i < 4; ++i)
                hit (toms[(size_t) (i * 5 / 3)], t0 + 3 * ticksPerQuarter + i * sixteenth, velocity);
    }

    /** `holdPhase` (0 or 1) staggers the held chords: half of them change on
        even bars, half on odd ones, so their releases do not all pile up at once. */
    void writeBar (Track& track, const SongRecipe::Part& part, int bar, int songBars, int holdPhase, SplitMix& random)
    {
        const auto t0 = leadIn + bar * ticksPerBar;
        const auto level = levelOf (bar, songBars);
        // The progression repeats every eight bars, whatever the song length.
        const auto& chord = progression[(size_t) bar % std::size (progression)];
        // Parts with an octave above 3 shift the chord up by 12 semitones per octave, and lower
        // octaves shift it down.
        const auto base = chord.root + 12 * (part.octave - 3);
        const int tones[] = { 0, chord.third, chord.fifth, chord.seventh };
        // Each call draws a new velocity within 10 of the part's own.
        auto velocity = [&] { return part.velocity + random.between (-10, 10); };

        switch (part.role)
        {
            case SongRecipe::Role::pad:
                // Struck again every bar: the release of one chord overlaps the next.
                for (const auto tone : { 0, chord.third, chord.seventh })
                    track.note (base + tone, velocity(), t0, ticksPerBar - 30);
                break;

            case SongRecipe::Role::hold:
                // A late phase starts with a chord of one bar; the last bar
                // holds for one bar too.
                if (bar % 2 == holdPhase || bar == 0)
                {
                    // With holdPhase 1, bar 0 plays a one-bar chord and bars 1, 3, 5 and so on
                    // each hold for two bars; a chord starting on the last bar holds for one.
                    const auto bars = bar % 2 == holdPhase && bar + 1 < songBars ? 2 : 1;

                    for (const auto tone : { 0, chord.third, chord.seventh })
                        track.note (base + tone, velocity(), t0, bars * ticksPerBar - 30);
                }
                break;

            case SongRecipe::Role::run:
                if (level >= 2)
                {
                    // The step is 60 ticks at level 3 and 120 otherwise; each note lasts one and a
                    // half steps, so neighbouring notes overlap.
                    const auto step = level == 3 ? ticksPerQuarter / 8 : ticksPerQuarter / 4;
                    auto degree = random.between (0, 6);
                    auto direction = random.chance (50) ? 1 : -1;

                    for (int t = t0; t < t0 + ticksPerBar; t += step)
                    {
                        track.note (scaleNote (part.octave, degree), velocity(), t, step * 3 / 2);

                        // A turn keeps the degree between -3 and 14; besides that, random.chance
                        // (15) can turn the run at any step.
                        if (random.chance (15) || degree + direction < -3 || degree + direction > 14)
                            direction = -direction;

                        degree += direction;
                    }
                }
                break;

            case SongRecipe::Role::bass:
                for (int i = 0; i < 8; ++i)
                {
                    const int pattern[] = { 0, 12, chord.fifth, 12 };
                    // The pattern plays root, octave, fifth and octave on eighth notes, each note
                    // 200 ticks long.
                    track.note (base + pattern[i % 4], velocity(), t0 + i * ticksPerQuarter / 2, 200);
                }
                break;

            case SongRecipe::Role::stab:
                if (level >= 2)
                {
                    for (const auto at : { t0 + ticksPerQuarter, t0 + 3 * ticksPerQuarter })
                        for (const auto tone : tones)
                            track.note (base + tone, velocity(), at, 160);
                }
                break;

            case SongRecipe::Role::arpeggio:
                if (level >= 2)
                    for (int i = 0; i < 16; ++i)
                        track.note (base + tones[i % 4] + 12 * ((i / 4) % 2), velocity(),
                                    t0 + i * ticksPerQuarter / 4, ticksPerQuarter / 4);
                break;

            case SongRecipe::Role::glissando:
                if (level >= 2)
                    for (int i = 0; i < (level == 3 ? 10 : 8); ++i)
                        track.note (scaleNote (part.octave, i), velocity(), t0 + i * ticksPerQuarter / 16, ticksPerQuarter);
                break;

            case SongRecipe::Role::lead:
                if (level >= 2)
                {
                    auto degree = random.between (0, 7);

                    for (int t = t0; t < t0 + ticksPerBar; t += ticksPerQuarter / 4)
                    {
                        track.note (scaleNote (part.octave, degree), velocity(), t, 100);
                        // A random walk of up to three degrees per sixteenth, kept between -2 and
                        // 12.
                        degree = juce::jlimit (-2, 12, degree + random.between (-3, 3));
                    }

                    // The bender swings a little each beat.
                    for (int t = t0; t < t0 + ticksPerBar; t += ticksPerQuarter / 16)
                    {
                        const auto phase = (t - t0) % ticksPerQuarter;
                        const auto triangle = phase < ticksPerQuarter / 2 ? phase : ticksPerQuarter - phase;
                        // The triangle runs from 0 to 240, so the bend swings 720 either side of
                        // centre every 30 ticks.
                        track.bend (8192 + (triangle - ticksPerQuarter / 4) * 6, t);
                    }

                    // The bend returns to centre just before the next bar, so the next bar's notes
                    // start unbent.
                    track.bend (8192, t0 + ticksPerBar - 1);
                }
                break;

            case SongRecipe::Role::drums:
                writeDrums (track, bar, level, t0, part.velocity, random);
                break;

            case SongRecipe::Role::beat:
                // Kick on beats one and three, snare on two and four, and a closed hat on every
                // eighth note.
                for (int e = 0; e < 8; ++e)
                {
                    const auto at = t0 + e * ticksPerQuarter / 2;
                    const auto v = part.velocity + random.between (-8, 8);

                    if (e % 4 == 0)
                        track.note (kick, v, at, ticksPerQuarter / 8);
                    else if (e % 4 == 2)
                        track.note (snare, v, at, ticksPerQuarter / 8);

                    track.note (closedHat, v - 30, at, ticksPerQuarter / 8);
                }
                break;

            case SongRecipe::Role::rest:
                break;
        }

        // A sweep is the controller number to sweep, and 0 or less means none; it runs after the
        // role's notes on every bar.
        if (part.sweep > 0)
            writeSweep (track, part.sweep, t0, t0 + ticksPerBar);
    }
}

//==============================================================================
bool SongFile::write (const SongRecipe& recipe, const juce::File& file)
{
    // One generator serves every track in channel order, so adding or removing a part changes the
    // draws of all later parts.
    SplitMix random { recipe.seed };
    // The song ends half a quarter after the last bar: with 24 bars, 240 + 46080 + 240 = 46560
    // ticks.
    const auto end = leadIn + recipe.bars * ticksPerBar + ticksPerQuarter / 2;

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);

    juce::MidiMessageSequence tempo;
    // 500000 microseconds per quarter note sets 120 bpm.
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);

    // GS reset, GM or GM2 System On, before any channel's set-up.
    const juce::uint8 gsReset[] = { 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7f, 0x00, 0x41 };
    const juce::uint8 gmOn[]    = { 0x7e, 0x7f, 0x09, 0x01 };
    const juce::uint8 gm2On[]   = { 0x7e, 0x7f, 0x09, 0x03 };

    // createSysExMessage adds the F0 and F7 around each payload.
    switch (recipe.standard)
    {
        case SongRecipe::Standard::gs:  tempo.addEvent (juce::MidiMessage::createSysExMessage (gsReset, (int) sizeof (gsReset)), 0); break;
        case SongRecipe::Standard::gm:  tempo.addEvent (juce::MidiMessage::createSysExMessage (gmOn, (int) sizeof (gmOn)), 0);       break;
        case SongRecipe::Standard::gm2: tempo.addEvent (juce::MidiMessage::createSysExMessage (gm2On, (int) sizeof (gm2On)), 0);     break;
    }

    tempo.addEvent (juce::MidiMessage::endOfTrack(), end);
    midi.addTrack (tempo);

    int holds = 0;

    for (int c = 0; c < (int) recipe.parts.size(); ++c)
    {
        const auto& part = recipe.parts[(size_t) c];

        if (part.role == SongRecipe::Role::rest)
            continue;

        // Hold parts alternate phases in channel order: the first gets phase 0, the second phase
        // 1, and so on.
        const auto holdPhase = part.role == SongRecipe::Role::hold ? holds++ % 2 : 0;
        Track track;
        // Part index 9 lands on channel 10, which writeSetUp treats as the drum channel.
        track.channel = c + 1;

        writeSetUp (track, part, recipe.standard, recipe.eq, random);

        for (int bar = 0; bar < recipe.bars; ++bar)
            writeBar (track, part, bar, recipe.bars, holdPhase, random);

        track.sequence.addEvent (juce::MidiMessage::endOfTrack(), end);
        // Events are added out of time order, with note-offs and sweeps behind later notes, so the
        // track is sorted before it is added.
        track.sequence.sort();
        midi.addTrack (track.sequence);
    }

    // FileOutputStream writes after any content already in an existing file, so the old file is
    // deleted first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && midi.writeTo (stream);
}

EventList SongFile::read (const juce::File& file, double sampleRate, double tailSeconds)
{
    EventList list;
    list.sampleRate = sampleRate;

    juce::FileInputStream stream (file);
    juce::MidiFile midi;

    // On failure the list comes back with its sample rate set and no events.
    if (! stream.openedOk() || ! midi.readFrom (stream, true))
        return list;

    // As the render host does: merged tracks, stable order at equal times.
    midi.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence merged;

    for (int track = 0; track < midi.getNumTracks(); ++track)
        merged.addSequence (*midi.getTrack (track), 0.0);

    merged.sort();

    for (const auto* holder : merged)
    {
        const auto& message = holder->message;

        // Tempo and end-of-track events are dropped, but getEndTime below still counts them.
        if (message.isMetaEvent())
            continue;

        SongEvent event;
        // At 44.1 kHz, 0.5 s rounds to sample 22050, and any negative result is raised to 0.
        event.position = juce::jmax ((int64_t) 0, (int64_t) std::llround (message.getTimeStamp() * sampleRate));
        event.bytes.assign (message.getRawData(), message.getRawData() + message.getRawDataSize());
        list.events.push_back (std::move (event));
    }

    // For a 24-bar song the end-of-track at tick 46560 is 48.5 s, or 2138850 samples at 44.1 kHz,
    // before the tail is added.
    list.totalSamples = (int64_t) std::llround (juce::jmax (0.0, merged.getEndTime()) * sampleRate)
                      + (int64_t) std::llround (tailSeconds * sampleRate);
    return list;
}
