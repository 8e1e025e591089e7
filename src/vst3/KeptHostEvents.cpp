#include "vst3/KeptHostEvents.h"

#include "vst3/EventsForJuce.h"

#include <algorithm>
#include <cstring>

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

        if (number == 96 || number == 97 || (number >= 120 && number <= 127))
            return -1;

        return number <= Vst::kCtrlProgramChange ? number : -1;
    }

    bool isParameterNumber (int number) noexcept     { return number >= 98 && number <= 101; }
}

//==============================================================================
KeptHostEvents::KeptHostEvents()
    : events ((size_t) capacity), merged ((size_t) capacity, false), bytes ((size_t) dataBytes)
{
    clear();
}

void KeptHostEvents::clear() noexcept
{
    if (numMerged > 0)
        std::fill (merged.begin(), merged.begin() + numKept, false);

    numKept = numGeneral = numMerged = 0;
    lastOfKey.fill (-1);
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
            events[(size_t) out++] = events[(size_t) i];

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

    // Past the general room only a note-off or a controller's later value,
    // which takes the place of its earlier one, still goes in.
    if (! isNoteEnd && numGeneral - numMerged >= generalRoom && ! replaces())
        return;

    if (numKept == capacity)
        merge();

    if (numKept == capacity)
        return;

    if (e.type == Vst::Event::kDataEvent)
    {
        if (e.data.size > (uint32) (dataBytes - numBytes))
            return;

        std::memcpy (bytes.data() + numBytes, e.data.bytes, e.data.size);
        e.data.bytes = bytes.data() + numBytes;
        numBytes += (int) e.data.size;
    }

    events[(size_t) numKept] = e;

    if (! isNoteEnd)
        ++numGeneral;

    note (numKept++, true);
}

void KeptHostEvents::keep (Vst::IEventList* list) noexcept
{
    takeDiscard();

    // What a block was handed is no longer read.
    numPlaying = 0;

    if (numKept == 0)
        numBytes = 0;

    if (list == nullptr)
        return;

    const auto numEvents = list->getEventCount();

    for (int32 i = 0; i < numEvents; ++i)
    {
        Vst::Event e {};

        if (list->getEvent (i, e) == kResultOk && EventsForJuce::isSafeForJuce (e))
            add (e);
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
