/*
 * Range checks used by the fuzz targets. The requireWithinRanges overloads descend from a
 * SynthState into each part and from each part into its drum notes, testing each field through
 * require. requirePerformanceForm adds stricter rules for a state in performance form: scale
 * exactly 1.0, colour 0, no sound bank, and no mute or solo on any part. None of the functions
 * keeps state, so they can be called in any order on whatever a reader returned.
 */
#pragma once

#include "state/SynthState.h"
#include "gm2/Gm2ChorusTypes.h"
#include "gm2/Gm2ReverbTypes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

//==============================================================================
/** Checks shared by the fuzz targets: whatever a reader returns must lie
    within the ranges every reader of outside data enforces. A violation
    aborts, which the fuzzer reports with the input. */
namespace FuzzStateChecks
{
    // Prints the rule to stderr before aborting, so the failed check shows up next to the fuzzer's
    // crash report; because abort never returns, no check after the first failure runs.
    inline void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "state check failed: %s\n", what);
            std::abort();
        }
    }

    // Both bounds are inclusive: within (127, 0, 127) is true and within (128, 0, 127) is false.
    inline bool within (int value, int min, int max)    { return value >= min && value <= max; }

    inline void requireWithinRanges (const DrumNote& n)
    {
        require (within (n.level, 0, 127),    "drum note level 0..127");
        require (within (n.pan, 1, 127),      "drum note pan 1..127");
        require (within (n.coarse, 16, 112),  "drum note coarse 16..112");
        require (within (n.fine, 14, 114),    "drum note fine 14..114");
        require (within (n.reverb, 0, 127),   "drum note reverb 0..127");
        require (within (n.chorus, 0, 127),   "drum note chorus 0..127");
    }

    inline void requireWithinRanges (const PartState& p)
    {
        // These nine fields share one array and one message, so a failure here does not say which
        // field was out of range.
        const int sevenBit[] = { p.bankMsb, p.bankLsb, p.program, p.level, p.pan, p.reverb, p.chorus,
                                 p.modDepth, p.portamentoTime };

        for (auto v : sevenBit)
            require (within (v, 0, 127), "part value 0..127");

        for (int c = 0; c < PartState::numSoundControllers; ++c)
            require (within (p.soundControllers()[c], 0, 127), "sound controller 0..127");

        for (int b = 0; b < PartState::numEqBands; ++b)
            require (within (p.eqGains()[b], 52, 76), "equaliser gain 52..76");

        require (within (p.coarse, 16, 112),   "part coarse 16..112");
        require (within (p.fine, 14, 114),     "part fine 14..114");
        require (within (p.bendRange, 0, 24),  "bend range 0..24");

        for (const auto& n : p.drumNotes)
            requireWithinRanges (n);
    }

    inline void requireWithinRanges (const SynthState& s)
    {
        for (const auto& p : s.parts)
            requireWithinRanges (p);

        for (auto o : s.output)
            require (within (o, 0, 3), "output 0..3");

        const auto& fx = s.effects;
        // Effect types are checked by looking them up in the GM2 tables rather than against a
        // numeric range; a null result means the code is not in the table.
        require (findGm2ReverbType (fx.reverbType) != nullptr, "reverb type is a GM2 code");
        require (findGm2ChorusType (fx.chorusType) != nullptr, "chorus type is a GM2 code");

        const int fxValues[] = { fx.reverbTime, fx.chorusRate, fx.chorusDepth, fx.chorusFeedback, fx.chorusToReverb };

        for (auto v : fxValues)
            require (within (v, 0, 127), "effect value 0..127");

        require (within (s.system.masterVolume, 0, 127),   "master volume 0..127");
        require (within (s.system.masterTune, 4153, 4662), "master tune 4153..4662");
        require (within (s.system.keyShift, -24, 24),      "key shift -24..24");

        // A NaN scale fails here both through isnan and because every comparison with NaN is
        // false.
        require (! std::isnan (s.uiScale) && s.uiScale >= 0.5 && s.uiScale <= 3.0, "ui scale 0.5..3.0");
        require (within (s.displayColour, 0, 3), "display colour 0..3");
    }

    inline void requirePerformanceForm (const SynthState& s)
    {
        // The comparison is exact, so a scale of 1.0000001 fails.
        require (s.uiScale == 1.0, "performance scale 1.0");
        require (s.soundFont.isEmpty(), "performance without sound bank");
        require (s.displayColour == 0, "performance colour 0");

        for (int i = 0; i < SynthState::numParts; ++i)
            require (! s.mute[static_cast<size_t> (i)] && ! s.solo[static_cast<size_t> (i)], "performance without mute or solo");
    }
}
