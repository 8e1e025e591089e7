#pragma once

#include "vst3/Vst3Sdk.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

//==============================================================================
/** The host's MIDI of one block, handed to the processor beside the
    framework's MIDI buffer, and the way to play MIDI at once, as a block of
    no length.

    The VST3 layer sees a block's events before the framework does. It builds
    the block's whole MIDI in order (the messages of the MIDI-controller and
    program parameters, then the host's events) in a buffer of its own, in
    time that grows with the events, and supplies it here for the one process
    call; the framework then gets no events, since its own buffer inserts each
    event by walking from its start. Without a supplied buffer the processor
    plays the framework's.

    A call that renders nothing (a host's flush call, or a block the layer
    refuses) still carries MIDI that the framework would drop: the layer plays
    it through playAtNoLength(), in the call itself, after the framework has
    taken the call's parameter values.

    The layer finds this object through the processor's queryIAudioProcessor
    with `iid`. It is a VST3 interface like any other the processor hands out,
    so whoever reaches it may add and release references; the object lives
    inside the processor, so its count does nothing.

    [audio] supply(), select() and playAtNoLength() run on the thread of one
    process call: the layer supplies before the framework calls processBlock
    and withdraws after.
    [any] getNumSuppliedBlocks().
*/
class DirectHostMidi  : public Steinberg::FUnknown
{
public:
    /** The interface id (a VST3 TUID) that answers with this object. */
    static constexpr char iid[16] = { 'O', 'r', 'v', '1', 'D', 'i', 'r', 'e', 'c', 't', 'M', 'I', 'D', 'I', 'i', 'n' };

    /** FUnknown's id, spelt out: the processor's code links without the
        SDK's compiled interface ids, which only the module carries. */
    static constexpr Steinberg::TUID unknownIid = INLINE_UID (0x00000000, 0x00000000, 0xC0000000, 0x00000046);

    DirectHostMidi() = default;
    virtual ~DirectHostMidi() = default;

    void supply (const juce::MidiBuffer* block) noexcept   { supplied = block; }

    /** The supplied block, else the framework's buffer. */
    const juce::MidiBuffer& select (const juce::MidiBuffer& framework) const noexcept
    {
        if (supplied == nullptr)
            return framework;

        countSuppliedBlock();
        return *supplied;
    }

    /** How many blocks the processor has played from a supplied buffer or
        through playAtNoLength(): the way to tell that blocks take this path,
        and not the framework's. */
    virtual Steinberg::uint64 PLUGIN_API getNumSuppliedBlocks() const noexcept
    {
        return suppliedBlocks.load (std::memory_order_relaxed);
    }

    /** [audio] Plays this MIDI at once, as a block of no length: the host
        parameters and the editor's queued messages as any block takes them,
        then these events in their order. Never allocates, never waits. */
    virtual void playAtNoLength (const juce::MidiBuffer& midi) noexcept = 0;

    //==============================================================================
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override
    {
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;

        if (Steinberg::FUnknownPrivate::iidEqual (queriedIid, iid) || Steinberg::FUnknownPrivate::iidEqual (queriedIid, unknownIid))
        {
            *obj = this;
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
    Steinberg::uint32 PLUGIN_API release() override    { return 1; }

protected:
    void countSuppliedBlock() const noexcept    { suppliedBlocks.fetch_add (1, std::memory_order_relaxed); }

private:
    const juce::MidiBuffer* supplied = nullptr;
    mutable std::atomic<Steinberg::uint64> suppliedBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE (DirectHostMidi)
};
