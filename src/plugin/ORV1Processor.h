#pragma once

#include "engine/SoundEngine.h"
#include "plugin/HostParameters.h"
#include "plugin/MidiSlot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

//==============================================================================
/** The audio processor of one plug-in instance.

    Joins host parameters, editor MIDI and host MIDI in front of the engine
    once per block. The audio thread waits for no lock of its own: it only
    try-enters the engine's audio lock and outputs silence when that is busy.
*/
class ORV1Processor  : public juce::AudioProcessor,
                       private juce::Timer
{
public:
    static constexpr int queueCapacity = 8192;      // one slot always stays free
    static constexpr int scratchBytes  = 8192;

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

    void releaseResources() override                                {}
    void reset() override                                           {}

    /** [message] Accepts a stereo main output and, on outputs 2 to 4,
        stereo or disabled. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** [message] Starts the engine unless it already runs at this rate. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;

    /** [audio] One block: GM2 reset, host parameters, queued editor MIDI and
        host MIDI, then the engine. Never allocates, never waits. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    /** [message] Puts a message of up to 3 bytes into the queue for the next
        block; longer messages are ignored, a full queue drops it. */
    void queueMidi (const juce::MidiMessage& message);

    /** [message] Asks the next block for a GM2 reset. */
    void requestReset() noexcept                                    { resetRequested.store (true); }

    SoundEngine& getEngine() noexcept                               { return engine; }
    HostParameters& getHostParameters() noexcept                    { return hostParameters; }

private:
    //==============================================================================
    static BusesProperties makeBuses();
    void timerCallback() override;
    void applyHostParameters() noexcept;
    void appendQueuedMidi() noexcept;
    void commitHostParameters() noexcept;

    std::array<MidiSlot, queueCapacity> uiMidiQueue {};
    juce::AbstractFifo uiMidiFifo { queueCapacity };
    juce::CriticalSection uiMidiLock;
    std::atomic<bool> resetRequested { false };
    std::array<PartState, SynthState::numParts> pendingParts {};
    std::atomic<bool> partsPending { false };
    juce::CriticalSection pendingLock;
    juce::MidiBuffer midiScratch;

public:
    std::atomic<double> uiScale { 1.0 };        // editor width / 760
    std::atomic<int> displayColour { 0 };       // 0 amber, 1 green, 2 blue, 3 violet

private:
    SoundEngine engine;
    HostParameters hostParameters { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORV1Processor)
};
