#include "ORV1Processor.h"

#include "editor/AppSettings.h"
#include "editor/ORV1Editor.h"
#include "plugin/ParameterMessages.h"
#include "state/StateBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <thread>

namespace
{
    using Kind = HostParameters::Kind;

    bool isStereo (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::stereo();
    }

    /** Writes messages into consecutive slots, each in constant time, and
        drops what finds no room. */
    class SlotWriter  : public MidiSink
    {
    public:
        SlotWriter (MidiSlot* slots, size_t capacity) noexcept  : first (slots), room (capacity) {}

        void add (const uint8_t* bytes, int length) override
        {
            if (count == room || length < 1 || length > 3)
                return;

            auto& slot = first[count++];
            std::memcpy (slot.bytes, bytes, (size_t) length);
            slot.length = length;
            slot.joinsNext = false;
        }

        void append (const MidiSlot* slots, int numSlots) noexcept
        {
            const auto n = std::min ((size_t) numSlots, room - count);
            std::copy_n (slots, n, first + count);
            count += n;
        }

        std::span<const MidiSlot> written() const noexcept     { return { first, count }; }

    private:
        MidiSlot* first;
        size_t room, count = 0;
    };

    // A reset request's word: its number (the low 16 bits of it) above its
    // place in the queue. A published copy's stamp: the number of the last
    // reset taken above the count of queued messages played or skipped.
    constexpr int positionBits = 48;
    constexpr uint64_t positionMask = (uint64_t (1) << positionBits) - 1;

    constexpr uint64_t resetWord (uint64_t number, int64_t position) noexcept
    {
        return (number << positionBits) | ((uint64_t) position & positionMask);
    }

    constexpr uint64_t numberOf (uint64_t word) noexcept      { return word >> positionBits; }
    constexpr int64_t positionOf (uint64_t word) noexcept     { return (int64_t) (word & positionMask); }
    constexpr uint64_t shortNumber (uint64_t number) noexcept  { return number & ((uint64_t (1) << (64 - positionBits)) - 1); }

    bool isController (const MidiSlot& m, int number) noexcept
    {
        return m.length == 3 && (m.bytes[0] & 0xf0) == 0xb0 && m.bytes[1] == number;
    }

    /** Whether a block that stops after last (which came after previous)
        leaves its channel with a parameter selected that the following
        messages of the queue still mean to reach. Every RPN and NRPN queued
        ends with CC101 127, CC100 127: only that closing CC100 ends one. */
    bool leavesSelectionOpen (const MidiSlot& previous, const MidiSlot& last) noexcept
    {
        if (isController (last, 100) && last.bytes[2] == 127)
            return ! (isController (previous, 101) && previous.bytes[2] == 127
                       && (previous.bytes[0] & 0x0f) == (last.bytes[0] & 0x0f));

        for (const auto number : { 6, 38, 98, 99, 100, 101 })
            if (isController (last, number))
                return true;

        return false;
    }

    /** Whether a block that stops after last (which came after previous)
        cuts an edit in two: the rest of a group queued whole, of an RPN or
        NRPN, or the program change that a bank select waits for. */
    bool splitsEdit (const MidiSlot& previous, const MidiSlot& last) noexcept
    {
        return last.joinsNext || isController (last, 0) || isController (last, 32)
            || leavesSelectionOpen (previous, last);
    }

    /** [audio] Moves up to limit of the oldest queued messages behind what
        the writer holds, in queue order, and then, should the last of them
        leave an edit half sent, up to tail more to finish it: what comes
        first in the next block (host-parameter NRPNs) and the host's own
        events would otherwise come in between, taking an RPN's selection
        over or choosing the bank of the program change. Takes none beyond
        the first available ones. Returns how many. */
    int drainQueue (juce::AbstractFifo& fifo, const MidiSlot* queue, SlotWriter& target,
                    int available, int limit, int tail) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (juce::jmin (available, limit), start1, size1, start2, size2);
        target.append (queue + start1, size1);
        target.append (queue + start2, size2);
        fifo.finishedRead (size1 + size2);
        auto taken = size1 + size2;

        if (taken < limit)
            return taken;   // the whole queue, so nothing was cut short

        for (; tail > 0 && taken < available; --tail, ++taken)
        {
            const auto written = target.written();

            if (written.size() < 2 || ! splitsEdit (written[written.size() - 2], written.back()))
                break;

            fifo.prepareToRead (1, start1, size1, start2, size2);
            target.append (queue + start1, 1);
            fifo.finishedRead (1);
        }

        return taken;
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
    noFrameChannels.fill (&noFrameSample);
    displayColour.exchange (readDisplayColourSetting());
    startTimer (50);
}

ORV1Processor::~ORV1Processor()
{
    stopTimer();
}

juce::AudioProcessorEditor* ORV1Processor::createEditor()
{
    return new ORV1Editor (*this);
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
    engine.start (sampleRate);
}

void ORV1Processor::releaseResources()
{
    const juce::ScopedLock lock (engine.audioLock);

    // Without a synthesiser nothing sounds, and nothing could take effect.
    if (engine.synth == nullptr)
        return;

    juce::AudioBuffer<float> noFrames (getTotalNumOutputChannels(), 0);
    const juce::MidiBuffer none;
    render (noFrames, none);

    std::array<MidiSlot, panicMessages> slots {};
    SlotWriter panic (slots.data(), slots.size());

    for (int part = 0; part < SynthState::numParts; ++part)
    {
        for (const auto controller : { 123, 120 })
        {
            const uint8_t bytes[] { (uint8_t) (0xb0 | part), (uint8_t) controller, 0 };
            panic.add (bytes, 3);
        }
    }

    engine.renderBlock (noFrames, outputChannels(), panic.written(), none);

    // The reverb and chorus of the run that ends are not heard in the next.
    engine.forgetTails();
}

void ORV1Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& hostMidi)
{
    render (buffer, directHostMidi.select (hostMidi));
}

void ORV1Processor::playAtNoLength (const juce::MidiBuffer& hostMidi) noexcept
{
    // Whether the host bypasses or not: there are no frames to silence.
    juce::AudioBuffer<float> noFrames (noFrameChannels.data(),
                                       juce::jmin ((int) noFrameChannels.size(), getTotalNumOutputChannels()), 0);
    render (noFrames, hostMidi);
}

void ORV1Processor::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& hostMidi) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    // An engine start or a sound-bank change holds the lock: this block is
    // silent, and everything queued waits for the next one. So it does while
    // no synthesiser runs, which would play none of it.
    const juce::ScopedTryLock tryLock (engine.audioLock);

    if (! tryLock.isLocked())
    {
        buffer.clear();
        return;
    }

    // Without a synthesiser nothing is played, and the queue and the part
    // equalisers' host changes wait for one; the settings words need none.
    if (engine.synth == nullptr)
    {
        applyHostSettings();
        commitHostParameters();
        buffer.clear();
        return;
    }

    // Counted before the reset request is looked at: a reset asked for after
    // that look comes after every message counted here (requestReset).
    auto available = uiMidiFifo.getNumReady();

    if (const auto request = resetRequest.load(); numberOf (request) != resetsTaken)
    {
        resetsTaken = numberOf (request);
        available = juce::jmax (0, available - skipQueuedBefore (positionOf (request)));

        // The settings words took their defaults when the reset was asked
        // for: what they hold now was set since, and stays.
        engine.resetGm2Parts();
    }

    applyHostSettings();

    // At sample 0 the engine plays the host-parameter NRPNs of changes made
    // before anything still queued, then the oldest queued messages, as many
    // as the block's length allows, then the NRPNs of changes made after
    // those, then the host's own events. The rest of the queue waits for the
    // next blocks; a share never ends inside an edit (see drainQueue).
    SlotWriter atStart (blockStart.data(), blockStart.size());
    const auto limit = drainLimit (buffer.getNumSamples(), engine.sampleRate);
    applyHostEqualisers (atStart, messagesDrained);
    messagesDrained += drainQueue (uiMidiFifo, uiMidiQueue.data(), atStart, available, limit, maxSequenceTail);
    applyHostEqualisers (atStart, messagesDrained);

    // The engine publishes its parts at the end of the block, stamped with
    // what of the queue they hold.
    engine.partsStamp = resetWord (resetsTaken, messagesDrained);
    engine.renderBlock (buffer, outputChannels(), atStart.written(), hostMidi);

    commitHostParameters();
}

void ORV1Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& hostMidi)
{
    processBlock (buffer, hostMidi);
    buffer.clear();
}

int32_t ORV1Processor::queryIAudioProcessor (const Steinberg::TUID iid, void** obj)
{
    if (std::memcmp (iid, DirectHostMidi::iid, sizeof (DirectHostMidi::iid)) != 0)
        return juce::VST3ClientExtensions::queryIAudioProcessor (iid, obj);

    // An answer holds a reference, as every queryInterface answer does; the
    // object's count does nothing, as it lives as long as this processor.
    directHostMidi.addRef();
    *obj = static_cast<Steinberg::FUnknown*> (&directHostMidi);
    return Steinberg::kResultOk;
}

int ORV1Processor::drainLimit (int numSamples, double sampleRate) noexcept
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    const auto share = std::min ((double) maxDrainPerBlock, std::round (numSamples * drainPerSecond / rate));
    return std::max (minDrainPerBlock, (int) share);
}

SoundEngine::OutputChannels ORV1Processor::outputChannels() const noexcept
{
    // The host's buffer holds the enabled buses only, one after another: an
    // output's channels are found by its place among them, never by its number.
    SoundEngine::OutputChannels channels;

    for (int k = 0; k < SoundEngine::numOutputs; ++k)
    {
        const auto* bus = getBus (false, k);
        channels[(size_t) k] = bus != nullptr && bus->getNumberOfChannels() == 2
                                 ? getChannelIndexInProcessBlockBuffer (false, k, 0)
                                 : -1;
    }

    return channels;
}

int ORV1Processor::skipQueuedBefore (int64_t position) noexcept
{
    // What was queued before a reset would be undone by it: it is passed
    // over unplayed, in one step whatever its length. Counted again here,
    // after the request was taken: a message queued just before the reset
    // was asked for may have come after the block's first count.
    const auto skipped = (int) juce::jlimit<int64_t> (0, uiMidiFifo.getNumReady(), position - messagesDrained);
    uiMidiFifo.finishedRead (skipped);
    messagesDrained += skipped;
    return skipped;
}

void ORV1Processor::applyHostSettings() noexcept
{
    auto effects = SettingsWords::unpackEffects (engine.effectsWord.load());
    auto system  = SettingsWords::unpackSystem (engine.systemWord.load());
    uint32_t changedKinds = 0;

    for (auto& entry : hostParameters.entries)
    {
        if (entry.kind == Kind::partEqOn || entry.kind == Kind::partEqBand)
            continue;

        const auto v = HostParameters::readHostValueQuickly (entry);

        if (v == entry.lastValue.load())
            continue;

        entry.pendingValue = v;
        entry.pending = true;
        changedKinds |= 1u << entry.kind;

        switch (entry.kind)
        {
            case Kind::reverbOn:       effects.reverbOn = v != 0;     break;
            case Kind::reverbType:     effects.reverbType = v;        break;
            case Kind::reverbTime:     effects.reverbTime = v;        break;
            case Kind::chorusOn:       effects.chorusOn = v != 0;     break;
            case Kind::chorusType:     effects.chorusType = v;        break;
            case Kind::chorusRate:     effects.chorusRate = v;        break;
            case Kind::chorusDepth:    effects.chorusDepth = v;       break;
            case Kind::chorusFeedback: effects.chorusFeedback = v;    break;
            case Kind::chorusToReverb: effects.chorusToReverb = v;    break;
            case Kind::masterVolume:   system.masterVolume = v;       break;
            case Kind::masterTune:     system.masterTune = v;         break;
            case Kind::keyShift:       system.keyShift = v;           break;
            default:             break;
        }
    }

    // The editor may store a whole word between the read above and the write
    // below; rebuilding on a compare-exchange keeps its edit of the fields the
    // host did not touch.
    auto changed = [changedKinds] (int kind) { return (changedKinds & (1u << kind)) != 0; };

    auto mergeEffects = [&] (EffectSettings e)
    {
        if (changed (Kind::reverbOn))       e.reverbOn       = effects.reverbOn;
        if (changed (Kind::reverbType))     e.reverbType     = effects.reverbType;
        if (changed (Kind::reverbTime))     e.reverbTime     = effects.reverbTime;
        if (changed (Kind::chorusOn))       e.chorusOn       = effects.chorusOn;
        if (changed (Kind::chorusType))     e.chorusType     = effects.chorusType;
        if (changed (Kind::chorusRate))     e.chorusRate     = effects.chorusRate;
        if (changed (Kind::chorusDepth))    e.chorusDepth    = effects.chorusDepth;
        if (changed (Kind::chorusFeedback)) e.chorusFeedback = effects.chorusFeedback;
        if (changed (Kind::chorusToReverb)) e.chorusToReverb = effects.chorusToReverb;
        return e;
    };

    auto mergeSystem = [&] (SystemSettings s)
    {
        if (changed (Kind::masterVolume))   s.masterVolume   = system.masterVolume;
        if (changed (Kind::masterTune))     s.masterTune     = system.masterTune;
        if (changed (Kind::keyShift))       s.keyShift       = system.keyShift;
        return s;
    };

    constexpr uint32_t effectKinds = (1u << (Kind::chorusToReverb + 1)) - 1;
    constexpr uint32_t systemKinds = (1u << Kind::masterVolume) | (1u << Kind::masterTune) | (1u << Kind::keyShift);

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

void ORV1Processor::applyHostEqualisers (MidiSink& messages, int64_t playedThrough) noexcept
{
    // The part equalisers are parts' settings, which queued edits change
    // too: of the two, the later one wins. A host change plays once the
    // queue has played every message queued before the change was made,
    // right after them (or after the rest of their block's share).
    for (auto& entry : hostParameters.entries)
    {
        if ((entry.kind != Kind::partEqOn && entry.kind != Kind::partEqBand) || entry.pending)
            continue;

        const auto v = HostParameters::readHostValueQuickly (entry);

        // A change dated behind a waiting transfer that a reset dropped
        // waits no longer than for what is queued.
        if (v == entry.lastValue.load() || std::min (entry.changedAt.load(), hostClock.load()) > playedThrough)
            continue;

        entry.pendingValue = v;
        entry.pending = true;

        if (entry.kind == Kind::partEqOn)
            addNrpn (messages, entry.part + 1, eqNrpnMsb, eqOnNrpn, v != 0 ? 127 : 0);
        else
            addNrpn (messages, entry.part + 1, eqNrpnMsb, eqBandNrpn[(size_t) entry.band], v);
    }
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

    MidiSlot slot {};
    std::memcpy (slot.bytes, message.getRawData(), (size_t) size);
    slot.length = size;

    const juce::ScopedLock lock (uiMidiLock);
    queueEdit ({ &slot, 1 });
}

void ORV1Processor::queueMidiGroup (const juce::MidiBuffer& group)
{
    std::vector<MidiSlot> slots;
    slots.reserve ((size_t) group.getNumEvents());

    for (const auto event : group)
    {
        if (event.numBytes < 1 || event.numBytes > 3)
            continue;

        auto& slot = slots.emplace_back();
        std::memcpy (slot.bytes, event.data, (size_t) event.numBytes);
        slot.length = event.numBytes;
        slot.joinsNext = true;
    }

    // Blocks play the group whole, too: one that reaches into it finishes it.
    if (! slots.empty())
        slots.back().joinsNext = false;

    // Queued one by one, a block could start between two messages of the
    // edit, or a full queue could drop one from its middle: the data entry
    // would then change whatever parameter was selected before.
    const juce::ScopedLock lock (uiMidiLock);
    queueEdit (slots);
}

void ORV1Processor::queueEdit (std::span<const MidiSlot> messages)
{
    // Notes and the panic's messages change no part: they never wait. What
    // else comes while a transfer waits for room waits behind it, unless
    // the two would no longer fit into an empty queue.
    auto changesNoPart = [] (const MidiSlot& m)
    {
        const auto type = m.bytes[0] & 0xf0;
        return m.length == 3 && (type == 0x80 || type == 0x90 || (type == 0xb0 && (m.bytes[1] == 120 || m.bytes[1] == 123)));
    };

    if (! transferWaiting || std::all_of (messages.begin(), messages.end(), changesNoPart))
    {
        writeToQueue (messages);        // full: dropped, never waited for
        return;
    }

    if (waitingMessages.size() + messages.size() <= (size_t) editRoom)
    {
        waitingMessages.insert (waitingMessages.end(), messages.begin(), messages.end());
        ++queueChanges;
        updateHostClock();
    }
}

void ORV1Processor::updateHostClock() noexcept
{
    hostClock.store (messagesQueued + (transferWaiting ? (int64_t) waitingMessages.size() : 0));
}

bool ORV1Processor::writeToQueue (std::span<const MidiSlot> messages) noexcept
{
    // The caller holds uiMidiLock. One finishedWrite for all of them: the
    // audio thread sees either none or every one.
    const auto count = (int) messages.size();

    if (count == 0)
        return true;

    // The room that must stay free once these are in: a note-off for each
    // key left sounding, and a panic unless these end every channel.
    auto keys = keysQueuedOn;
    uint32_t channelsEnded = 0;

    for (const auto& m : messages)
    {
        if (m.length < 3 || m.bytes[0] < 0x80 || m.bytes[0] >= 0xf0)
            continue;

        const auto channel = m.bytes[0] & 0x0f;
        const auto type = m.bytes[0] & 0xf0;
        const auto key = (size_t) (channel * 128 + (m.bytes[1] & 0x7f));

        if (type == 0x90 && m.bytes[2] > 0)
        {
            keys.set (key);
            channelsEnded &= ~(1u << channel);
        }
        else if (type == 0x80 || type == 0x90)
        {
            keys.reset (key);
        }
        else if (type == 0xb0 && (m.bytes[1] == 120 || m.bytes[1] == 123))
        {
            for (size_t k = 0; k < 128; ++k)
                keys.reset ((size_t) channel * 128 + k);

            channelsEnded |= 1u << channel;
        }
    }

    const auto endsAll = channelsEnded == (1u << SynthState::numParts) - 1;
    const auto keep = (int) keys.count() + (endsAll ? 0 : panicMessages);

    if (uiMidiFifo.getFreeSpace() - count < keep)
        return false;

    int start1, size1, start2, size2;
    uiMidiFifo.prepareToWrite (count, start1, size1, start2, size2);
    std::copy_n (messages.data(), size1, uiMidiQueue.data() + start1);
    std::copy_n (messages.data() + size1, size2, uiMidiQueue.data() + start2);
    uiMidiFifo.finishedWrite (count);
    messagesQueued += count;
    ++queueChanges;
    keysQueuedOn = keys;
    updateHostClock();
    return true;
}

void ORV1Processor::applyPartStates (const std::array<PartState, SynthState::numParts>& parts)
{
    // Built before the lock: a whole transfer is up to 62432 messages. It
    // replaces a transfer still waiting, and the edits made since that one.
    std::vector<MidiSlot> built ((size_t) largestTransfer);
    SlotWriter transfer (built.data(), built.size());

    for (int p = 0; p < SynthState::numParts; ++p)
        addPartStateMessages (transfer, p + 1, parts[(size_t) p]);

    built.resize (transfer.written().size());

    const juce::ScopedLock lock (uiMidiLock);
    std::swap (waitingMessages, built);
    transferWaiting = ! queueTransfer();
    ++queueChanges;
    updateHostClock();
}

void ORV1Processor::queueWaitingTransfer()
{
    const juce::ScopedLock lock (uiMidiLock);

    if (transferWaiting)
        transferWaiting = ! queueTransfer();

    updateHostClock();
}

bool ORV1Processor::queueTransfer()
{
    // The caller holds uiMidiLock. A transfer enters the queue whole or not
    // at all, and becomes visible to the audio thread at once: blocks then
    // play it in shares. One that finds no room waits for the timer; being
    // a whole state, it supersedes whatever it comes after. Snapshots read
    // it where it is, in the queue or waiting.
    if (! writeToQueue (waitingMessages))
        return false;

    waitingMessages.clear();
    return true;
}

void ORV1Processor::requestReset()
{
    const juce::ScopedLock lock (uiMidiLock);

    // Everything queued so far comes before the reset and would be undone
    // by it; the notes among it end with it.
    resetRequest.store (resetWord (++resetsAsked, messagesQueued));
    transferWaiting = false;
    waitingMessages.clear();
    keysQueuedOn.reset();
    ++queueChanges;
    updateHostClock();
    storeSettingsWords (EffectSettings{}, SystemSettings{});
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

PartState ORV1Processor::getPartState (int part) const
{
    return currentParts()[(size_t) juce::jlimit (0, SynthState::numParts - 1, part)];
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
        state.mute[(size_t) i] = engine.muted[(size_t) i].load();
        state.solo[(size_t) i] = engine.soloed[(size_t) i].load();
        state.output[(size_t) i] = engine.partOutput[(size_t) i].load();
    }

    state.parts = currentParts();
    return state;
}

std::array<PartState, SynthState::numParts> ORV1Processor::currentParts() const
{
    // Under the writers' lock the queue stands still: no message, reset or
    // transfer comes in meanwhile, and no slot is written again.
    const juce::ScopedLock lock (uiMidiLock);

    // The copy holds the parts as the engine left them after playing the
    // first `played` queued messages. The ring still holds all the others
    // unless the copy is older than the blocks that made their room: a
    // newer copy comes at the end of the block that did.
    for (;;)
    {
        engine.readPublishedParts (published);

        if (messagesQueued - positionOf (published.stamp) <= queueCapacity)
            break;

        std::this_thread::yield();
    }

    if (published.sequence == shownSequence && queueChanges == shownChanges)
        return shownParts;

    // A reset the engine has not taken yet: it plays the messages queued
    // after it on the default parts, and skips the others.
    PartStateReader reader;
    int64_t from = positionOf (published.stamp);

    if (numberOf (published.stamp) != shortNumber (resetsAsked))
    {
        shownParts = makeGm2DefaultParts();
        from = positionOf (resetRequest.load());
    }
    else
    {
        shownParts = published.parts;
        reader.startFrom (published.selections, published.bankMsb, published.bankLsb);
    }

    for (auto n = from, end = messagesQueued; n < end; ++n)
    {
        const auto& m = uiMidiQueue[(size_t) (n % queueCapacity)];
        reader.read (shownParts, m.bytes, m.length);
    }

    if (transferWaiting)
        for (const auto& m : waitingMessages)
            reader.read (shownParts, m.bytes, m.length);

    shownSequence = published.sequence;
    shownChanges = queueChanges;
    return shownParts;
}

//==============================================================================
void ORV1Processor::timerCallback()
{
    queueWaitingTransfer();
    hostParameters.updateFromEngine (engine, currentParts());
}

void ORV1Processor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = getSynthState();
    hostParameters.addUnappliedHostValues (state);
    writeStateBlock (state, destData, hostParameters.valuesBetweenSettings());
}

void ORV1Processor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::ValueTree hostValues;
    const auto restored = readStateBlock (data, sizeInBytes, &hostValues);

    if (! restored.has_value())
        return;

    const auto& state = *restored;
    uiScale.exchange (state.uiScale);

    if (engine.getSoundBankPath() != state.soundFont)
        engine.changeSoundBank (state.soundFont, true);

    storeSettingsWords (state.effects, state.system);
    displayColour.exchange (state.displayColour);

    if (auto* editor = dynamic_cast<ORV1Editor*> (getActiveEditor()))
    {
        editor->setScale (state.uiScale);
        editor->setDisplayColour (state.displayColour);
    }

    for (size_t i = 0; i < SynthState::numParts; ++i)
    {
        engine.muted[i].exchange (state.mute[i]);
        engine.soloed[i].exchange (state.solo[i]);
        engine.partOutput[i].exchange (juce::jlimit (0, 3, state.output[i]));
    }

    applyPartStates (state.parts);

    // The host reads its parameters back as soon as this returns.
    hostParameters.showRestoredState (getSynthState(), hostValues);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ORV1Processor();
}
