#pragma once

#include "plugin/DirectHostMidi.h"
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

    A call that renders nothing plays its whole list, however long, through
    playInSlices(): in order, in slices that each fit the storage.

    [message] prepare(). [audio] build(), playInSlices(): never allocate.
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

    /** [message] Sizes the storage for blocks of up to this many samples. */
    void prepare (int maxSamplesPerBlock);

    /** [audio] The block's events in order, as many as the storage holds;
        nullptr only when prepare() was never called. No list: no events. */
    const juce::MidiBuffer* build (Steinberg::Vst::IEventList* events) noexcept;

    /** [audio] Plays every event of the list at once, as blocks of no
        length: in order, in as many slices as the storage needs, each slice
        through the player's playAtNoLength(); at least one slice, empty when
        there is nothing to play, so that a call without events still plays
        a block. A list in time order, or made of two runs in time order (the
        parameters' messages, then the host's events), plays in time order,
        merged in time linear in its events; a list in no such order plays in
        time order when it fits the storage, else in runs of the storage's
        size, each in time order. Work grows with the list's events only.
        Without storage (prepare() never called) nothing plays. */
    void playInSlices (Steinberg::Vst::IEventList* events, DirectHostMidi& player) noexcept;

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
    void appendInSlices (const Steinberg::Vst::Event& e, DirectHostMidi& player, bool& played) noexcept;

    std::vector<Key> keys, order;
    juce::MidiBuffer midi;
    int byteCapacity = 0;
};
