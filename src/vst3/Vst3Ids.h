#pragma once

#include "vst3/Vst3Sdk.h"

//==============================================================================
/** Identifiers the VST3 layer adds to JUCE's: one unit, one program list and
    one program-change parameter per part. Each is a 32-bit value whose bytes,
    most significant first, spell a short tag, so that they stand out in a
    host's logs and cannot meet JUCE's own ids ('prst', 'byps', 'mdm' + n). */
namespace Vst3Ids
{
    inline constexpr int numParts = 16;

    //                                                                  value        tag
    inline constexpr Steinberg::Vst::UnitID        partUnitBase           = 0x63680000;  // 'ch' 0 0: unit of part n = base + n - 1
    inline constexpr Steinberg::Vst::ProgramListID gm2SoundsListId        = 0x676D6D00;  // 'gmm' 0: 128 GM2 sounds
    inline constexpr Steinberg::Vst::ProgramListID gm2DrumSetsListId      = 0x676D6400;  // 'gmd' 0: 128 GM2 drum programs
    inline constexpr Steinberg::Vst::ProgramListID programParamID         = 0x70727374;  // 'prst': JUCE's "Factory Presets"
    inline constexpr Steinberg::Vst::ParamID       programChangeParamBase = 0x70726700;  // 'prg' 0: "Program n" = base + n - 1

    /** The part whose program a parameter sets (0..15), or -1. */
    constexpr int partOfProgramParam (Steinberg::Vst::ParamID id) noexcept
    {
        return id >= programChangeParamBase && id < programChangeParamBase + numParts
                 ? (int) (id - programChangeParamBase) : -1;
    }

    /** JUCE's MIDI-controller parameters, which its controller's IMidiMapping
        hands to hosts: for each of the 16 channels the 128 controllers, then
        channel pressure (Vst::kAfterTouch) and pitch bend (Vst::kPitchBend),
        from 'mdm' 0 on. */
    inline constexpr Steinberg::Vst::ParamID midiControllerParamBase = 0x6D636D00;  // 'mdm' 0
    inline constexpr int controllersPerChannel = Steinberg::Vst::kCountCtrlNumber;   // 130

    /** The channel (0..15) and controller number (0..129) a MIDI-controller
        parameter stands for; false for any other parameter. */
    constexpr bool midiControllerOfParam (Steinberg::Vst::ParamID id, int& channel, int& controller) noexcept
    {
        if (id < midiControllerParamBase || id - midiControllerParamBase >= (Steinberg::Vst::ParamID) (numParts * controllersPerChannel))
            return false;

        const auto index = (int) (id - midiControllerParamBase);
        channel = index / controllersPerChannel;
        controller = index % controllersPerChannel;
        return true;
    }

    /** The drum part: its unit lists drum sets instead of sounds. */
    inline constexpr int drumPart = 9;

    constexpr Steinberg::Vst::ProgramListID programListOfPart (int part) noexcept
    {
        return part == drumPart ? gm2DrumSetsListId : gm2SoundsListId;
    }

    /** JUCE's shared unit-information object, which its component hands to
        the controller when the two are connected: 0x0101ABAB, 0xABCDEF01,
        then the maker code 'Tlvk' and the plug-in code 'Orv1'. */
    inline const Steinberg::TUID juceAudioProcessorIid = INLINE_UID (0x0101ABAB, 0xABCDEF01, 0x546C766B, 0x4F727631);

    /** The class ids of JUCE's component and controller, which JUCE also
        uses as private interface ids: each asks the object it is connected
        to for the other under them. */
    inline const Steinberg::TUID componentClassId  = INLINE_UID (0xABCDEF01, 0x9182FAEB, 0x546C766B, 0x4F727631);
    inline const Steinberg::TUID controllerClassId = INLINE_UID (0xABCDEF01, 0x1234ABCD, 0x546C766B, 0x4F727631);
}
