#include "vst3/KeptHostEvents.h"

#include "vst3/EventsForJuce.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace Steinberg;

namespace
{
    int channelOf (int channel) noexcept     { return std::clamp (channel, 0, 15); }

    // A note-on of velocity 0 is a note-off once it is MIDI (as JUCE rounds it).
    bool endsANote (const Vst::Event& e) noexcept
    {
        return e.type == Vst::Event::kNoteOffEvent
            || (e.type == Vst::Event::kNoteOnEvent && ! (e.noteOn.velocity * 127.0f >= 0.5f));
    }

    int noteChannelOf (const Vst::Event& e) noexcept
    {
        return channelOf (e.type == Vst::Event::kNoteOnEvent ? e.noteOn.channel : e.noteOff.channel);
    }

    int noteKeyOf (const Vst::Event& e) noexcept
    {
        const auto pitch = e.type == Vst::Event::kNoteOnEvent ? e.noteOn.pitch : e.noteOff.pitch;
        return noteChannelOf (e) * 128 + std::clamp ((int) pitch, 0, 127);
    }

    /** The controller number of a legacy MIDI-CC event whose earlier values a
        later one may replace, else -1. */
    int mergeableNumber (const Vst::Event& e) noexcept
    {
        if (e.type != Vst::Event::kLegacyMIDICCOutEvent)
            return -1;

        const auto number = (int) e.midiCCOut.controlNumber;

        // A SoundFont NRPN adds up the CC98 values that follow its CC99 120,
        // so every CC98 counts, as every increment does.
        if (number == 96 || number == 97 || number == 98 || (number >= 120 && number <= 127))
            return -1;

        return number <= Vst::kCtrlProgramChange ? number : -1;
    }

    bool isParameterNumber (int number) noexcept     { return number >= 98 && number <= 101; }

    /** Which of the messages that end sound an event is (a pedal let go, a
        channel-mode message other than local control), else -1. */
    int soundEnderOf (const Vst::Event& e) noexcept
    {
        if (e.type != Vst::Event::kLegacyMIDICCOutEvent)
            return -1;

        const auto number = (int) e.midiCCOut.controlNumber;

        switch (number)
        {
            case 64:  return e.midiCCOut.value < 64 ? 0 : -1;
            case 66:  return e.midiCCOut.value < 64 ? 1 : -1;
            case 69:  return e.midiCCOut.value < 64 ? 2 : -1;
            case 120: return 3;
            case 121: return 4;
            default:  return number >= 123 && number <= 127 ? number - 118 : -1;
        }
    }
}

//==============================================================================
KeptHostEvents::KeptHostEvents()
    : events ((size_t) capacity), merged ((size_t) capacity, false), pastRoom ((size_t) capacity, false), bytes ((size_t) dataBytes)
{
    clear();
}

void KeptHostEvents::clear() noexcept
{
    if (numMerged > 0)
        std::fill (merged.begin(), merged.begin() + numKept, false);

    numKept = numGeneral = numMerged = 0;
    lastOfKey.fill (-1);
    lastPastRoom.fill (-1);
    barriers.fill (Barriers{});
    lastSysex = -1;
    noteStates.fill (NoteState::none);
}

void KeptHostEvents::takeDiscard() noexcept
{
    if (keptDiscarded.exchange (false, std::memory_order_acquire))
        clear();
}

int KeptHostEvents::lastReaderOf (int channel, int number) const noexcept
{
    const auto& b = barriers[(size_t) channel];
    auto reader = std::max (b.note, lastSysex);

    if (number == 0 || number == 32)
        reader = std::max (reader, b.program);
    else if (isParameterNumber (number))
        reader = std::max (reader, b.dataAny);
    else if (number == 6)
        reader = std::max ({ reader, b.parameterNumber, b.dataLsb });
    else if (number == 38)
        reader = std::max ({ reader, b.parameterNumber, b.dataMsb });

    return reader;
}

void KeptHostEvents::note (int index, bool mayMerge) noexcept
{
    const auto& e = events[(size_t) index];

    if (pastRoom[(size_t) index])
        lastPastRoom[(size_t) (channelOf (e.midiCCOut.channel) * numSoundEnders + soundEnderOf (e))] = index;

    if (e.type == Vst::Event::kNoteOnEvent || e.type == Vst::Event::kNoteOffEvent)
    {
        barriers[(size_t) noteChannelOf (e)].note = index;
        noteStates[(size_t) noteKeyOf (e)] = endsANote (e) ? NoteState::off : NoteState::on;
        return;
    }

    if (e.type == Vst::Event::kDataEvent)
    {
        lastSysex = index;
        return;
    }

    if (e.type != Vst::Event::kLegacyMIDICCOutEvent)
        return;

    const auto channel = channelOf (e.midiCCOut.channel);
    const auto number = mergeableNumber (e);
    auto& b = barriers[(size_t) channel];

    if (number < 0)
    {
        const auto n = (int) e.midiCCOut.controlNumber;

        if (n == 96 || n == 97)
            b.dataAny = index;
        else if (n == 98)
            b.parameterNumber = index;
        else if (n >= 120 && n <= 127)
            b.note = index;

        return;
    }

    auto& last = lastOfKey[(size_t) (channel * keysPerChannel + number)];

    if (mayMerge && last >= 0 && last > lastReaderOf (channel, number))
    {
        merged[(size_t) last] = true;
        ++numMerged;
    }

    last = index;

    if (number == Vst::kCtrlProgramChange)
        b.program = index;
    else if (isParameterNumber (number))
        b.parameterNumber = index;
    else if (number == 6)
        b.dataMsb = b.dataAny = index;
    else if (number == 38)
        b.dataLsb = b.dataAny = index;
}

void KeptHostEvents::merge() noexcept
{
    const auto numBefore = numKept;
    int out = 0;

    for (int i = 0; i < numBefore; ++i)
        if (! merged[(size_t) i])
        {
            pastRoom[(size_t) out] = pastRoom[(size_t) i];
            events[(size_t) out++] = events[(size_t) i];
        }

    std::fill (merged.begin(), merged.begin() + numBefore, false);
    numMerged = 0;
    clear();
    numKept = out;

    for (int i = 0; i < numKept; ++i)
    {
        if (! endsANote (events[(size_t) i]))
            ++numGeneral;

        note (i, false);
    }
}

void KeptHostEvents::add (const Vst::Event& event) noexcept
{
    auto e = event;
    e.sampleOffset = 0;

    const auto isNoteEnd = endsANote (e);

    // A note-off after its key's last note-off ends nothing more.
    if (isNoteEnd && noteStates[(size_t) noteKeyOf (e)] == NoteState::off)
        return;

    const auto replaces = [this, &e]
    {
        const auto number = mergeableNumber (e);

        if (number < 0)
            return false;

        const auto channel = channelOf (e.midiCCOut.channel);
        const auto last = lastOfKey[(size_t) (channel * keysPerChannel + number)];
        return last >= 0 && last > lastReaderOf (channel, number);
    };

    // Past the general room only a note-off, a controller's later value,
    // which takes the place of its earlier one, or a message that ends sound
    // still goes in; of the latter, one of each kind a channel, the last.
    const auto isPastRoom = ! isNoteEnd && numGeneral - numMerged >= generalRoom && ! replaces();
    const auto ender = isPastRoom ? soundEnderOf (e) : -1;

    if (isPastRoom && ender < 0)
        return;

    if (numKept == capacity)
        merge();

    if (numKept == capacity)
        return;

    if (isPastRoom)
    {
        const auto earlier = lastPastRoom[(size_t) (channelOf (e.midiCCOut.channel) * numSoundEnders + ender)];

        if (earlier >= 0 && ! merged[(size_t) earlier])
        {
            merged[(size_t) earlier] = true;
            ++numMerged;
        }
    }

    if (e.type == Vst::Event::kDataEvent)
    {
        if (e.data.size > (uint32) (dataBytes - numBytes))
            return;

        std::memcpy (bytes.data() + numBytes, e.data.bytes, e.data.size);
        e.data.bytes = bytes.data() + numBytes;
        numBytes += (int) e.data.size;
    }

    events[(size_t) numKept] = e;
    pastRoom[(size_t) numKept] = isPastRoom;

    if (! isNoteEnd)
        ++numGeneral;

    note (numKept++, true);
}

void KeptHostEvents::keep (Vst::IEventList* list, bool inTimeOrder) noexcept
{
    takeDiscard();

    // What a block was handed is no longer read.
    numPlaying = 0;

    if (numKept == 0)
        numBytes = 0;

    if (list == nullptr)
        return;

    const auto numEvents = list->getEventCount();

    // A refused block's list is its parameters' messages, then its own
    // events, each in time order: they are kept in time order, the messages
    // first at equal offsets (a placed program change stays behind the bank
    // select it follows). Where the offsets first step back the second run
    // starts. A flush call's list is kept in list order.
    int32 firstOfSecondRun = numEvents;

    for (int32 i = 0, last = std::numeric_limits<int32>::min(); inTimeOrder && i < numEvents; ++i)
    {
        Vst::Event e {};

        if (list->getEvent (i, e) != kResultOk)
            continue;

        if (e.sampleOffset < last)
        {
            firstOfSecondRun = i;
            break;
        }

        last = e.sampleOffset;
    }

    // The next readable event JUCE can take at or after a position.
    const auto next = [list] (int32& index, int32 end, Vst::Event& e)
    {
        for (; index < end; ++index)
            if (list->getEvent (index, e) == kResultOk && EventsForJuce::isSafeForJuce (e))
                return true;

        return false;
    };

    int32 first = 0, second = firstOfSecondRun;
    Vst::Event a {}, b {};
    auto hasA = next (first, firstOfSecondRun, a);
    auto hasB = next (second, numEvents, b);

    while (hasA || hasB)
    {
        if (hasA && (! hasB || a.sampleOffset <= b.sampleOffset))
        {
            add (a);
            ++first;
            hasA = next (first, firstOfSecondRun, a);
        }
        else
        {
            add (b);
            ++second;
            hasB = next (second, numEvents, b);
        }
    }
}

Vst::IEventList* KeptHostEvents::withBlock (Vst::IEventList* blockEvents) noexcept
{
    takeDiscard();
    host = blockEvents;

    if (numKept == 0)
    {
        numPlaying = 0;
        return blockEvents;
    }

    if (numMerged > 0)
        merge();

    numPlaying = numKept;
    clear();

    return this;
}

//==============================================================================
int32 PLUGIN_API KeptHostEvents::getEventCount()
{
    return numPlaying + (host != nullptr ? host->getEventCount() : 0);
}

tresult PLUGIN_API KeptHostEvents::getEvent (int32 index, Vst::Event& e)
{
    if (index < 0)
        return kInvalidArgument;

    if (index >= numPlaying)
        return host != nullptr ? host->getEvent (index - numPlaying, e) : kInvalidArgument;

    e = events[(size_t) index];
    return kResultOk;
}
