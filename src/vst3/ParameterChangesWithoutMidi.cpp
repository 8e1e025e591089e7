/*
 * Builds, per block, the list of the host's parameter queues that JUCE's component reads. select()
 * keeps the host's queues in order, drops the MIDI-controller and program queues unless asked for
 * them, and puts a FinitePoints view in place of each queue that holds a non-finite value.
 * getParameterCount() and getParameterData() then read only that list. The views reuse fixed
 * storage, so select() must run again before the next block's reads, and a view stays valid only
 * until then.
 */
#include "vst3/ParameterChangesWithoutMidi.h"

#include "vst3/ParameterMidiEventList.h"

#include <cmath>

using namespace Steinberg;

//==============================================================================
bool ParameterChangesWithoutMidi::select (Vst::IParameterChanges& hostChanges, bool withMidiQueues) noexcept
{
    numSelected = 0;
    int numViews = 0;
    bool differs = false;
    const auto numQueues = hostChanges.getParameterCount();

    for (int32 q = 0; q < numQueues; ++q)
    {
        auto* queue = hostChanges.getParameterData (q);

        // Once `capacity` queues are selected, every later queue is dropped and the view is
        // reported as differing from the host's changes.
        if (numSelected == capacity
             || (queue != nullptr && ! withMidiQueues && ParameterMidiEventList::isMidiParameter (queue->getParameterId())))
        {
            differs = true;
            continue;
        }

        // A null queue is passed on as it is. numViews never passes numSelected, so the view slot
        // taken here is always within the array.
        if (queue != nullptr && hasPointsNotFinite (*queue))
        {
            differs = true;
            auto& view = views[(size_t) numViews];

            // A queue with no finite points is dropped entirely, and its view slot is reused by
            // the next such queue.
            if (! view.show (*queue))
                continue;

            ++numViews;
            queue = &view;
        }

        selected[(size_t) numSelected++] = queue;
    }

    return differs;
}

bool ParameterChangesWithoutMidi::hasPointsNotFinite (Vst::IParamValueQueue& queue) noexcept
{
    const auto numPoints = queue.getPointCount();

    for (int32 p = 0; p < numPoints; ++p)
    {
        int32 offset = 0;
        Vst::ParamValue value = 0.0;

        // A point that getPoint() cannot read is not counted as non-finite.
        if (queue.getPoint (p, offset, value) == kResultTrue && ! std::isfinite (value))
            return true;
    }

    return false;
}

//==============================================================================
int32 PLUGIN_API ParameterChangesWithoutMidi::getParameterCount()
{
    return numSelected;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChangesWithoutMidi::getParameterData (int32 index)
{
    if (index < 0 || index >= numSelected)
        return nullptr;

    return selected[(size_t) index];
}

Vst::IParamValueQueue* PLUGIN_API ParameterChangesWithoutMidi::addParameterData (const Vst::ParamID&, int32& index)
{
    // Index -1 with a null queue tells the caller that nothing was added.
    index = -1;
    return nullptr;
}

tresult PLUGIN_API ParameterChangesWithoutMidi::queryInterface (const TUID queriedIid, void** obj)
{
    if (FUnknownPrivate::iidEqual (queriedIid, Vst::IParameterChanges::iid) || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid))
    {
        *obj = static_cast<Vst::IParameterChanges*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
// The view is built for the rare queue that holds such a point, so it finds
// its points by walking the host's queue. JUCE reads the last point of an
// ordinary parameter's queue, but every point of a MIDI-controller queue, in
// order: a read resumes where the one before it stopped.
bool ParameterChangesWithoutMidi::FinitePoints::show (Vst::IParamValueQueue& hostQueue) noexcept
{
    host = &hostQueue;
    numFinite = 0;
    lastRead = -1;
    lastReadPoint = 0;
    const auto numPoints = hostQueue.getPointCount();

    for (int32 p = 0; p < numPoints; ++p)
    {
        int32 offset = 0;
        Vst::ParamValue value = 0.0;

        // This is the same filter getPoint() uses, so numFinite matches the indices it can return.
        if (hostQueue.getPoint (p, offset, value) == kResultTrue && std::isfinite (value))
            ++numFinite;
    }

    return numFinite > 0;
}

Vst::ParamID PLUGIN_API ParameterChangesWithoutMidi::FinitePoints::getParameterId()
{
    return host != nullptr ? host->getParameterId() : Vst::kNoParamId;
}

int32 PLUGIN_API ParameterChangesWithoutMidi::FinitePoints::getPointCount()
{
    return numFinite;
}

tresult PLUGIN_API ParameterChangesWithoutMidi::FinitePoints::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (host == nullptr || index < 0 || index >= numFinite)
        return kResultFalse;

    const auto numPoints = host->getPointCount();
    // Reading forward resumes the scan at the last point found, with the finite count restored to
    // its index. For example, after reading index 2 at host point 5, a request for index 3 starts
    // at p = 5 with finite = 2: point 5 counts as 2, and the next finite point is returned. Asking
    // for an earlier index rescans from the start.
    const auto resume = lastRead >= 0 && index >= lastRead;

    for (int32 p = resume ? lastReadPoint : 0, finite = resume ? lastRead : 0; p < numPoints; ++p)
    {
        int32 offset = 0;
        Vst::ParamValue v = 0.0;

        if (host->getPoint (p, offset, v) != kResultTrue || ! std::isfinite (v))
            continue;

        if (finite++ == index)
        {
            lastRead = index;
            lastReadPoint = p;
            sampleOffset = offset;
            value = v;
            return kResultTrue;
        }
    }

    // This is reached only when the host's points changed since show() counted them.
    return kResultFalse;
}

tresult PLUGIN_API ParameterChangesWithoutMidi::FinitePoints::addPoint (int32, Vst::ParamValue, int32& index)
{
    index = -1;
    return kResultFalse;
}

tresult PLUGIN_API ParameterChangesWithoutMidi::FinitePoints::queryInterface (const TUID queriedIid, void** obj)
{
    if (FUnknownPrivate::iidEqual (queriedIid, Vst::IParamValueQueue::iid) || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid))
    {
        *obj = static_cast<Vst::IParamValueQueue*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}
