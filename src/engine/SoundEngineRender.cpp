#include "SoundEngine.h"
#include "MelodicMix.h"
#include "Silence.h"

#include <algorithm>

//==============================================================================
SoundEngine::OutputChannels SoundEngine::packedOutputs (int numChannels) noexcept
{
    OutputChannels outputs;

    for (int k = 0; k < numOutputs; ++k)
        outputs[(size_t) k] = 2 * k + 1 < numChannels ? 2 * k : -1;

    return outputs;
}

void SoundEngine::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    renderBlock (buffer, packedOutputs (buffer.getNumChannels()), {}, midi);
}

void SoundEngine::renderBlock (juce::AudioBuffer<float>& buffer, const OutputChannels& outputs,
                               std::span<const MidiSlot> atStart, const juce::MidiBuffer& midi) noexcept
{
    BlockRender block { buffer, outputs };

    for (auto& channel : block.outputs)
        if (channel < 0 || channel + 1 >= buffer.getNumChannels())
            channel = -1;

    if (synth == nullptr || block.outputs[0] < 0)
    {
        buffer.clear();
        publishParts();
        return;
    }

    applySilencing();

    const auto effects = SettingsWords::unpackEffects (effectsWord.load());

    for (auto& unit : effectUnits)
        unit.update (effects);

    applySystemSettings();

    const auto numSamples = buffer.getNumSamples();

    for (const auto& message : atStart)
        interpretEvent (message.bytes, message.length);

    // Each event is interpreted once everything before it has been rendered.
    for (const auto event : midi)
    {
        renderUntil (block, juce::jlimit (0, numSamples, event.samplePosition));
        interpretEvent (event.data, event.numBytes);
    }

    renderUntil (block, numSamples);

    // Other threads see the parts as this block leaves them, all at once.
    publishParts();

    // A change of master volume glides over one block: after a block of no
    // length, over the next.
    const auto gain = (float) std::pow (masterVolume / 127.0, 2.0);

    if (! (gain == lastGain && gain == 1.0f) && ! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGainRamp (channel, 0, numSamples, lastGain, gain);

    if (numSamples > 0)
        lastGain = gain;
}

void SoundEngine::renderUntil (BlockRender& block, int target) noexcept
{
    while (block.pos < target)
    {
        const auto h = juce::jmin (target - block.pos, passFrames);
        StageTimes::Clock clock (stageTimes);

        // Every few blocks, before the first pass: until the next reading,
        // the parts given messages join the parts heard, so the set errs
        // only towards passing a buffer that stays silent.
        if (block.pos == 0 && ++blocksSinceListening >= listeningInterval)
        {
            listenForLiveParts();
            blocksSinceListening = 0;
            clock.lap (StageTimes::synthesis);
        }

        // Outputs the host lacks play on output 1.
        float* outLeft[numOutputs];
        float* outRight[numOutputs];

        for (int k = 0; k < numOutputs; ++k)
        {
            const auto channel = block.outputs[(size_t) k] >= 0 ? block.outputs[(size_t) k] : block.outputs[0];
            outLeft[k]  = block.buffer.getWritePointer (channel, block.pos);
            outRight[k] = block.buffer.getWritePointer (channel + 1, block.pos);
        }

        float* dry[renderChannels];
        const float* sends[renderChannels];
        synthesise (h, dry, sends, clock);

        for (int k = 0; k < numOutputs; ++k)
        {
            // An output the host lacks shares output 1's channels, cleared once.
            if (k == 0 || block.outputs[(size_t) k] >= 0)
            {
                juce::FloatVectorOperations::clear (outLeft[k], h);
                juce::FloatVectorOperations::clear (outRight[k], h);
            }

            // A bus that took no send in the last pass is still clear.
            for (int c = 0; c < EffectUnit::busChannels; ++c)
            {
                if (busClearFrames[k][c] < h)
                {
                    juce::FloatVectorOperations::clear (busBuffers[k][c], h);
                    busClearFrames[k][c] = h;
                }
            }
        }

        clock.lap (StageTimes::clearing);

        // The equalisers of all parts run together, lane by lane.
        PartEq::Lane lanes[renderChannels];
        int numLanes = 0;
        uint32_t partsFiltered = 0;

        for (int p = 0; p < numParts; ++p)
        {
            const auto added = partEq[(size_t) p].prepare (parts[(size_t) p], sampleRate, dry[2 * p], dry[2 * p + 1], h, lanes + numLanes);
            partsFiltered |= added > 0 ? 1u << p : 0u;
            numLanes += added;
        }

        PartEq::filterLanes (lanes, numLanes, h);
        clock.lap (StageTimes::equalisers);

        bool used[numOutputs] = {};

        auto send = [this, h] (int o, int channel, const float* source, float gain) noexcept
        {
            busClearFrames[o][channel] = 0;
            juce::FloatVectorOperations::addWithMultiply (busBuffers[o][channel], source, gain, h);
        };

        for (int p = 0; p < numParts; ++p)
        {
            const auto& part = parts[(size_t) p];
            auto* left  = dry[2 * p];
            auto* right = dry[2 * p + 1];

            auto o = partOutput[(size_t) p].load();

            if (block.outputs[(size_t) o] < 0)
                o = 0;

            used[o] = true;

            // At the host rate, a part the synthesiser was given no buffers
            // for holds the +0 they were cleared to, unless its equaliser rings.
            if (oversampling == 1 && ((partsLive | partsFiltered) >> p & 1u) == 0)
            {
                for (const auto channel : { 2 * p, 2 * p + 1 })
                    dryClearFrames[(size_t) channel] = juce::jmax (dryClearFrames[(size_t) channel], h);

                continue;
            }

            // A silent part adds nothing to its output or its sends; the
            // outputs and buses start from +0, so no sum there is ever -0
            // and skipping a zero leaves every bit as adding it would.
            const auto quietLeft  = quietnessOf (left, h);
            const auto quietRight = quietnessOf (right, h);
            const auto live = quietLeft == Quietness::sound || quietRight == Quietness::sound;

            // At the host rate these are the synthesiser's own buffers: one
            // that holds only +0 is as good as cleared for the next pass.
            if (oversampling == 1)
            {
                for (const auto& [channel, quiet] : { std::pair { 2 * p, quietLeft }, std::pair { 2 * p + 1, quietRight } })
                {
                    auto& frames = dryClearFrames[(size_t) channel];
                    frames = quiet == Quietness::clear ? juce::jmax (frames, h) : 0;
                }
            }

            if (part.drum)
            {
                if (live)
                {
                    juce::FloatVectorOperations::add (outLeft[o], left, h);
                    juce::FloatVectorOperations::add (outRight[o], right, h);
                }

                // A drum part's sends come from FluidSynth, which carries each
                // note's own send level; the mono send feeds both sides.
                if (part.reverb > 0 && ! isSilent (sends[2 * p], h))
                {
                    const auto g = (float) part.reverb * 0.70710677f / 127.0f;
                    send (o, 0, sends[2 * p], g);
                    send (o, 1, sends[2 * p], g);
                }

                if (part.chorus > 0 && ! isSilent (sends[2 * p + 1], h))
                {
                    const auto g = (float) part.chorus * 0.70710677f / 127.0f;
                    send (o, 2, sends[2 * p + 1], g);
                    send (o, 3, sends[2 * p + 1], g);
                }
            }
            else if (live)
            {
                // A melodic part sends its equalised stereo signal, added to
                // its output and its sends in one sweep.
                auto sendTo = [this, o] (int channel, int level) noexcept
                {
                    if (level <= 0)
                        return MelodicMix::Send {};

                    busClearFrames[o][channel] = 0;
                    busClearFrames[o][channel + 1] = 0;
                    return MelodicMix::Send { busBuffers[o][channel], busBuffers[o][channel + 1], (float) level / 127.0f };
                };

                MelodicMix::add (left, right, outLeft[o], outRight[o], sendTo (0, part.reverb), sendTo (2, part.chorus), h);
            }
        }

        clock.lap (StageTimes::mixing);

        // An output that no part uses any more keeps its effects ringing for
        // the length of a tail.
        for (int o = 0; o < numOutputs; ++o)
        {
            if (used[o])
                tailRemaining[(size_t) o] = tailLength;

            if (tailRemaining[(size_t) o] > 0)
            {
                const float* bus[EffectUnit::busChannels] = { busBuffers[o][0], busBuffers[o][1], busBuffers[o][2], busBuffers[o][3] };
                effectUnits[(size_t) o].process (bus, outLeft[o], outRight[o], h);
                tailRemaining[(size_t) o] -= h;
            }
        }

        clock.lap (StageTimes::effects);
        block.pos += h;

        // The synthesiser's own count of active voices runs ahead of the
        // voices that sound, past the polyphony even, while voices it took
        // over or ended wait for its next block: count the voices it lists
        // as playing instead.
        fluid->fluid_synth_get_voicelist (synth, voiceList.data(), maxVoices, -1);
        const auto voices = (int) (std::find (voiceList.begin(), voiceList.end(), nullptr) - voiceList.begin());
        voicesNow.store (voices);

        if (voices > voicePeak.load())
            voicePeak.store (voices);

        clock.lap (StageTimes::synthesis);

        if (stageTimes != nullptr)
            ++stageTimes->passes;
    }
}

void SoundEngine::listenForLiveParts() noexcept
{
    // A voice taken for a new note stops at once; one that ends by itself
    // stays listed until the synthesiser has rendered its last frame.
    fluid->fluid_synth_get_voicelist (synth, voiceList.data(), maxVoices, -1);
    uint32_t heard = 0;

    for (auto* voice : voiceList)
    {
        if (voice == nullptr)
            break;

        const auto channel = fluid->fluid_voice_get_channel (voice);
        heard |= juce::isPositiveAndBelow (channel, numParts) ? 1u << channel : allParts;
    }

    // A part whose notes wait starts them before the synthesiser renders.
    partsSounding = heard | partsWithDue;
}

void SoundEngine::synthesise (int frames, float** dry, const float** sends, StageTimes::Clock& clock) noexcept
{
    auto render = [this, &clock] (int n)
    {
        // FluidSynth mixes into the buffers it is given. A part that stayed
        // silent left its buffers cleared (tested in the mix).
        for (size_t k = 0; k < dryBuffers.size(); ++k)
            if (dryClearFrames[k] < n)
                juce::FloatVectorOperations::clear (dryBuffers[k], n);

        // Only a drum part's sends are read at the host rate: a melodic part
        // sends its equalised signal. Below the host rate the upsamplers read
        // every block.
        for (int j = 0; j < renderChannels; ++j)
            if (oversampling > 1 || parts[(size_t) (j / 2)].drum)
                juce::FloatVectorOperations::clear (sendStorage.data() + j * passFrames, n);

        clock.lap (StageTimes::clearing);

        // The synthesiser adds each of its 16 groups and their sends into
        // every buffer it is given, sounding or not: only the parts that may
        // sound get theirs, and only the sends that are read. FluidSynth orders each group's
        // sends as reverb L, reverb R, chorus L, chorus R; the left halves
        // carry the part's sends, the right halves are never read.
        partsLive = skipSilentParts ? partsSounding | (bufferedFrames > 0 ? partsBuffered : 0u) : allParts;

        const bool newBlock = n > bufferedFrames;

        if (newBlock)
        {
            // The notes and offsets due are heard from the block the
            // synthesiser is about to render; given now, each goes once
            // through its queue.
            giveAllDue (true);
            giveChannelGens();

            bufferedFrames = (synthBlockFrames - (n - bufferedFrames) % synthBlockFrames) % synthBlockFrames;
            partsBuffered = partsSounding;

            // The synthesiser renders a block of its own, and with it ends
            // the voices that all sound off marked.
            partsCut = 0;
        }
        else
        {
            bufferedFrames -= n;
        }

        for (int p = 0; p < numParts; ++p)
        {
            const auto live = (partsLive >> p) & 1u;
            const auto sendsRead = live && (oversampling > 1 || parts[(size_t) p].drum);

            passDryBuffers[(size_t) (2 * p)]     = live ? dryBuffers[(size_t) (2 * p)] : nullptr;
            passDryBuffers[(size_t) (2 * p + 1)] = live ? dryBuffers[(size_t) (2 * p + 1)] : nullptr;
            fxBuffers[(size_t) (4 * p)]     = sendsRead ? sendStorage.data() + 2 * p * passFrames : nullptr;
            fxBuffers[(size_t) (4 * p + 2)] = sendsRead ? sendStorage.data() + (2 * p + 1) * passFrames : nullptr;
        }

        fluid->fluid_synth_process (synth, n, (int) fxBuffers.size(), fxBuffers.data(), renderChannels, passDryBuffers.data());

        // The synthesiser took its queue as it rendered: the next block has
        // the whole room.
        if (newBlock)
        {
            eventRoom = eventRoomPerBlock;
            partVoicesRead = false;
        }

        clock.lap (StageTimes::synthesis);
    };

    if (oversampling == 1)
    {
        render (frames);

        for (int k = 0; k < renderChannels; ++k)
        {
            dry[k] = dryBuffers[(size_t) k];
            sends[k] = sendStorage.data() + k * passFrames;
        }

        return;
    }

    // Synthesis at a half or a quarter of the rate: render the frames this
    // pass still lacks, upsample them behind the frames carried from the last
    // pass, and carry what is left.
    const auto synthFrames = (frames - carriedFrames + oversampling - 1) / oversampling;
    const auto produced = carriedFrames + oversampling * synthFrames;

    if (synthFrames > 0)
        render (synthFrames);

    for (int k = 0; k < 2 * renderChannels; ++k)
    {
        auto* out = upsampledStorage.data() + k * upsampledStride;
        const float* in = k < renderChannels ? dryBuffers[(size_t) k]
                                             : sendStorage.data() + (k - renderChannels) * passFrames;
        auto& carry = upsampledCarry[(size_t) k];

        std::copy_n (carry.begin(), carriedFrames, out);

        if (synthFrames > 0)
        {
            auto& stages = upsamplers;

            if (oversampling == 2)
            {
                stages[0][(size_t) k].process (in, synthFrames, out + carriedFrames);
            }
            else
            {
                stages[0][(size_t) k].process (in, synthFrames, halfwayStorage.data());
                stages[1][(size_t) k].process (halfwayStorage.data(), 2 * synthFrames, out + carriedFrames);
            }
        }

        std::copy (out + frames, out + produced, carry.begin());

        if (k < renderChannels)
            dry[k] = out;
        else
            sends[k - renderChannels] = out;
    }

    carriedFrames = produced - frames;
    clock.lap (StageTimes::upsampling);
}
