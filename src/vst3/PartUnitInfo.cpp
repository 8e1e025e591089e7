/*
 * Extends JUCE's unit and program-list tables by appending one unit per part and the two GM2
 * program lists after JUCE's own rows. Each index-based call first forwards indices below JUCE's
 * current count to the inner IUnitInfo, then maps the rest onto parts or GM2 lists, so the
 * appended rows always follow whatever JUCE reports at that moment. GM2 program names come from
 * static name tables, and every name written to the host goes through copyName, which bounds and
 * terminates it.
 */
#include "vst3/PartUnitInfo.h"

#include "gm2/Gm2DrumSets.h"
#include "gm2/GmProgramNames.h"
#include "vst3/Vst3Ids.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

using namespace Steinberg;

namespace
{
    //==============================================================================
    /** The GM2 lists in the order they follow JUCE's lists. */
    struct Gm2List
    {
        Vst::ProgramListID id;
        const char* name;
    };

    // The array index is the offset past JUCE's lists, so entry 0 is the list right after JUCE's
    // last one.
    constexpr Gm2List gm2Lists[] =
    {
        // id                         name
        { Vst3Ids::gm2SoundsListId,   "GM2 Sounds"    },
        { Vst3Ids::gm2DrumSetsListId, "GM2 Drum Sets" },
    };

    constexpr int32 numGm2Lists = (int32) std::size (gm2Lists);
}

//==============================================================================
int32 PartUnitInfo::getUnitCount()
{
    // Units are numbered JUCE's first, then parts: if JUCE reports 3 units, index 3 is Part 1.
    return inner.getUnitCount() + Vst3Ids::numParts;
}

tresult PartUnitInfo::getUnitInfo (int32 unitIndex, Vst::UnitInfo& info)
{
    const auto juceUnits = inner.getUnitCount();

    if (unitIndex >= 0 && unitIndex < juceUnits)
        return inner.getUnitInfo (unitIndex, info);

    // With 3 JUCE units, unitIndex 5 gives part 2, named "Part 3"; a negative unitIndex gives a
    // negative part and is refused below.
    const auto part = unitIndex - juceUnits;

    if (part < 0 || part >= Vst3Ids::numParts)
    {
        // Cleared so a refused call leaves no stale fields from an earlier answer.
        info = {};
        return kResultFalse;
    }

    char name[16];
    std::snprintf (name, sizeof (name), "Part %d", part + 1);

    info = {};
    info.id = Vst3Ids::partUnitBase + part;
    info.parentUnitId = Vst::kRootUnitId;
    info.programListId = Vst3Ids::programListOfPart (part);
    copyName (info.name, name);
    return kResultTrue;
}

int32 PartUnitInfo::getProgramListCount()
{
    return inner.getProgramListCount() + numGm2Lists;
}

tresult PartUnitInfo::getProgramListInfo (int32 listIndex, Vst::ProgramListInfo& info)
{
    const auto juceLists = inner.getProgramListCount();

    // Indices below JUCE's count stay JUCE's, so its own list numbering does not shift.
    if (listIndex >= 0 && listIndex < juceLists)
        return inner.getProgramListInfo (listIndex, info);

    const auto gm2 = listIndex - juceLists;

    if (gm2 < 0 || gm2 >= numGm2Lists)
    {
        info = {};
        return kResultFalse;
    }

    info = {};
    info.id = gm2Lists[gm2].id;
    // Every GM2 list reports numGmPrograms programs, the same bound gm2ProgramName checks.
    info.programCount = numGmPrograms;
    copyName (info.name, gm2Lists[gm2].name);
    return kResultTrue;
}

tresult PartUnitInfo::getProgramName (Vst::ProgramListID listId, int32 programIndex, Vst::String128 name)
{
    if (listId == Vst3Ids::gm2SoundsListId || listId == Vst3Ids::gm2DrumSetsListId)
        return gm2ProgramName (listId, programIndex, name) ? kResultTrue : kResultFalse;

    // JUCE's answer is kept as it is, except an empty name that JUCE did return successfully for
    // the program-parameter list.
    const auto result = inner.getProgramName (listId, programIndex, name);

    // The processor's one program has no name of its own; hosts list it by
    // name, so it shows as the settings it stands for.
    if (result == kResultTrue && listId == Vst3Ids::programParamID && name[0] == 0)
        copyName (name, factoryProgramName);

    return result;
}

tresult PartUnitInfo::hasProgramPitchNames (Vst::ProgramListID, int32)
{
    return kResultFalse;
}

tresult PartUnitInfo::getProgramPitchName (Vst::ProgramListID, int32, int16, Vst::String128 name)
{
    // Emptied so a caller that reads the field anyway gets an empty string.
    copyName (name, "");
    return kResultFalse;
}

tresult PartUnitInfo::getUnitByBus (Vst::MediaType type, Vst::BusDirection dir,
                                    int32 busIndex, int32 channel, Vst::UnitID& unitId)
{
    // The buses are fixed: one event input of 16 channels and four stereo
    // outputs. A bus or channel that does not exist belongs to no unit.
    const bool isEventChannel = type == Vst::kEvent && dir == Vst::kInput && busIndex == 0
                                 && channel >= 0 && channel < Vst3Ids::numParts;
    // For example, busIndex 3 with channel 1 is a valid output channel (kResultOk, root unit),
    // while busIndex 4 is not.
    const bool isOutputChannel = type == Vst::kAudio && dir == Vst::kOutput
                                  && busIndex >= 0 && busIndex < numOutputBuses
                                  && channel >= 0 && channel < channelsPerOutputBus;

    // Only event channels map to a part unit, partUnitBase + channel; every other case, valid or
    // not, reports the root unit.
    unitId = isEventChannel ? Vst3Ids::partUnitBase + channel : Vst::kRootUnitId;
    return isEventChannel || isOutputChannel ? kResultOk : kResultFalse;
}

//==============================================================================
bool PartUnitInfo::gm2ProgramName (Vst::ProgramListID listId, int32 programIndex, Vst::String128 name)
{
    // One range check covers both lists, so an index outside 0..numGmPrograms - 1 falls through to
    // the empty name and false.
    const bool inRange = programIndex >= 0 && programIndex < numGmPrograms;

    if (inRange && listId == Vst3Ids::gm2SoundsListId)
    {
        copyName (name, gmProgramNames[(size_t) programIndex]);
        return true;
    }

    if (inRange && listId == Vst3Ids::gm2DrumSetsListId)
    {
        // Drum programs without a set of their own play the Standard Set.
        const auto* set = findGm2DrumSet (programIndex);
        copyName (name, set != nullptr ? set->name : "(Standard Set)");
        return true;
    }

    copyName (name, "");
    return false;
}

void PartUnitInfo::copyName (Vst::String128 name, const char* text)
{
    constexpr size_t maxLength = 127;
    // Capped at 127 so the terminator lands at index 127 at most, the last of String128's 128
    // characters.
    const auto length = std::min (std::strlen (text), maxLength);

    for (size_t i = 0; i < length; ++i)
        name[i] = (Vst::TChar) (unsigned char) text[i];

    name[length] = 0;
}
