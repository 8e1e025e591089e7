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


    // Preset names are 8-bit text of no declared code page: one character per byte.
    juce::String latin1 (const char* text)
    {
        juce::String result;

        for (auto* p = text; *p != 0; ++p)
            result += juce::String::charToString ((juce::juce_wchar) (unsigned char) *p);

        return result;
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
        packPart (m);
    }

    publishParts();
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

    // A rate the synthesiser cannot run at, even divided, would leave it at
    // its own default rate and the parts out of tune.
    auto refuseRate = [&]
    {
        stopSynth();
        setStatusText ("Sample rate not supported: " + juce::String (newSampleRate) + " Hz");
    };

    oversampling = oversamplingFor (newSampleRate);

    if (oversampling == 0)
        return refuseRate();

    fluidSettings = fluid->new_fluid_settings();

    if (fluid->fluid_settings_setnum (fluidSettings, "synth.sample-rate", newSampleRate / oversampling) != 0)
        return refuseRate();

    fluid->fluid_settings_setint (fluidSettings, "synth.midi-channels", 16);
    fluid->fluid_settings_setint (fluidSettings, "synth.polyphony", maxVoices);
    fluid->fluid_settings_setnum (fluidSettings, "synth.gain", 0.36);
    fluid->fluid_settings_setint (fluidSettings, "synth.audio-channels", numParts);
    fluid->fluid_settings_setint (fluidSettings, "synth.audio-groups", numParts);
    fluid->fluid_settings_setint (fluidSettings, "synth.effects-groups", numFxGroups);
    fluid->fluid_settings_setint (fluidSettings, "synth.reverb.active", 0);
    fluid->fluid_settings_setint (fluidSettings, "synth.chorus.active", 0);

    // With its effects host active (and no effect loaded) the library fills
    // the send buffers although every reverb and chorus unit is off; with a
    // unit on it would run that unit through OpenMP, which allocates on the
    // audio thread in every pass.
    fluid->fluid_settings_setint (fluidSettings, "synth.ladspa.active", 1);

    synth = fluid->new_fluid_synth (fluidSettings);

    if (synth == nullptr)
    {
        stopSynth();
        setStatusText ("FluidSynth could not start");
        return;
    }

    measureSoundFontNrpnScales();
    removeDefaultModulators();

    fluid->fluid_synth_set_reverb_on (synth, 1);
    fluid->fluid_synth_set_chorus_on (synth, 1);

    // FluidSynth's own reverb and chorus stay off in every group: the send
    // buffers then carry each part's raw sends, for the engine's effect units.
    fluid->fluid_synth_reverb_on (synth, -1, 0);
    fluid->fluid_synth_chorus_on (synth, -1, 0);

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
    forgetTails();

    const auto system = SettingsWords::unpackSystem (systemWord.load());
    masterVolume = system.masterVolume;
    masterTune   = system.masterTune;
    keyShift     = system.keyShift;

    // The parts survive every restart: the new synthesiser takes them over.
    applyChannelModes();

    for (int part = 0; part < numParts; ++part)
        sendPartState (part);

    primeSynthesiser();
    reportStatus();
}

void SoundEngine::forgetTails() noexcept
{
    for (auto& unit : effectUnits)
        unit.clear();

    tailRemaining.fill (0);

    for (auto& eq : partEq)
        eq.deactivate();
}

int SoundEngine::oversamplingFor (double hostRate) noexcept
{
    if (! (hostRate >= minSynthRate))
        return 0;

    for (int factor = 1; factor <= maxOversampling; factor *= 2)
        if (hostRate / factor <= maxSynthRate)
            return factor;

    return 0;
}

void SoundEngine::primeSynthesiser()
{
    // The synthesiser's mixing buffers are first written by the first pass it
    // renders; let that happen here rather than on the audio thread. No voice
    // sounds yet and whole internal blocks are rendered, so the notes that
    // follow start on the same raster as without this pass.
    float* dry[renderChannels];
    const float* sends[renderChannels];
    StageTimes::Clock unmeasured (nullptr);
    synthesise (passFrames, dry, sends, unmeasured);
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

    for (int k = 0; k < renderChannels; ++k)
        dryBuffers[(size_t) k] = dryStorage.data() + k * passFrames;

    dryClearFrames.fill (0);
    std::fill (&busClearFrames[0][0], &busClearFrames[0][0] + numOutputs * 4, 0);
    passDryBuffers = {};
    fxBuffers = {};
    keysHeld = {};
    dropDue();
    partsRecut = 0;
    eventRoom = eventRoomPerBlock;
    partVoicesRead = false;
    partsSounding = allParts;
    partsBuffered = allParts;
    bufferedFrames = 0;     // a new synthesiser has rendered nothing
    blocksSinceListening = listeningInterval;
    partsLive = allParts;

    // Upsampled passes hold up to oversampling - 1 frames more: a pass whose
    // length the factor does not divide leaves the rest of the last
    // synthesised frame's run for the next pass.
    upsampledStorage.assign (oversampling > 1 ? (size_t) (2 * renderChannels * upsampledStride) : 0, 0.0f);
    halfwayStorage.assign (oversampling > 2 ? (size_t) passFrames : 0, 0.0f);
    upsampledCarry = {};
    carriedFrames = 0;

    for (auto& stage : upsamplers)
        for (auto& upsampler : stage)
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
    applyFluidSends (part);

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

juce::String SoundEngine::getBankLabel() const
{
    const juce::ScopedLock lock (infoLock);
    return bankLabel;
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
               + ", " + juce::String (sampleRate) + " Hz"
               + (velocityFilterRemoved ? "" : " (velocity filter not removed)");
}
