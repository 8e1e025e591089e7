#include "ORV1Processor.h"

#include "editor/AppSettings.h"
#include "plugin/ParameterMessages.h"

namespace
{
    // Private NRPN numbers (MSB 88) of the part equaliser.
    constexpr int eqNrpnMsb = 88;
    constexpr int eqOnNrpn = 32;
    constexpr int eqBandNrpn[3] = { 34, 39, 36 };   // bass, mid, treble

    enum Kind
    {
        reverbOn, reverbType, reverbTime, chorusOn, chorusType, chorusRate, chorusDepth,
        chorusFeedback, chorusToReverb, masterVolume, masterTune, keyShift, partEqOn, partEqBand
    };

    bool isStereo (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::stereo();
    }

    void appendFrom (juce::MidiBuffer& target, const juce::MidiBuffer& source) noexcept
    {
        // Events before the block start cannot be placed; hosts should not send
        // them, so they are skipped rather than moved.
        for (const auto event : source)
            if (event.samplePosition >= 0)
                target.addEvent (event.data, event.numBytes, event.samplePosition);
    }
}

//==============================================================================
ORV1Processor::BusesProperties ORV1Processor::makeBuses()
{
    return BusesProperties().withOutput ("Output 1", juce::AudioChannelSet::stereo(), true)
                            .withOutput ("Output 2", juce::AudioChannelSet::stereo(), true)
                            .withOutput ("Output 3", juce::AudioChannelSet::stereo(), true)
                            .withOutput ("Output 4", juce::AudioChannelSet::stereo(), true);
}

ORV1Processor::ORV1Processor()
    : juce::AudioProcessor (makeBuses())
{
    pendingParts.fill (PartState{});
    displayColour.exchange (readDisplayColourSetting());
    startTimer (50);
}

ORV1Processor::~ORV1Processor()
{
    stopTimer();
}

juce::AudioProcessorEditor* ORV1Processor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool ORV1Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty() || ! isStereo (layouts.outputBuses.getReference (0)))
        return false;

    for (int i = 1; i < layouts.outputBuses.size(); ++i)
    {
        const auto& set = layouts.outputBuses.getReference (i);

        if (! set.isDisabled() && ! isStereo (set))
            return false;
    }

    return true;
}

//==============================================================================
void ORV1Processor::prepareToPlay (double sampleRate, int)
{
    midiScratch.ensureSize (scratchBytes);

    const juce::ScopedLock lock (engine.audioLock);
    const bool starting = engine.synth == nullptr || ! (sampleRate == engine.sampleRate);
    engine.start (sampleRate);

    // A transfer that reached the engine while no synthesiser ran was dropped
    // there; the new synthesiser plays it now, exactly as the queue would have.
    if (starting && engine.synth != nullptr && transferDropped && partsPending.load())
    {
        juce::MidiBuffer transfer;

        {
            const juce::ScopedLock pending (pendingLock);

            for (int p = 0; p < SynthState::numParts; ++p)
                addPartStateMessages (transfer, p + 1, pendingParts[(size_t) p]);
        }

        juce::AudioBuffer<float> noFrames (2, 0);
        engine.renderBlock (noFrames, transfer);
        transferDropped = false;
        settlePendingParts (0);
    }
}

void ORV1Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& hostMidi)
{
    const juce::ScopedNoDenormals noDenormals;

    // An engine start or a sound-bank change holds the lock: this block is
    // silent, and everything queued waits for the next one.
    const juce::ScopedTryLock tryLock (engine.audioLock);

    if (! tryLock.isLocked())
    {
        buffer.clear();
        return;
    }

    if (resetRequested.exchange (false))
        engine.resetGm2();

    midiScratch.clear();
    applyHostParameters();

    // At sample 0 the engine sees the host-parameter NRPNs, then the queued
    // editor messages, then the host's own events.
    int drained = 0;

    if (uiMidiFifo.getNumReady() > 0)
    {
        drained = appendQueuedMidi();
        appendFrom (midiScratch, hostMidi);
        engine.renderBlock (buffer, midiScratch);
    }
    else if (! midiScratch.isEmpty())
    {
        appendFrom (midiScratch, hostMidi);
        engine.renderBlock (buffer, midiScratch);
    }
    else
    {
        engine.renderBlock (buffer, hostMidi);
    }

    commitHostParameters();
    settlePendingParts (drained);
}

void ORV1Processor::settlePendingParts (int drained) noexcept
{
    messagesDrained += drained;

    if (! partsPending.load())
        return;

    if (engine.synth == nullptr)
    {
        // The engine drops MIDI while stopped: the next start replays the transfer.
        if (drained > 0)
            transferDropped = true;

        return;
    }

    // The transfer is played once the queue has been drained past its last
    // message. A transfer being queued right now holds the lock: try again
    // at the next block rather than wait.
    if (pendingLock.tryEnter())
    {
        if (messagesDrained >= transferEnd)
            partsPending.store (false);

        pendingLock.exit();
    }
}

void ORV1Processor::applyHostParameters() noexcept
{
    auto effects = SettingsWords::unpackEffects (engine.effectsWord.load());
    auto system  = SettingsWords::unpackSystem (engine.systemWord.load());
    uint32_t changedKinds = 0;

    for (auto& entry : hostParameters.entries)
    {
        const auto v = HostParameters::readHostValue (entry);

        if (v == entry.lastValue.load())
            continue;

        entry.pendingValue = v;
        entry.pending = true;
        changedKinds |= 1u << entry.kind;

        switch (entry.kind)
        {
            case reverbOn:       effects.reverbOn = v != 0;     break;
            case reverbType:     effects.reverbType = v;        break;
            case reverbTime:     effects.reverbTime = v;        break;
            case chorusOn:       effects.chorusOn = v != 0;     break;
            case chorusType:     effects.chorusType = v;        break;
            case chorusRate:     effects.chorusRate = v;        break;
            case chorusDepth:    effects.chorusDepth = v;       break;
            case chorusFeedback: effects.chorusFeedback = v;    break;
            case chorusToReverb: effects.chorusToReverb = v;    break;
            case masterVolume:   system.masterVolume = v;       break;
            case masterTune:     system.masterTune = v;         break;
            case keyShift:       system.keyShift = v;           break;
            case partEqOn:       addNrpn (midiScratch, entry.part + 1, eqNrpnMsb, eqOnNrpn, v != 0 ? 127 : 0); break;
            case partEqBand:     addNrpn (midiScratch, entry.part + 1, eqNrpnMsb, eqBandNrpn[entry.band], v); break;
            default:             break;
        }
    }

    // The editor may store a whole word between the read above and the write
    // below; rebuilding on a compare-exchange keeps its edit of the fields the
    // host did not touch.
    auto changed = [changedKinds] (int kind) { return (changedKinds & (1u << kind)) != 0; };

    auto mergeEffects = [&] (EffectSettings e)
    {
        if (changed (reverbOn))       e.reverbOn       = effects.reverbOn;
        if (changed (reverbType))     e.reverbType     = effects.reverbType;
        if (changed (reverbTime))     e.reverbTime     = effects.reverbTime;
        if (changed (chorusOn))       e.chorusOn       = effects.chorusOn;
        if (changed (chorusType))     e.chorusType     = effects.chorusType;
        if (changed (chorusRate))     e.chorusRate     = effects.chorusRate;
        if (changed (chorusDepth))    e.chorusDepth    = effects.chorusDepth;
        if (changed (chorusFeedback)) e.chorusFeedback = effects.chorusFeedback;
        if (changed (chorusToReverb)) e.chorusToReverb = effects.chorusToReverb;
        return e;
    };

    auto mergeSystem = [&] (SystemSettings s)
    {
        if (changed (masterVolume))   s.masterVolume   = system.masterVolume;
        if (changed (masterTune))     s.masterTune     = system.masterTune;
        if (changed (keyShift))       s.keyShift       = system.keyShift;
        return s;
    };

    constexpr uint32_t effectKinds = (1u << (chorusToReverb + 1)) - 1;
    constexpr uint32_t systemKinds = (1u << masterVolume) | (1u << masterTune) | (1u << keyShift);

    if ((changedKinds & effectKinds) != 0)
    {
        auto expected = engine.effectsWord.load();

        while (! engine.effectsWord.compare_exchange_weak (expected, SettingsWords::packEffects (mergeEffects (SettingsWords::unpackEffects (expected)))))
        {}
    }

    if ((changedKinds & systemKinds) != 0)
    {
        auto expected = engine.systemWord.load();

        while (! engine.systemWord.compare_exchange_weak (expected, SettingsWords::packSystem (mergeSystem (SettingsWords::unpackSystem (expected)))))
        {}
    }
}

int ORV1Processor::appendQueuedMidi() noexcept
{
    const auto ready = uiMidiFifo.getNumReady();
    int start1, size1, start2, size2;
    uiMidiFifo.prepareToRead (ready, start1, size1, start2, size2);

    for (auto [start, size] : { std::pair { start1, size1 }, std::pair { start2, size2 } })
        for (int i = start; i < start + size; ++i)
            midiScratch.addEvent (uiMidiQueue[(size_t) i].bytes, uiMidiQueue[(size_t) i].length, 0);

    uiMidiFifo.finishedRead (size1 + size2);
    return size1 + size2;
}

void ORV1Processor::commitHostParameters() noexcept
{
    for (auto& entry : hostParameters.entries)
    {
        if (entry.pending)
        {
            entry.lastValue.store (entry.pendingValue);
            entry.pending = false;
        }
    }
}

void ORV1Processor::queueMidi (const juce::MidiMessage& message)
{
    const auto size = message.getRawDataSize();

    if (size < 1 || size > 3)
        return;

    const juce::ScopedLock lock (uiMidiLock);
    int start1, size1, start2, size2;
    uiMidiFifo.prepareToWrite (1, start1, size1, start2, size2);

    if (size1 == 0)
        return;    // full: dropped, never waited for

    auto& slot = uiMidiQueue[(size_t) start1];
    std::memcpy (slot.bytes, message.getRawData(), (size_t) size);
    slot.length = size;
    uiMidiFifo.finishedWrite (1);
    ++messagesQueued;
}

void ORV1Processor::applyPartStates (const std::array<PartState, SynthState::numParts>& parts)
{
    // The pending lock is held for the whole transfer, so the audio thread
    // cannot take a partly queued transfer for a played one.
    const juce::ScopedLock pending (pendingLock);
    pendingParts = parts;
    partsPending.exchange (true);

    juce::MidiBuffer messages;

    for (int p = 0; p < SynthState::numParts; ++p)
    {
        messages.clear();
        addPartStateMessages (messages, p + 1, parts[(size_t) p]);

        for (const auto event : messages)
            queueMidi (event.getMessage());
    }

    const juce::ScopedLock queue (uiMidiLock);
    transferEnd = messagesQueued;
}

void ORV1Processor::storeSettingsWords (const EffectSettings& effects, const SystemSettings& system) noexcept
{
    engine.effectsWord.store (SettingsWords::packEffects (effects));
    engine.systemWord.store (SettingsWords::packSystem (system));
}

void ORV1Processor::applySettings (const std::array<PartState, SynthState::numParts>& parts,
                                   const EffectSettings& effects, const SystemSettings& system,
                                   const std::array<int, SynthState::numParts>& outputs)
{
    storeSettingsWords (effects, system);

    for (size_t i = 0; i < outputs.size(); ++i)
        engine.partOutput[i].exchange (juce::jlimit (0, 3, outputs[i]));

    applyPartStates (parts);
}

SynthState ORV1Processor::getSynthState() const
{
    SynthState state;
    state.uiScale = uiScale.load();
    state.soundFont = engine.getSoundBankPath();
    state.displayColour = displayColour.load();
    state.effects = SettingsWords::unpackEffects (engine.effectsWord.load());
    state.system = SettingsWords::unpackSystem (engine.systemWord.load());

    for (int i = 0; i < SynthState::numParts; ++i)
    {
        state.parts[(size_t) i] = engine.getPartState (i);
        state.mute[(size_t) i] = engine.muted[(size_t) i].load();
        state.solo[(size_t) i] = engine.soloed[(size_t) i].load();
        state.output[(size_t) i] = engine.partOutput[(size_t) i].load();
    }

    if (partsPending.load())
    {
        const juce::ScopedLock pending (pendingLock);

        // Checked again under the lock: the audio thread clears the flag
        // while holding it, once the engine holds the parts itself.
        if (partsPending.load())
            state.parts = pendingParts;
    }

    return state;
}

//==============================================================================
void ORV1Processor::timerCallback()
{
    hostParameters.updateFromEngine (engine);
}

void ORV1Processor::getStateInformation (juce::MemoryBlock&)
{
}

void ORV1Processor::setStateInformation (const void*, int)
{
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ORV1Processor();
}
