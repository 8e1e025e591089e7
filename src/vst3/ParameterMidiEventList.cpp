#include "vst3/ParameterMidiEventList.h"

#include "vst3/Vst3Ids.h"

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace Steinberg;

//==============================================================================
bool ParameterMidiEventList::isMidiParameter (Vst::ParamID id) noexcept
{
    int channel = 0, controller = 0;
    return Vst3Ids::partOfProgramParam (id) >= 0 || Vst3Ids::midiControllerOfParam (id, channel, controller);
}

namespace
{
    // Order within one offset and point index: anything else, then the
    // parameter number, then its data, then a parameter number that closes
    // it (both halves 127), then the program change.
    constexpr int closingRankOffset = 15;

    bool isParameterNumber (int controller) noexcept
    {
        return controller == 99 || controller == 98 || controller == 101 || controller == 100;
    }

    int otherHalfOf (int controller) noexcept
    {
        switch (controller)
        {
            case 99:   return 98;
            case 98:   return 99;
            case 101:  return 100;
            case 100:  return 101;
            default:   return -1;
        }
    }
}

int ParameterMidiEventList::rankOf (int controller) noexcept
{
    switch (controller)
    {
        case 99:                        return 10;     // NRPN MSB
        case 98:                        return 11;     // NRPN LSB
        case 101:                       return 12;     // RPN MSB
        case 100:                       return 13;     // RPN LSB
        case 6:                         return 20;     // data entry MSB
        case 38:                        return 21;     // data entry LSB
        case 96:                        return 22;     // data increment
        case 97:                        return 23;     // data decrement
        case Vst::kCtrlProgramChange:   return 40;
        default:                        return 0;
    }
}

void ParameterMidiEventList::sortNewMessages (int first) noexcept
{
    const auto begin = messages.begin() + first, end = messages.begin() + numMessages;
    const auto inStreamOrder = [] (const Message& a, const Message& b)
    {
        return std::tie (a.offset, a.pointIndex, a.rank, a.queueIndex) < std::tie (b.offset, b.pointIndex, b.rank, b.queueIndex);
    };

    std::sort (begin, end, inStreamOrder);

    // A parameter number set to 127/127 at the point that also selects one
    // closes the selection after its data (files close every RPN and NRPN
    // so), rather than ahead of it. Its halves sit together among the
    // parameter numbers of one offset and point index: at most 64 messages.
    bool anyClosing = false;

    for (auto group = begin; group != end;)
    {
        auto groupEnd = group;

        while (groupEnd != end && groupEnd->offset == group->offset && groupEnd->pointIndex == group->pointIndex)
            ++groupEnd;

        for (auto m = group; m != groupEnd; ++m)
        {
            if (! isParameterNumber (m->controller) || m->value != 127)
                continue;

            for (auto other = group; other != groupEnd; ++other)
            {
                if (other->controller == otherHalfOf (m->controller) && other->channel == m->channel && other->value == 127)
                {
                    m->rank = rankOf (m->controller) + closingRankOffset;
                    anyClosing = true;
                    break;
                }
            }
        }

        group = groupEnd;
    }

    if (anyClosing)
        std::sort (begin, end, inStreamOrder);
}

bool ParameterMidiEventList::collect (Vst::IParameterChanges* parameterChanges,
                                      Vst::IEventList* hostEvents,
                                      bool isFlush) noexcept
{
    host = hostEvents;
    numMessages = 0;

    if (keptDiscarded.exchange (false, std::memory_order_acquire))
        numKept = 0;

    if (! isFlush && numKept > 0)
    {
        std::copy (kept.begin(), kept.begin() + numKept, messages.begin());
        numMessages = numKept;
        numKept = 0;
    }

    const auto firstNew = numMessages;

    if (parameterChanges != nullptr)
    {
        const auto numQueues = parameterChanges->getParameterCount();

        for (int32 q = 0; q < numQueues && numMessages < capacity; ++q)
            if (auto* queue = parameterChanges->getParameterData (q))
                readQueue (*queue, q);
    }

    sortNewMessages (firstNew);

    if (isFlush)
    {
        for (int i = 0; i < numMessages && numKept < capacity; ++i)
        {
            kept[(size_t) numKept] = messages[(size_t) i];
            kept[(size_t) numKept++].offset = 0;
        }

        numMessages = 0;
        return false;
    }

    return numMessages > 0;
}

void ParameterMidiEventList::readQueue (Vst::IParamValueQueue& queue, int32 queueIndex) noexcept
{
    const auto id = queue.getParameterId();
    int channel = Vst3Ids::partOfProgramParam (id), controller = Vst::kCtrlProgramChange;

    if (channel < 0 && ! Vst3Ids::midiControllerOfParam (id, channel, controller))
        return;

    const auto numPoints = queue.getPointCount();

    for (int32 p = 0; p < numPoints && numMessages < capacity; ++p)
    {
        int32 offset = 0;
        Vst::ParamValue value = 0.0;

        // A value that is not finite names no program or controller value.
        if (queue.getPoint (p, offset, value) != kResultTrue || ! std::isfinite (value))
            continue;

        Message m { std::max (offset, (int32) 0), p, rankOf (controller), queueIndex,
                    (uint8) controller, (int8) channel, 0, 0 };

        if (controller == Vst::kCtrlProgramChange)
        {
            m.value = (int8) programFor (value);
        }
        else if (controller == Vst::kPitchBend)
        {
            const auto bend = pitchBendFor (value);
            m.value = (int8) (bend & 0x7f);
            m.value2 = (int8) (bend >> 7);
        }
        else
        {
            m.value = (int8) controllerValueFor (value);
        }

        messages[(size_t) numMessages++] = m;
    }
}

//==============================================================================
int ParameterMidiEventList::programFor (double normalisedValue) noexcept
{
    if (! (normalisedValue > 0.0))      // NaN too
        return 0;

    if (normalisedValue >= 1.0)
        return 127;

    const auto scaled = normalisedValue * 127.0;
    auto rounded = std::floor (scaled);
    const auto fraction = scaled - rounded;

    if (fraction > 0.5 || (fraction == 0.5 && std::fmod (rounded, 2.0) != 0.0))
        rounded += 1.0;

    return (int) rounded;
}

// JUCE reads its MIDI-controller parameters as value * 128 and value * 16384,
// cut to an integer: the host's value / 127 (or / 16383) gives back the value.
int ParameterMidiEventList::controllerValueFor (double normalisedValue) noexcept
{
    if (! (normalisedValue > 0.0))
        return 0;

    return normalisedValue >= 1.0 ? 127 : std::min (127, (int) (normalisedValue * 128.0));
}

int ParameterMidiEventList::pitchBendFor (double normalisedValue) noexcept
{
    if (! (normalisedValue > 0.0))
        return 0;

    return normalisedValue >= 1.0 ? 0x3fff : std::min (0x3fff, (int) (normalisedValue * 16384.0));
}

//==============================================================================
int32 PLUGIN_API ParameterMidiEventList::getEventCount()
{
    return numMessages + (host != nullptr ? host->getEventCount() : 0);
}

tresult PLUGIN_API ParameterMidiEventList::getEvent (int32 index, Vst::Event& e)
{
    if (index < 0)
        return kInvalidArgument;

    if (index >= numMessages)
        return host != nullptr ? host->getEvent (index - numMessages, e) : kInvalidArgument;

    const auto& m = messages[(size_t) index];

    e = {};
    e.busIndex = 0;
    e.sampleOffset = m.offset;
    e.type = Vst::Event::kLegacyMIDICCOutEvent;
    e.midiCCOut.controlNumber = m.controller;
    e.midiCCOut.channel = m.channel;
    e.midiCCOut.value = m.value;
    e.midiCCOut.value2 = m.value2;
    return kResultOk;
}

tresult PLUGIN_API ParameterMidiEventList::addEvent (Vst::Event&)
{
    return kResultFalse;
}

tresult PLUGIN_API ParameterMidiEventList::queryInterface (const TUID queriedIid, void** obj)
{
    if (FUnknownPrivate::iidEqual (queriedIid, Vst::IEventList::iid) || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid))
    {
        *obj = static_cast<Vst::IEventList*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}
