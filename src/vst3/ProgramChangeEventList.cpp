/*
 * Collects a block's program-parameter points into a fixed array and serves them as legacy MIDI-CC
 * program changes ahead of the host's events. collect() must run before the IEventList calls of
 * each block: it resets the count and stores the host list, and getEvent maps indices past the
 * collected changes onto the host's list.
 */
#include "vst3/ProgramChangeEventList.h"

#include "vst3/Vst3Ids.h"

#include <cmath>

using namespace Steinberg;

//==============================================================================
bool ProgramChangeEventList::collect (Vst::IParameterChanges* parameterChanges,
                                      Vst::IEventList* hostEvents) noexcept
{
    // Reset first, so a block without program points never replays the previous block's changes.
    numChanges = 0;
    // Stored before the null check, so the host's events are still forwarded when there are no
    // parameter changes.
    host = hostEvents;

    if (parameterChanges == nullptr)
        return false;

    const auto numQueues = parameterChanges->getParameterCount();

    for (int32 q = 0; q < numQueues; ++q)
    {
        auto* queue = parameterChanges->getParameterData (q);

        if (queue == nullptr)
            continue;

        // A negative part means the queue is not a program parameter and is skipped.
        const auto part = Vst3Ids::partOfProgramParam (queue->getParameterId());

        if (part < 0)
            continue;

        const auto numPoints = queue->getPointCount();

        // Points past capacity are dropped in queue order, so later queues lose theirs first.
        for (int32 p = 0; p < numPoints && numChanges < capacity; ++p)
        {
            int32 offset = 0;
            Vst::ParamValue value = 0.0;

            // A point the queue fails to return is skipped without using a slot; its offset is
            // taken as given.
            if (queue->getPoint (p, offset, value) == kResultTrue)
                changes[(size_t) numChanges++] = { offset, (int8) part, (int8) programFor (value) };
        }
    }

    return numChanges > 0;
}

int ProgramChangeEventList::programFor (double normalisedValue) noexcept
{
    // Written as a negated comparison so NaN, zero and negatives all give program 0.
    if (! (normalisedValue > 0.0))      // NaN too
        return 0;

    if (normalisedValue >= 1.0)
        return 127;

    // For example, 0.5 gives 63.5, a tie on odd 63, so the result is 64; 0.1 gives 12.7, so 13.
    const auto scaled = normalisedValue * 127.0;
    auto rounded = std::floor (scaled);
    const auto fraction = scaled - rounded;

    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (rounded, 2.0) != 0.0))
        rounded += 1.0;

    return (int) rounded;
}

//==============================================================================
int32 PLUGIN_API ProgramChangeEventList::getEventCount()
{
    return numChanges + (host != nullptr ? host->getEventCount() : 0);
}

tresult PLUGIN_API ProgramChangeEventList::getEvent (int32 index, Vst::Event& e)
{
    if (index < 0)
        return kInvalidArgument;

    // With 2 collected changes, index 5 reads host event 3.
    if (index >= numChanges)
        return host != nullptr ? host->getEvent (index - numChanges, e) : kInvalidArgument;

    const auto& change = changes[(size_t) index];

    // Cleared first so no field of an earlier event reaches JUCE.
    e = {};
    e.busIndex = 0;
    e.sampleOffset = change.sampleOffset;
    e.type = Vst::Event::kLegacyMIDICCOutEvent;
    e.midiCCOut.controlNumber = Vst::kCtrlProgramChange;
    e.midiCCOut.channel = change.channel;
    e.midiCCOut.value = change.program;
    return kResultOk;
}

tresult PLUGIN_API ProgramChangeEventList::addEvent (Vst::Event&)
{
    return kResultFalse;
}

tresult PLUGIN_API ProgramChangeEventList::queryInterface (const TUID queriedIid, void** obj)
{
    // Only IEventList and FUnknown are served; addRef and release do not count references.
    if (FUnknownPrivate::iidEqual (queriedIid, Vst::IEventList::iid) || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid))
    {
        *obj = static_cast<Vst::IEventList*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}
