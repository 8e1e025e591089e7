/*
 * Reads per-channel state back from a running FluidSynth, so tests can compare it with what the
 * engine sent. The constructor finds the shared library file that holds the engine's noteon
 * binding, reopens it only if it is already loaded, and resolves seven more functions by name. Any
 * failure throws, so a constructed probe has every pointer set. The getters call these pointers or
 * the engine's own api table, and voices and heldKeys filter the synth's voice list by channel.
 */
#include "FluidProbe.h"

#include <dlfcn.h>
#include <stdexcept>

namespace
{
    // Casts the dlsym result to the exact type of the member pointer it fills, and throws with the
    // symbol's name when the symbol is absent.
    template <typename Function>
    void bind (void* library, const char* name, Function& function)
    {
        function = reinterpret_cast<Function> (dlsym (library, name));

        if (function == nullptr)
            throw std::runtime_error (std::string ("FluidSynth lacks ") + name);
    }
}

FluidProbe::FluidProbe()
    : api (FluidSynthApi::get())
{
    if (api == nullptr)
        throw std::runtime_error ("FluidSynth is not loaded");

    // The library file that the engine's bindings point into: opening it
    // again hands back the same loaded instance.
    Dl_info info {};

    // dladdr on a function inside the library reports the path of the file it came from.
    if (dladdr (reinterpret_cast<void*> (api->fluid_synth_noteon), &info) == 0 || info.dli_fname == nullptr)
        throw std::runtime_error ("FluidSynth's file is unknown");

    // RTLD_NOLOAD makes dlopen return null instead of loading the file when it is not already in
    // the process.
    auto* library = dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);

    if (library == nullptr)
        throw std::runtime_error ("FluidSynth cannot be reopened");

    bind (library, "fluid_synth_get_cc", getCc);
    bind (library, "fluid_synth_get_gen", getGen);
    bind (library, "fluid_synth_get_pitch_bend", getPitchBend);
    bind (library, "fluid_synth_get_pitch_wheel_sens", getWheelSens);
    bind (library, "fluid_synth_get_basic_channel", getBasicChannel);
    bind (library, "fluid_voice_is_on", voiceIsOn);
    bind (library, "fluid_voice_is_playing", voiceIsPlaying);
}

int FluidProbe::cc (fluid_synth_t* synth, int channel, int controller) const
{
    // Starts at -1, and the library's return code is not checked.
    int value = -1;
    getCc (synth, channel, controller, &value);
    return value;
}

float FluidProbe::gen (fluid_synth_t* synth, int channel, int generator) const
{
    return getGen (synth, channel, generator);
}

int FluidProbe::pitchBend (fluid_synth_t* synth, int channel) const
{
    int value = -1;
    getPitchBend (synth, channel, &value);
    return value;
}

int FluidProbe::pitchWheelSensitivity (fluid_synth_t* synth, int channel) const
{
    int value = -1;
    getWheelSens (synth, channel, &value);
    return value;
}

int FluidProbe::channelMode (fluid_synth_t* synth, int channel) const
{
    int basic = -1, mode = -1, count = -1;
    getBasicChannel (synth, channel, &basic, &mode, &count);
    // A channel with no basic channel (basic below 0) reports -1, whatever mode holds.
    return basic < 0 ? -1 : mode;
}

std::vector<FluidProbe::Voice> FluidProbe::voices (fluid_synth_t* synth, int channel) const
{
    // Null-filled, so the first null after the synth fills the list marks its end.
    std::vector<fluid_voice_t*> list (1024, nullptr);
    api->fluid_synth_get_voicelist (synth, list.data(), (int) list.size(), -1);

    std::vector<Voice> result;

    for (auto* voice : list)
    {
        if (voice == nullptr)
            break;

        // Keeps playing voices of this channel; on then separates held ones from released or
        // sustained ones.
        if (api->fluid_voice_get_channel (voice) == channel && voiceIsPlaying (voice))
            result.push_back ({ api->fluid_voice_get_key (voice), voiceIsOn (voice) != 0, voice });
    }

    return result;
}

std::vector<int> FluidProbe::heldKeys (fluid_synth_t* synth, int channel) const
{
    std::vector<int> keys;

    for (const auto& v : voices (synth, channel))
        if (v.on)
            keys.push_back (v.key);

    return keys;
}
