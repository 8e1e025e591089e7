#pragma once

#include "vst3/Vst3Sdk.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <span>
#include <vector>

//==============================================================================
/** A block's events as the processor plays them: one MIDI buffer in the
    order of their sample offsets, events at one offset in list order, each
    event read as JUCE's wrapper reads it (notes, poly pressure, system
    exclusive data between 0xF0 and the first 0xF7, and the legacy MIDI-CC
    events: controllers, channel pressure, pitch bend, program changes,
    quarter frames; other event types are skipped).

    That is the buffer JUCE's wrapper builds from the same list, but JUCE
    inserts every event by walking its buffer from the start, so a block
    costs it time in the square of its events and grows its buffer on the
    audio thread. Here a list already in order, or made of two runs in order
    (the parameters' messages, then the host's events), is merged in time
    linear in the events, any other order is sorted, and each event is added
    at the buffer's end, into storage sized before processing starts.

    [message] prepare(). [audio] build(): never allocates.
*/
class OrderedBlockMidi
{
public:
    /** Events a block may hold per sample of the largest block, within
        these bounds; a block with more plays the first that many of its
        list, and an event whose bytes no longer fit is dropped. */
    static constexpr int eventsPerSample = 32;
    static constexpr int minEvents = 8192;
    static constexpr int maxEvents = 1 << 18;

    /** Bytes for system exclusive data beyond three bytes an event. */
    static constexpr int dataBytes = 1 << 16;

    /** [message] Sizes the storage for blocks of up to this many samples,
        and as many events and bytes again as lead a block's own (what the
        host sent between blocks), so that those never take a block's room. */
    void prepare (int maxSamplesPerBlock, int leadingEvents = 0, int leadingBytes = 0);

    /** [audio] The block's events in order, as many as the storage holds;
        nullptr only when prepare() was never called. No list: no events. */
    const juce::MidiBuffer* build (Steinberg::Vst::IEventList* events) noexcept;

    int getEventCapacity() const noexcept      { return (int) order.size(); }

private:
    struct Key
    {
        Steinberg::int32 offset;
        Steinberg::int32 index;
    };

    bool append (const Steinberg::Vst::Event& e) noexcept;
    bool appendEvent (Steinberg::int32 offset, std::span<const juce::uint8> first,
                      std::span<const juce::uint8> body = {}, std::span<const juce::uint8> last = {}) noexcept;
    void putInOrder (int numKeys, int firstOfSecondRun, int numDescents) noexcept;

    std::vector<Key> keys, order;
    juce::MidiBuffer midi;
    int byteCapacity = 0;
};
