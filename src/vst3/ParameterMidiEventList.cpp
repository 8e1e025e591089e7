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

void ParameterMidiEventList::sortMessages() noexcept
{
    const auto begin = messages.begin(), end = messages.begin() + numMessages;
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
                                      Vst::IEventList* hostEvents, bool withPrograms) noexcept
{
    host = hostEvents;
    programsRead = withPrograms;
    numMessages = 0;
    numPlacedPrograms = 0;

    if (parameterChanges != nullptr)
        readQueues (*parameterChanges);

    sortMessages();
    placeProgramsAfterHostBankSelects();
    return numMessages + numPlacedPrograms > 0;
}

bool ParameterMidiEventList::reads (Vst::ParamID id) const noexcept
{
    int channel = 0, controller = 0;
    return (programsRead && Vst3Ids::partOfProgramParam (id) >= 0) || Vst3Ids::midiControllerOfParam (id, channel, controller);
}

void ParameterMidiEventList::readQueues (Vst::IParameterChanges& changes) noexcept
{
    // The MIDI queues' point counts, the first `capacity` queues of them.
    const auto numQueues = changes.getParameterCount();
    int numMidiQueues = 0;
    int64 total = 0;
    int32 largest = 0;

    for (int32 q = 0; q < numQueues && numMidiQueues < capacity; ++q)
    {
        auto* queue = changes.getParameterData (q);

        if (queue == nullptr || ! reads (queue->getParameterId()))
            continue;

        const auto n = std::max (queue->getPointCount(), (int32) 0);
        pointCounts[(size_t) numMidiQueues++] = n;
        total += n;
        largest = std::max (largest, n);
    }

    // Too many points: the largest share every queue can have, the room left
    // going one point each to the queues that need more, in the host's order.
    int32 share = largest, extra = 0;

    if (total > capacity)
    {
        const auto pointsAt = [this, numMidiQueues] (int32 s)
        {
            int64 sum = 0;

            for (int i = 0; i < numMidiQueues; ++i)
                sum += std::min (pointCounts[(size_t) i], s);

            return sum;
        };

        int32 low = 1, high = largest;     // a share of 1 always fits: at most `capacity` queues

        while (low < high)
        {
            const auto mid = low + (high - low + 1) / 2;

            if (pointsAt (mid) <= capacity)
                low = mid;
            else
                high = mid - 1;
        }

        share = low;
        extra = (int32) (capacity - pointsAt (share));
    }

    for (int32 q = 0, i = 0; q < numQueues && i < numMidiQueues; ++q)
    {
        auto* queue = changes.getParameterData (q);

        if (queue == nullptr || ! reads (queue->getParameterId()))
            continue;

        auto quota = std::min (pointCounts[(size_t) i++], share);

        if (quota == share && extra > 0 && pointCounts[(size_t) i - 1] > share)
        {
            ++quota;
            --extra;
        }

        readQueue (*queue, q, quota);
    }
}

void ParameterMidiEventList::readQueue (Vst::IParamValueQueue& queue, int32 queueIndex, int32 quota) noexcept
{
    const auto id = queue.getParameterId();
    int channel = Vst3Ids::partOfProgramParam (id), controller = Vst::kCtrlProgramChange;

    if (channel < 0 && ! Vst3Ids::midiControllerOfParam (id, channel, controller))
        return;

    const auto numPoints = queue.getPointCount();

    if (quota >= numPoints)
    {
        for (int32 p = 0; p < numPoints; ++p)
            readPoint (queue, p, queueIndex, channel, controller);

        return;
    }

    // Points spread evenly over the queue, the last one always among them;
    // a pick that cannot be read falls back to the nearest earlier point
    // not yet passed.
    int32 previous = -1;

    for (int32 i = 0; i < quota; ++i)
    {
        const auto pick = (int32) (((int64) (i + 1) * numPoints) / quota) - 1;

        for (auto p = pick; p > previous; --p)
            if (readPoint (queue, p, queueIndex, channel, controller))
                break;

        previous = pick;
    }
}

bool ParameterMidiEventList::readPoint (Vst::IParamValueQueue& queue, int32 pointIndex, int32 queueIndex,
                                        int channel, int controller) noexcept
{
    int32 offset = 0;
    Vst::ParamValue value = 0.0;

    // A value that is not finite names no program or controller value.
    if (numMessages >= (int) messages.size() || queue.getPoint (pointIndex, offset, value) != kResultTrue || ! std::isfinite (value))
        return false;

    Message m { std::max (offset, (int32) 0), pointIndex, rankOf (controller), queueIndex,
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
    return true;
}

void ParameterMidiEventList::placeProgramsAfterHostBankSelects() noexcept
{
    if (host == nullptr)
        return;

    // The block's program changes by offset and channel; .second is the
    // message's index, .first the host event it follows (-1: none).
    int numPrograms = 0;

    for (int i = 0; i < numMessages; ++i)
        if (messages[(size_t) i].controller == Vst::kCtrlProgramChange)
            programs[(size_t) numPrograms++] = { -1, i };

    if (numPrograms == 0)
        return;

    const auto byTimeAndChannel = [this] (const std::pair<int32, int32>& a, const std::pair<int32, int32>& b)
    {
        const auto& x = messages[(size_t) a.second];
        const auto& y = messages[(size_t) b.second];
        return std::tie (x.offset, x.channel, a.second) < std::tie (y.offset, y.channel, b.second);
    };

    const auto begin = programs.begin(), end = programs.begin() + numPrograms;
    std::sort (begin, end, byTimeAndChannel);

    // The host's last bank select of each offset and channel marks the first
    // program change of that offset and channel.
    bool anyPlaced = false;
    const auto numHostEvents = host->getEventCount();

    for (int32 h = 0; h < numHostEvents; ++h)
    {
        Vst::Event e {};

        if (host->getEvent (h, e) != kResultOk || e.type != Vst::Event::kLegacyMIDICCOutEvent
             || (e.midiCCOut.controlNumber != 0 && e.midiCCOut.controlNumber != 32))
            continue;

        const auto at = std::lower_bound (begin, end, std::make_pair (e.sampleOffset, (int32) e.midiCCOut.channel),
                                          [this] (const std::pair<int32, int32>& p, const std::pair<int32, int32>& wanted)
                                          {
                                              const auto& m = messages[(size_t) p.second];
                                              return std::tie (m.offset, m.channel) < std::tie (wanted.first, wanted.second);
                                          });

        if (at != end && messages[(size_t) at->second].offset == e.sampleOffset
             && messages[(size_t) at->second].channel == e.midiCCOut.channel)
        {
            at->first = h;
            anyPlaced = true;
        }
    }

    if (! anyPlaced)
        return;

    // The rest of each offset and channel follows its first.
    for (auto p = begin + 1; p != end; ++p)
    {
        const auto& m = messages[(size_t) p->second];
        const auto& previous = messages[(size_t) (p - 1)->second];

        if (m.offset == previous.offset && m.channel == previous.channel)
            p->first = (p - 1)->first;
    }

    // Placed ones in the host's order, then in their own; taken out of the
    // block's leading messages, which keep their order.
    std::sort (begin, end);

    for (auto p = begin; p != end; ++p)
    {
        if (p->first < 0)
            continue;

        placedPrograms[(size_t) numPlacedPrograms] = messages[(size_t) p->second];
        placedAfter[(size_t) numPlacedPrograms++] = p->first;
        messages[(size_t) p->second].queueIndex = -1;
    }

    int out = 0;

    for (int i = 0; i < numMessages; ++i)
        if (messages[(size_t) i].queueIndex >= 0)
            messages[(size_t) out++] = messages[(size_t) i];

    numMessages = out;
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
    return numMessages + numPlacedPrograms + (host != nullptr ? host->getEventCount() : 0);
}

tresult PLUGIN_API ParameterMidiEventList::getEvent (int32 index, Vst::Event& e)
{
    if (index < 0)
        return kInvalidArgument;

    const Message* message = index < numMessages ? &messages[(size_t) index] : nullptr;

    if (message == nullptr)
    {
        // Behind the leading messages: the host's events, with the k-th
        // placed program change at (its host event's index) + 1 + k.
        const auto position = index - numMessages;
        const auto placed = placedAfter.begin();
        int lowest = 0, highest = numPlacedPrograms;

        while (lowest < highest)
        {
            const auto mid = (lowest + highest) / 2;

            if (placed[mid] + 1 + mid < position)
                lowest = mid + 1;
            else
                highest = mid;
        }

        if (lowest < numPlacedPrograms && placed[lowest] + 1 + lowest == position)
            message = &placedPrograms[(size_t) lowest];
        else
            return host != nullptr ? host->getEvent (position - lowest, e) : kInvalidArgument;
    }

    const auto& m = *message;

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

