#include "SoundEngine.h"

#include "gm2/Gm2Sounds.h"
#include "platform/ProductFolder.h"

namespace
{
    // FluidSynth's log levels and the modulator and generator numbers that
    // the start sequence uses.
    enum { logPanic = 0, logError = 1, logWarning = 2, logInfo = 3, logDebug = 4 };
    enum { modSourceVelocity = 2, modSourceCC = 16, modSwitch = 12, modNegativeUnipolar = 1 };
    enum { genVibLfoToPitch = 6, genFilterFc = 8 };

    constexpr int gm2DrumPart = 9;      // part 10

    // Preset names are 8-bit text of no declared code page: one character per byte.
    juce::String latin1 (const char* text)
    {
        juce::String result;

        for (auto* p = text; *p != 0; ++p)
            result += juce::String::charToString ((juce::juce_wchar) (unsigned char) *p);

        return result;
    }

    juce::String sampleRateText (double rate)
    {
        // Whole rates read as integers ("48000"), as every host uses them.
        return rate == std::floor (rate) ? juce::String ((juce::int64) rate)
                                         : juce::String (rate);
    }
}

//==============================================================================
SoundEngine::SoundEngine()
{
    const auto defaults = makeGm2DefaultParts();

    for (int m = 0; m < numParts; ++m)
    {
        parts[(size_t) m] = defaults[(size_t) m];
        pendingBankMsb[(size_t) m] = defaults[(size_t) m].bankMsb;
    }
}

SoundEngine::~SoundEngine()
{
    stopSynth();
}

juce::File SoundEngine::productDataFolder()
{
    return ::productDataFolder();
}

juce::File SoundEngine::defaultSoundBankFile()
{
    return productDataFolder().getChildFile (ORVANTA_DEFAULT_BANK_FILE);
}

//==============================================================================
void SoundEngine::start (double newSampleRate)
{
    const juce::ScopedLock lock (audioLock);

    if (synth != nullptr && newSampleRate == sampleRate)
        return;

    stopSynth();

    fluid = FluidSynthApi::get();

    if (fluid == nullptr)
    {
        setStatusText ("FluidSynth not found: " + FluidSynthApi::loadError());
        return;
    }

    // Warnings and information would go to the host's console; errors and
    // panics keep the library's own handler.
    for (auto level : { logWarning, logInfo, logDebug })
        fluid->fluid_set_log_function (level, nullptr, nullptr);

    oversampling = newSampleRate > maxSynthRate ? 2 : 1;

    fluidSettings = fluid->new_fluid_settings();
    fluid->fluid_settings_setnum (fluidSettings, "synth.sample-rate", newSampleRate / oversampling);
    fluid->fluid_settings_setint (fluidSettings, "synth.midi-channels", 16);
    fluid->fluid_settings_setint (fluidSettings, "synth.polyphony", maxVoices);
    fluid->fluid_settings_setnum (fluidSettings, "synth.gain", 0.36);
    fluid->fluid_settings_setint (fluidSettings, "synth.audio-channels", numParts);
    fluid->fluid_settings_setint (fluidSettings, "synth.audio-groups", numParts);
    fluid->fluid_settings_setint (fluidSettings, "synth.effects-groups", numFxGroups);
    fluid->fluid_settings_setint (fluidSettings, "synth.reverb.active", 0);
    fluid->fluid_settings_setint (fluidSettings, "synth.chorus.active", 0);

    synth = fluid->new_fluid_synth (fluidSettings);

    if (synth == nullptr)
    {
        stopSynth();
        setStatusText ("FluidSynth could not start");
        return;
    }

    removeDefaultModulators();

    fluid->fluid_synth_set_reverb_on (synth, 1);
    fluid->fluid_synth_set_chorus_on (synth, 1);

    // The parts' own groups deliver raw sends, for the engine's effect units:
    // FluidSynth fills the send buffers while any group's unit is on, and runs
    // only the units that are on over them. The spare group is switched on
    // last, so that the library sees a unit on whatever state it started in.
    for (int group = 0; group < numParts; ++group)
    {
        fluid->fluid_synth_reverb_on (synth, group, 0);
        fluid->fluid_synth_chorus_on (synth, group, 0);
    }

    fluid->fluid_synth_reverb_on (synth, numParts, 1);
    fluid->fluid_synth_chorus_on (synth, numParts, 1);

    const auto error = loadSoundBank (getSoundBankPath(), true);

    if (soundFontId == -1)
    {
        stopSynth();
        setStatusText (error);
        return;
    }

    sampleRate = newSampleRate;
    allocateRenderBuffers();

    for (auto& unit : effectUnits)
        unit.prepare (newSampleRate);

    tailLength = (int) (newSampleRate * 12.0);
    tailRemaining.fill (0);

    for (auto& eq : partEq)
        eq.deactivate();

    const auto system = SettingsWords::unpackSystem (systemWord.load());
    masterVolume = system.masterVolume;
    masterTune   = system.masterTune;
    keyShift     = system.keyShift;

    // The parts survive every restart: the new synthesiser takes them over.
    for (int part = 0; part < numParts; ++part)
        selectProgram (part);

    reportStatus();
}

void SoundEngine::removeDefaultModulators()
{
    velocityFilterRemoved = false;

    // Velocity to filter cut-off: GM2 sounds take their brightness from the
    // sound controllers, not from how hard a key is struck.
    if (auto* mod = fluid->new_fluid_mod())
    {
        fluid->fluid_mod_set_source1 (mod, modSourceVelocity, modNegativeUnipolar);
        fluid->fluid_mod_set_source2 (mod, modSourceVelocity, modSwitch);
        fluid->fluid_mod_set_dest (mod, genFilterFc);
        velocityFilterRemoved = fluid->fluid_synth_remove_default_mod (synth, mod) == 0;
        fluid->delete_fluid_mod (mod);
    }

    // Modulation wheel to vibrato depth: the engine drives that generator
    // itself, from the wheel and the part's modulation depth range.
    if (auto* mod = fluid->new_fluid_mod())
    {
        fluid->fluid_mod_set_source1 (mod, 1, modSourceCC);
        fluid->fluid_mod_set_source2 (mod, 0, 0);
        fluid->fluid_mod_set_dest (mod, genVibLfoToPitch);
        fluid->fluid_synth_remove_default_mod (synth, mod);
        fluid->delete_fluid_mod (mod);
    }
}

void SoundEngine::allocateRenderBuffers()
{
    dryStorage.assign ((size_t) (renderChannels * passFrames), 0.0f);
    sendStorage.assign ((size_t) (renderChannels * passFrames), 0.0f);
    scratchBuffer.assign ((size_t) passFrames, 0.0f);

    for (int k = 0; k < renderChannels; ++k)
        dryBuffers[(size_t) k] = dryStorage.data() + k * passFrames;

    // FluidSynth orders each group's sends as reverb L, reverb R, chorus L,
    // chorus R; the left halves are the part's sends, the right halves all go
    // to one scratch buffer that nothing reads.
    fxBuffers.fill (scratchBuffer.data());

    for (int j = 0; j < renderChannels; ++j)
        fxBuffers[(size_t) (2 * j)] = sendStorage.data() + j * passFrames;

    // Upsampled passes hold one frame more: an odd pass leaves one frame of
    // the last synthesised pair for the next pass.
    upsampledStorage.assign (oversampling > 1 ? (size_t) (2 * renderChannels * (passFrames + 1)) : 0, 0.0f);
    upsampledCarry.fill (0.0f);
    carriedFrames = 0;

    for (auto& upsampler : upsamplers)
        upsampler.reset();
}

void SoundEngine::stopSynth()
{
    if (synth != nullptr)
    {
        fluid->delete_fluid_synth (synth);
        synth = nullptr;
    }

    if (fluidSettings != nullptr)
    {
        fluid->delete_fluid_settings (fluidSettings);
        fluidSettings = nullptr;
    }

    sampleRate = 0.0;
    soundFontId = -1;
}

void SoundEngine::resetGm2() noexcept
{
    if (synth != nullptr)
        fluid->fluid_synth_system_reset (synth);

    effectsWord.store (SettingsWords::defaultEffects);
    systemWord.store (SettingsWords::defaultSystem);
    masterVolume = 127;
    masterTune = 4400;
    keyShift = 0;

    rpnStates.fill (RpnState{});
    modWheel.fill (0);
    // In place, part by part: a whole default set would be a large temporary
    // on the audio thread's stack.
    for (int m = 0; m < numParts; ++m)
    {
        auto& part = parts[(size_t) m];
        part = PartState{};

        if (m == gm2DrumPart)
        {
            part.drum = true;
            part.bankMsb = 120;
            part.resetDrumNotes();
        }

        pendingBankMsb[(size_t) m] = parts[(size_t) m].bankMsb;
        pendingBankLsb[(size_t) m] = 0;
    }
}

//==============================================================================
void SoundEngine::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept
{
    if (synth == nullptr || buffer.getNumChannels() < 2)
    {
        buffer.clear();
        return;
    }

    applySystemSettings();

    const auto numSamples = buffer.getNumSamples();
    BlockRender block { buffer, juce::jlimit (1, numOutputs, buffer.getNumChannels() / 2) };

    // Each event is interpreted once everything before it has been rendered.
    for (const auto event : midi)
    {
        renderUntil (block, juce::jlimit (0, numSamples, event.samplePosition));
        interpretEvent (event.getMessage());
    }

    renderUntil (block, numSamples);

    // A change of master volume glides over one block.
    const auto gain = (float) std::pow (masterVolume / 127.0, 2.0);

    if (! (gain == lastGain && gain == 1.0f) && ! buffer.hasBeenCleared())
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGainRamp (channel, 0, numSamples, lastGain, gain);

    lastGain = gain;
}

void SoundEngine::renderUntil (BlockRender& block, int target) noexcept
{
    while (block.pos < target)
    {
        const auto h = juce::jmin (target - block.pos, passFrames);

        // Outputs the host lacks play on output 1.
        float* outLeft[numOutputs];
        float* outRight[numOutputs];

        for (int k = 0; k < numOutputs; ++k)
        {
            const auto channel = k < block.numOutputs ? 2 * k : 0;
            outLeft[k]  = block.buffer.getWritePointer (channel, block.pos);
            outRight[k] = block.buffer.getWritePointer (channel + 1, block.pos);
        }

        float* dry[renderChannels];
        const float* sends[renderChannels];
        synthesise (h, dry, sends);

        for (int k = 0; k < numOutputs; ++k)
        {
            juce::FloatVectorOperations::clear (outLeft[k], h);
            juce::FloatVectorOperations::clear (outRight[k], h);

            for (auto* bus : busBuffers[k])
                juce::FloatVectorOperations::clear (bus, h);
        }

        bool used[numOutputs] = {};

        for (int p = 0; p < numParts; ++p)
        {
            const auto& part = parts[(size_t) p];
            auto* left  = dry[2 * p];
            auto* right = dry[2 * p + 1];

            partEq[(size_t) p].process (part, sampleRate, left, right, h);

            auto o = partOutput[(size_t) p].load();

            if (o >= block.numOutputs)
                o = 0;

            used[o] = true;
            juce::FloatVectorOperations::add (outLeft[o], left, h);
            juce::FloatVectorOperations::add (outRight[o], right, h);

            auto& bus = busBuffers[o];

            if (part.drum)
            {
                // A drum part's sends come from FluidSynth, which carries each
                // note's own send level; the mono send feeds both sides.
                if (part.reverb > 0)
                {
                    const auto g = (float) part.reverb * 0.70710677f / 127.0f;
                    juce::FloatVectorOperations::addWithMultiply (bus[0], sends[2 * p], g, h);
                    juce::FloatVectorOperations::addWithMultiply (bus[1], sends[2 * p], g, h);
                }

                if (part.chorus > 0)
                {
                    const auto g = (float) part.chorus * 0.70710677f / 127.0f;
                    juce::FloatVectorOperations::addWithMultiply (bus[2], sends[2 * p + 1], g, h);
                    juce::FloatVectorOperations::addWithMultiply (bus[3], sends[2 * p + 1], g, h);
                }
            }
            else
            {
                // A melodic part sends its equalised stereo signal.
                if (part.reverb > 0)
                {
                    const auto g = (float) part.reverb / 127.0f;
                    juce::FloatVectorOperations::addWithMultiply (bus[0], left, g, h);
                    juce::FloatVectorOperations::addWithMultiply (bus[1], right, g, h);
                }

                if (part.chorus > 0)
                {
                    const auto g = (float) part.chorus / 127.0f;
                    juce::FloatVectorOperations::addWithMultiply (bus[2], left, g, h);
                    juce::FloatVectorOperations::addWithMultiply (bus[3], right, g, h);
                }
            }
        }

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

        block.pos += h;

        const auto voices = fluid->fluid_synth_get_active_voice_count (synth);
        voicesNow.store (voices);

        if (voices > voicePeak.load())
            voicePeak.store (voices);
    }
}

void SoundEngine::synthesise (int frames, float** dry, const float** sends) noexcept
{
    auto render = [this] (int n)
    {
        // FluidSynth mixes into the buffers it is given.
        for (auto* block : dryBuffers)
            juce::FloatVectorOperations::clear (block, n);

        for (int j = 0; j < renderChannels; ++j)
            juce::FloatVectorOperations::clear (sendStorage.data() + j * passFrames, n);

        juce::FloatVectorOperations::clear (scratchBuffer.data(), n);
        fluid->fluid_synth_process (synth, n, (int) fxBuffers.size(), fxBuffers.data(), renderChannels, dryBuffers.data());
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

    // Half-rate synthesis: render the pairs this pass still lacks, upsample
    // them behind the frame carried from the last pass, and carry what is left.
    const auto synthFrames = (frames - carriedFrames + 1) / 2;

    if (synthFrames > 0)
        render (synthFrames);

    for (int k = 0; k < 2 * renderChannels; ++k)
    {
        auto* out = upsampledStorage.data() + k * (passFrames + 1);
        const float* in = k < renderChannels ? dryBuffers[(size_t) k]
                                             : sendStorage.data() + (k - renderChannels) * passFrames;

        if (carriedFrames > 0)
            out[0] = upsampledCarry[(size_t) k];

        if (synthFrames > 0)
            upsamplers[(size_t) k].process (in, synthFrames, out + carriedFrames);

        if (carriedFrames + 2 * synthFrames > frames)
            upsampledCarry[(size_t) k] = out[frames];

        if (k < renderChannels)
            dry[k] = out;
        else
            sends[k - renderChannels] = out;
    }

    carriedFrames = carriedFrames + 2 * synthFrames - frames;
}

void SoundEngine::interpretEvent (const juce::MidiMessage& message) noexcept
{
    const auto channel = message.getChannel() - 1;

    if (channel < 0)
        return;

    if (message.isNoteOn())
        fluid->fluid_synth_noteon (synth, channel, message.getNoteNumber(), message.getVelocity());
    else if (message.isNoteOff())
        fluid->fluid_synth_noteoff (synth, channel, message.getNoteNumber());
}

void SoundEngine::applySystemSettings() noexcept
{
    const auto system = SettingsWords::unpackSystem (systemWord.load());

    masterVolume = system.masterVolume;
    masterTune   = system.masterTune;
    keyShift     = system.keyShift;
}

//==============================================================================
bool SoundEngine::loadSoundFontFile (const juce::File& file)
{
    {
        // A wrong file is refused on its first 12 bytes, before the playing
        // bank is touched.
        juce::FileInputStream stream (file);
        char header[12] = {};

        if (! stream.openedOk() || stream.read (header, 12) != 12
              || std::memcmp (header, "RIFF", 4) != 0 || std::memcmp (header + 8, "sfbk", 4) != 0)
            return false;
    }

    if (soundFontId != -1)
    {
        fluid->fluid_synth_all_sounds_off (synth, -1);
        fluid->fluid_synth_sfunload (synth, soundFontId, 1);
        soundFontId = -1;
    }

    const auto id = fluid->fluid_synth_sfload (synth, file.getFullPathName().toRawUTF8(), 0);

    if (id == -1)
        return false;

    soundFontId = id;

    std::map<int, juce::String> names;

    if (auto* sfont = fluid->fluid_synth_get_sfont_by_id (synth, soundFontId))
    {
        fluid->fluid_sfont_iteration_start (sfont);

        while (auto* preset = fluid->fluid_sfont_iteration_next (sfont))
        {
            const auto key = fluid->fluid_preset_get_banknum (preset) * 128 + fluid->fluid_preset_get_num (preset);
            const auto* name = fluid->fluid_preset_get_name (preset);

            names[key] = latin1 (name).trim();
        }
    }

    {
        const juce::ScopedLock lock (infoLock);
        presetNames.swap (names);
    }

    return true;    // the old map is freed here, outside the lock
}

juce::String SoundEngine::loadSoundBank (const juce::String& path, bool fallBack)
{
    const auto defaultFile = defaultSoundBankFile();
    const auto file = path.isEmpty() ? defaultFile
                                     : juce::File::getCurrentWorkingDirectory().getChildFile (path);

    if (loadSoundFontFile (file))
    {
        const juce::ScopedLock lock (infoLock);
        soundBankPath = path;
        bankLabel = path.isEmpty() ? juce::String (defaultBankLabel) : file.getFileNameWithoutExtension();
        bankNote = {};
        return {};
    }

    const bool exists = file.existsAsFile();
    const auto error = (exists ? "Sound bank unreadable: " : "Sound bank not found: ") + file.getFullPathName();

    if (fallBack)
    {
        {
            const juce::ScopedLock lock (infoLock);
            soundBankPath = path;
            bankNote = path.isEmpty() ? juce::String()
                                      : file.getFileName() + (exists ? " unreadable, " : " not found, ") + defaultBankLabel;
        }

        if (! file.getFullPathName().equalsIgnoreCase (defaultFile.getFullPathName())
              && loadSoundFontFile (defaultFile))
        {
            const juce::ScopedLock lock (infoLock);
            bankLabel = defaultBankLabel;
        }

        return error;
    }

    // Without fall-back the bank that played keeps playing; only when
    // FluidSynth refused a file after the old bank was unloaded is it loaded
    // again.
    if (soundFontId == -1)
    {
        const auto remembered = getSoundBankPath();
        const auto previous = remembered.isEmpty() ? defaultFile
                                                   : juce::File::getCurrentWorkingDirectory().getChildFile (remembered);

        if (! loadSoundFontFile (previous))
            loadSoundFontFile (defaultFile);
    }

    return error;
}

juce::String SoundEngine::changeSoundBank (const juce::String& path, bool fallBack)
{
    const juce::ScopedLock lock (audioLock);

    if (synth == nullptr)
    {
        const juce::ScopedLock infoScope (infoLock);
        soundBankPath = path;
        return {};
    }

    const auto error = loadSoundBank (path, fallBack);

    if (soundFontId != -1)
        for (int part = 0; part < numParts; ++part)
            selectProgram (part);

    reportStatus();
    return error;
}

void SoundEngine::selectProgram (int part) noexcept
{
    const auto& p = parts[(size_t) part];
    fluid->fluid_synth_set_channel_type (synth, part, p.drum ? 1 : 0);

    int bank = p.drum ? 128 : 0;
    int program = p.program;

    if (! p.drum && p.bankMsb == 121 && p.bankLsb != 0)
    {
        if (const auto* sound = findGm2Sound (p.program, p.bankLsb))
        {
            bank = sound->sfBank;
            program = sound->sfProgram;
        }
    }

    if (auto* sfont = fluid->fluid_synth_get_sfont_by_id (synth, soundFontId))
    {
        if (fluid->fluid_sfont_get_preset (sfont, bank, program) == nullptr)
        {
            bank = p.drum ? 128 : 0;

            if (fluid->fluid_sfont_get_preset (sfont, bank, program) == nullptr)
                program = 0;
        }
    }

    fluid->fluid_synth_program_select (synth, part, soundFontId, bank, program);
}

juce::String SoundEngine::getSoundBankPath() const
{
    const juce::ScopedLock lock (infoLock);
    return soundBankPath;
}

juce::String SoundEngine::presetName (int bank, int program) const
{
    const juce::ScopedLock lock (infoLock);
    const auto found = presetNames.find (bank * 128 + program);
    return found != presetNames.end() ? found->second : juce::String();
}

//==============================================================================
juce::String SoundEngine::getStatusText() const
{
    const juce::ScopedLock lock (infoLock);
    return statusText;
}

void SoundEngine::setStatusText (const juce::String& text)
{
    const juce::ScopedLock lock (infoLock);
    statusText = text;
}

void SoundEngine::reportStatus()
{
    if (synth == nullptr)
        return;

    const juce::ScopedLock lock (infoLock);
    statusText = "FluidSynth " + juce::String (fluid->fluid_version_str())
               + ", " + (bankNote.isNotEmpty() ? bankNote : bankLabel)
               + ", " + sampleRateText (sampleRate) + " Hz"
               + (velocityFilterRemoved ? "" : " (velocity filter not removed)");
}
