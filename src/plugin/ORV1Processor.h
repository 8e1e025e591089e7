#pragma once

#include "engine/MidiSlot.h"
#include "engine/SoundEngine.h"
#include "plugin/DirectHostMidi.h"
#include "plugin/HostParameters.h"
#include "plugin/ParameterMessages.h"
#include "plugin/PartStateReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <bitset>
#include <span>
#include <vector>

//==============================================================================
/** The audio processor of one plug-in instance.

    Joins host parameters, editor MIDI and host MIDI in front of the engine
    once per block. The audio thread waits for no lock of its own: it only
    try-enters the engine's audio lock and outputs silence when that is busy.
*/
class ORV1Processor  : public juce::AudioProcessor,
                       private juce::Timer,
                       public juce::VST3ClientExtensions
{
public:
    /** Slots of the editor-to-audio queue; one always stays free. Room for
        the largest whole-state transfer: 16 parts of at most 64 messages
        with all 128 drum notes edited (30 messages each). */
    static constexpr int queueCapacity = 65536;
    static constexpr int largestTransfer = SynthState::numParts * (64 + PartState::numDrumNotes * 30);

    /** A full queue never leaves a note sounding: the queue keeps room for a
        panic (all notes off and all sound off on every channel), unless the
        last thing queued was one, and for a note-off of every key that a
        queued note-on started and no note-off, all notes off or all sound
        off queued since ended. Other messages find the queue full before
        that room; a panic and a note-off that ends such a key always get
        in. */
    static constexpr int panicMessages = 2 * SynthState::numParts;

    /** The messages that fit into an empty queue, none of them a note-on. */
    static constexpr int editRoom = queueCapacity - 1 - panicMessages;
    static_assert (largestTransfer < editRoom);

    /** Queued messages one block plays at most: a share of the block's time
        rather than whatever piled up while no block ran. 96000 a second (two
        a frame at 48 kHz), at least 16 and at most 4096 a block: a 512-frame
        block at 48 kHz plays a 16-part transfer without drum-note edits (992
        messages) whole, and the largest transfer drains in about 60 such
        blocks. */
    static constexpr double drainPerSecond = 96000.0;
    static constexpr int minDrainPerBlock = 16;
    static constexpr int maxDrainPerBlock = 4096;

    /** A share that would end inside an edit takes up to this many more
        messages to finish it: inside a group queued whole (the longest the
        editor sends, a part's reset with its drum set chosen again, is 58),
        an RPN or NRPN (six at most), or between a bank select and its
        program change. A longer group may still be split between blocks. */
    static constexpr int maxSequenceTail = 127;

    /** [any] The drain bound of a block of this many frames at this rate;
        a rate that is not a positive number counts as 48 kHz. */
    static int drainLimit (int numSamples, double sampleRate) noexcept;

    /** Host-parameter messages one block can make: every part's equaliser
        switch and three bands, each an NRPN of five messages. */
    static constexpr int maxParameterMessages = SynthState::numParts * 4 * 5;

    /** [message] Four stereo outputs, 16 GM2 default parts, no synthesiser yet. */
    ORV1Processor();

    /** [message] */
    ~ORV1Processor() override;

    //==============================================================================
    const juce::String getName() const override                     { return "Orvanta"; }
    double getTailLengthSeconds() const override                    { return 2.0; }
    bool acceptsMidi() const override                               { return true; }
    bool producesMidi() const override                              { return false; }
    bool isMidiEffect() const override                              { return false; }
    bool supportsMPE() const override                               { return false; }
    bool supportsDoublePrecisionProcessing() const override         { return false; }
    bool canAddBus (bool) const override                            { return false; }
    bool canRemoveBus (bool) const override                         { return false; }
    bool hasEditor() const override                                 { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override                                   { return 1; }
    int getCurrentProgram() override                                { return 0; }
    void setCurrentProgram (int) override                           {}
    const juce::String getProgramName (int) override                { return {}; }
    void changeProgramName (int, const juce::String&) override      {}

    /** [message] The run ends: what a block would take (host parameters,
        queued editor messages) plays at no length, then every voice ends
        (all notes off and all sound off on every part) and the output
        effects forget their tails, so that nothing of the run is heard in
        the next. The parts keep their settings. */
    void releaseResources() override;
    void reset() override                                           {}

    /** [message] Accepts a stereo main output and, on outputs 2 to 4,
        stereo or disabled. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** [message] Starts the engine unless it already runs at this rate. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;

    /** [audio] One block: GM2 reset, host parameters, queued editor MIDI and
        host MIDI (the VST3 layer's ordered block when it supplies one through
        DirectHostMidi, else the framework's buffer), then the engine. Never
        allocates, never waits. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** [audio] A block while the host bypasses the plug-in: played as any
        other (the parts follow the song's MIDI, notes end, programs and
        controllers change, settings and queued edits apply), then silenced,
        so that the song sounds as it stands the moment bypass ends. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** [message] Puts a message of up to 3 bytes into the queue for the next
        block; longer messages are ignored, a full queue drops it (see
        panicMessages for the room a full queue keeps). While a transfer
        waits for room, a message that may change a part (any but a note
        and the panic's controllers) waits behind it. */
    void queueMidi (const juce::MidiMessage& message);

    /** [message] Puts the messages of one edit (an RPN or NRPN with its data
        entry, bank select with its program change) into the queue together:
        all of them or, when the queue has too little room, none. The audio
        thread sees them in one step, so no block starts on half an edit,
        and a block that starts on one plays it to its end (up to
        maxSequenceTail + 1 messages), so none ends on half an edit either.
        Messages that are not 1 to 3 bytes long are left out. */
    void queueMidiGroup (const juce::MidiBuffer& group);

    /** [message] Sends 16 parts to the engine through the queue, whole, or,
        when the queue has too little room, once the timer finds it
        (queueWaitingTransfer). Snapshots show it at once, as the engine
        will read it. */
    void applyPartStates (const std::array<PartState, SynthState::numParts>& parts);

    /** [message] Queues the last transfer, with the edits made since, if
        it found the queue too full; the 50 ms timer calls this. */
    void queueWaitingTransfer();

    /** [message] Effects, system settings, outputs and parts together, as a
        performance load or an import brings them. Mute, solo, bank, scale
        and colour stay. */
    void applySettings (const std::array<PartState, SynthState::numParts>& parts,
                        const EffectSettings& effects, const SystemSettings& system,
                        const std::array<int, SynthState::numParts>& outputs);

    /** [message] A snapshot of the whole live state: the parts as the
        engine published them at the end of its last block, each at one
        instant, with what is queued and not yet played (a reset asked for,
        the messages, a transfer waiting for room) read over them as the
        engine will read it. What it shows is what the engine holds once
        blocks have played the queue, whether or not blocks run meanwhile. */
    SynthState getSynthState() const;

    /** [message] One part (0..15, clamped) as getSynthState shows it. */
    PartState getPartState (int part) const;

    /** [any] Messages waiting in the queue for the next blocks. */
    int getNumQueuedMessages() const noexcept                       { return uiMidiFifo.getNumReady(); }

    /** [message] Asks the next block for a GM2 reset, which comes after
        everything queued so far: the block skips what is still queued (a
        transfer being played in shares among it) rather than play it, and
        a transfer waiting for room is given up. The effect and system
        settings take their defaults at once; snapshots show the reset at
        once, and what is queued or set afterwards comes after it. */
    void requestReset();

    /** [any] Answers DirectHostMidi::iid with the processor's DirectHostMidi,
        through which the VST3 layer hands it a block's host MIDI (the
        framework asks this for interfaces its component lacks, and hands
        on the answer without counting a reference). */
    int32_t queryIAudioProcessor (const Steinberg::TUID iid, void** obj) override;

    SoundEngine& getEngine() noexcept                               { return engine; }
    HostParameters& getHostParameters() noexcept                    { return hostParameters; }

private:
    //==============================================================================
    static BusesProperties makeBuses();
    void timerCallback() override;
    SoundEngine::OutputChannels outputChannels() const noexcept;
    void applyHostSettings() noexcept;
    void applyHostEqualisers (MidiSink& messages, int64_t playedThrough) noexcept;
    void commitHostParameters() noexcept;
    int skipQueuedBefore (int64_t position) noexcept;
    bool queueTransfer();
    void queueEdit (std::span<const MidiSlot> messages);     // under uiMidiLock
    bool writeToQueue (std::span<const MidiSlot> messages) noexcept;     // under uiMidiLock: all, or none without room
    void updateHostClock() noexcept;                                     // under uiMidiLock
    void storeSettingsWords (const EffectSettings& effects, const SystemSettings& system) noexcept;

    /** [audio] processBlock's work, with the host's MIDI given. */
    void render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& hostMidi) noexcept;

    /** [audio] A block of no length with this MIDI (DirectHostMidi::playAtNoLength). */
    void playAtNoLength (const juce::MidiBuffer& hostMidi) noexcept;

    /** The processor's DirectHostMidi: plays at no length through it. */
    struct HostMidiInput final  : public DirectHostMidi
    {
        explicit HostMidiInput (ORV1Processor& p) noexcept  : processor (p) {}

        void playAtNoLength (const juce::MidiBuffer& midi) noexcept override
        {
            countSuppliedBlock();
            processor.playAtNoLength (midi);
        }

        ORV1Processor& processor;
    };

    /** [message] The parts as a snapshot shows them (see getSynthState). */
    std::array<PartState, SynthState::numParts> currentParts() const;

    std::array<MidiSlot, queueCapacity> uiMidiQueue {};
    juce::AbstractFifo uiMidiFifo { queueCapacity };
    juce::CriticalSection uiMidiLock;
    std::bitset<SynthState::numParts * 128> keysQueuedOn;    // guarded by uiMidiLock: see panicMessages

    // Queued messages are counted: message n (from 0) lies in slot n of the
    // ring, modulo its capacity, until message n + queueCapacity replaces it.
    int64_t messagesQueued = 0;     // guarded by uiMidiLock

    // The host parameters' clock: the count of messages queued once all
    // made so far are in the queue, a transfer still waiting for room and
    // the edits behind it included (updateHostClock).
    std::atomic<int64_t> hostClock { 0 };
    int64_t messagesDrained = 0;    // [audio] played or skipped by the blocks

    // A GM2 reset asked for: its number and its place in the queue (the
    // count of messages queued before it), in one word, which the audio
    // thread looks at once a block (see resetWord).
    std::atomic<uint64_t> resetRequest { 0 };
    uint64_t resetsAsked = 0;       // guarded by uiMidiLock
    uint64_t resetsTaken = 0;       // [audio] the number of the last reset a block took

    // A transfer that found no room yet, followed by the edits made since,
    // as they will be queued: an edit made after a transfer comes after it.
    bool transferWaiting = false;   // guarded by uiMidiLock
    std::vector<MidiSlot> waitingMessages;      // guarded by uiMidiLock

    // The last snapshot's parts, and what they were read from: the engine's
    // copy and the queue as it then stood. Guarded by uiMidiLock.
    mutable SoundEngine::PublishedParts published;
    mutable std::array<PartState, SynthState::numParts> shownParts {};
    mutable uint64_t shownSequence = 0, shownChanges = 0;
    uint64_t queueChanges = 1;      // guarded by uiMidiLock: counts what changes a snapshot

    // [audio] What the engine plays at sample 0 of a block, ahead of the
    // host's events: the queued messages, then the host-parameter ones.
    std::array<MidiSlot, maxParameterMessages + maxDrainPerBlock + maxSequenceTail> blockStart {};

    HostMidiInput directHostMidi { *this };

    // A block of no length refers to these: one valid pointer per output channel.
    float noFrameSample = 0.0f;
    std::array<float*, 2 * 4> noFrameChannels;

public:
    std::atomic<double> uiScale { 1.0 };        // editor width / 760
    std::atomic<int> displayColour { 0 };       // 0 amber, 1 green, 2 blue, 3 violet

private:
    SoundEngine engine;
    HostParameters hostParameters { *this, hostClock };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ORV1Processor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORV1Processor)
};
