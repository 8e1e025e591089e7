#include "vst3/OrderedBlockMidi.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace
{
    // JUCE's MIDI buffer stores each event as its sample position (int32),
    // its length (uint16) and its bytes, one after another in time order.
    // Events are appended through its public data array in that layout:
    // MidiBuffer::addEvent finds each event's place by walking from the
    // start. The layout is JUCE's own and not a documented interface; the
    // tests read every built buffer back through JUCE's iterator.
    constexpr int headerBytes = (int) (sizeof (int32) + sizeof (uint16));
    constexpr int maxEventBytes = 0xffff;

    juce::uint8 statusOf (int type, int channel) noexcept
    {
        return (juce::uint8) (type | juce::jlimit (0, 15, channel));
    }

    juce::uint8 dataByteOf (int value) noexcept
    {
        return (juce::uint8) juce::jlimit (0, 127, value);
    }

    // A normalised velocity or pressure as a data byte, as JUCE rounds it.
    juce::uint8 dataByteOf (float normalised) noexcept
    {
        return dataByteOf ((int) (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 127.0f, normalised * 127.0f)));
    }
}

//==============================================================================
void OrderedBlockMidi::prepare (int maxSamplesPerBlock)
{
    const auto numEvents = std::clamp (eventsPerSample * std::clamp (maxSamplesPerBlock, 0, maxEvents), minEvents, maxEvents);
    const auto numBytes = numEvents * (headerBytes + 3) + dataBytes;

    // Built aside and taken over whole, so that a failed allocation leaves
    // the storage as it was.
    std::vector<Key> newKeys ((size_t) numEvents), newOrder ((size_t) numEvents);
    juce::MidiBuffer newMidi;
    newMidi.ensureSize ((size_t) numBytes);

    keys.swap (newKeys);
    order.swap (newOrder);
    midi.swapWith (newMidi);
    byteCapacity = numBytes;
}

const juce::MidiBuffer* OrderedBlockMidi::build (Vst::IEventList* events) noexcept
{
    midi.clear();

    if (order.empty())
        return nullptr;

    const auto numEvents = events != nullptr ? events->getEventCount() : 0;
    const auto maxKeys = (int) order.size();

    // The offsets in list order, and where they step back: the parameters'
    // messages and the host's events are each in order, so a list made of
    // both steps back at most once. Events beyond the storage are not read.
    int numKeys = 0, firstOfSecondRun = 0, numDescents = 0;

    for (int32 i = 0; i < numEvents && numKeys < maxKeys; ++i)
    {
        Vst::Event e {};

        if (events->getEvent (i, e) != kResultOk)
            continue;

        if (numKeys > 0 && e.sampleOffset < keys[(size_t) numKeys - 1].offset)
        {
            firstOfSecondRun = numKeys;
            ++numDescents;
        }

        keys[(size_t) numKeys++] = { e.sampleOffset, i };
    }

    putInOrder (numKeys, firstOfSecondRun, numDescents);
    const auto& sorted = numDescents == 0 ? keys : order;

    for (int k = 0; k < numKeys; ++k)
    {
        Vst::Event e {};

        // An event whose bytes no longer fit is dropped; shorter ones behind
        // it may still fit.
        if (events->getEvent (sorted[(size_t) k].index, e) == kResultOk)
            append (e);
    }

    return &midi;
}

void OrderedBlockMidi::playInSlices (Vst::IEventList* events, DirectHostMidi& player) noexcept
{
    midi.clear();

    if (order.empty())
        return;

    const auto numEvents = events != nullptr ? events->getEventCount() : 0;
    bool played = false;

    // Where the offsets step back, over the whole list.
    int32 firstOfSecondRun = numEvents, numDescents = 0, lastOffset = 0;
    bool any = false;

    for (int32 i = 0; i < numEvents; ++i)
    {
        Vst::Event e {};

        if (events->getEvent (i, e) != kResultOk)
            continue;

        if (any && e.sampleOffset < lastOffset)
        {
            firstOfSecondRun = i;
            ++numDescents;
        }

        lastOffset = e.sampleOffset;
        any = true;
    }

    if (numDescents <= 1)
    {
        // Two runs in order (the second may be empty), merged as they are
        // read: at equal offsets the first run's event goes first.
        const auto next = [events] (int32& i, int32 end, Vst::Event& e)
        {
            for (; i < end; ++i)
                if (events->getEvent (i, e) == kResultOk)
                    return true;

            return false;
        };

        int32 a = 0, b = firstOfSecondRun;
        Vst::Event ea {}, eb {};
        auto hasA = next (a, firstOfSecondRun, ea), hasB = next (b, numEvents, eb);

        while (hasA || hasB)
        {
            if (hasA && (! hasB || ea.sampleOffset <= eb.sampleOffset))
            {
                appendInSlices (ea, player, played);
                hasA = next (++a, firstOfSecondRun, ea);
            }
            else
            {
                appendInSlices (eb, player, played);
                hasB = next (++b, numEvents, eb);
            }
        }
    }
    else
    {
        // In no such order: sorted as the storage holds them, run by run.
        const auto maxKeys = (int32) order.size();

        for (int32 start = 0; start < numEvents; start += maxKeys)
        {
            const auto numKeys = std::min (maxKeys, numEvents - start);

            for (int32 k = 0; k < numKeys; ++k)
            {
                Vst::Event e {};
                keys[(size_t) k] = { events->getEvent (start + k, e) == kResultOk ? e.sampleOffset : 0, start + k };
            }

            putInOrder (numKeys, 0, 2);

            for (int32 k = 0; k < numKeys; ++k)
            {
                Vst::Event e {};

                if (events->getEvent (order[(size_t) k].index, e) == kResultOk)
                    appendInSlices (e, player, played);
            }
        }
    }

    if (! played || ! midi.isEmpty())
        player.playAtNoLength (midi);

    midi.clear();
}

void OrderedBlockMidi::appendInSlices (const Vst::Event& e, DirectHostMidi& player, bool& played) noexcept
{
    if (append (e) || midi.isEmpty())
        return;

    // The storage is full: what it holds plays, and the event starts the next slice.
    player.playAtNoLength (midi);
    played = true;
    midi.clear();
    append (e);
}

void OrderedBlockMidi::putInOrder (int numKeys, int firstOfSecondRun, int numDescents) noexcept
{
    const auto first = keys.begin(), end = keys.begin() + numKeys;

    if (numDescents == 1)
    {
        // At equal offsets the first run's event, listed earlier, goes first.
        std::merge (first, first + firstOfSecondRun, first + firstOfSecondRun, end, order.begin(),
                    [] (const Key& a, const Key& b) { return a.offset < b.offset; });
    }
    else if (numDescents > 1)
    {
        std::copy (first, end, order.begin());
        std::sort (order.begin(), order.begin() + numKeys,
                   [] (const Key& a, const Key& b) { return a.offset != b.offset ? a.offset < b.offset : a.index < b.index; });
    }
}

bool OrderedBlockMidi::append (const Vst::Event& e) noexcept
{
    const auto offset = e.sampleOffset;

    switch (e.type)
    {
        case Vst::Event::kNoteOnEvent:
        {
            const juce::uint8 bytes[] { statusOf (0x90, e.noteOn.channel), dataByteOf ((int) e.noteOn.pitch), dataByteOf (e.noteOn.velocity) };
            return appendEvent (offset, bytes);
        }

        case Vst::Event::kNoteOffEvent:
        {
            const juce::uint8 bytes[] { statusOf (0x80, e.noteOff.channel), dataByteOf ((int) e.noteOff.pitch), dataByteOf (e.noteOff.velocity) };
            return appendEvent (offset, bytes);
        }

        case Vst::Event::kPolyPressureEvent:
        {
            const juce::uint8 bytes[] { statusOf (0xa0, e.polyPressure.channel), dataByteOf ((int) e.polyPressure.pitch),
                                        dataByteOf (e.polyPressure.pressure) };
            return appendEvent (offset, bytes);
        }

        case Vst::Event::kDataEvent:
        {
            // Wrapped in 0xF0 ... 0xF7 and cut after the first 0xF7, as JUCE
            // stores it; JUCE drops what is longer than its length field.
            if (e.data.bytes == nullptr && e.data.size > 0)
                return true;

            const auto* body = e.data.bytes;
            const auto* end = body + e.data.size;
            const auto* endMark = std::find (body, end, (juce::uint8) 0xf7);
            const auto hasEnd = endMark != end;
            const auto bodySize = (size_t) (endMark - body) + (hasEnd ? 1 : 0);
            const juce::uint8 start = 0xf0, endByte = 0xf7;

            if (1 + bodySize + (hasEnd ? 0 : 1) > (size_t) maxEventBytes)
                return true;

            return appendEvent (offset, { &start, 1 }, { body, bodySize }, { &endByte, hasEnd ? (size_t) 0 : (size_t) 1 });
        }

        case Vst::Event::kLegacyMIDICCOutEvent:
        {
            const auto& cc = e.midiCCOut;
            const auto value = dataByteOf ((int) cc.value), value2 = dataByteOf ((int) cc.value2);

            if (cc.controlNumber <= 127)
            {
                const juce::uint8 bytes[] { statusOf (0xb0, cc.channel), cc.controlNumber, value };
                return appendEvent (offset, bytes);
            }

            switch (cc.controlNumber)
            {
                case Vst::kAfterTouch:
                {
                    const juce::uint8 bytes[] { statusOf (0xd0, cc.channel), value };
                    return appendEvent (offset, bytes);
                }

                case Vst::kPitchBend:
                {
                    const juce::uint8 bytes[] { statusOf (0xe0, cc.channel), (juce::uint8) (cc.value & 0x7f), (juce::uint8) (cc.value2 & 0x7f) };
                    return appendEvent (offset, bytes);
                }

                case Vst::kCtrlProgramChange:
                {
                    const juce::uint8 bytes[] { statusOf (0xc0, cc.channel), value };
                    return appendEvent (offset, bytes);
                }

                case Vst::kCtrlPolyPressure:
                {
                    const juce::uint8 bytes[] { statusOf (0xa0, cc.channel), value, value2 };
                    return appendEvent (offset, bytes);
                }

                case Vst::kCtrlQuarterFrame:
                {
                    // JUCE takes the channel (1 to 16) for the frame's piece number.
                    const auto piece = juce::jlimit (1, 16, (int) cc.channel + 1);
                    const juce::uint8 bytes[] { 0xf1, (juce::uint8) ((piece << 4) | value) };
                    return appendEvent (offset, bytes);
                }

                default:
                    return true;
            }
        }

        default:
            return true;
    }
}

bool OrderedBlockMidi::appendEvent (int32 offset, std::span<const juce::uint8> first,
                                    std::span<const juce::uint8> body, std::span<const juce::uint8> last) noexcept
{
    const auto size = (int) (first.size() + body.size() + last.size());

    if (midi.data.size() + headerBytes + size > byteCapacity)
        return false;

    juce::uint8 header[headerBytes];
    const auto length = (uint16) size;
    std::memcpy (header, &offset, sizeof (offset));
    std::memcpy (header + sizeof (offset), &length, sizeof (length));

    midi.data.addArray (static_cast<const juce::uint8*> (header), headerBytes);
    midi.data.addArray (first.data(), (int) first.size());
    midi.data.addArray (body.data(), (int) body.size());
    midi.data.addArray (last.data(), (int) last.size());
    return true;
}
