#pragma once

#include "engine/FluidSynthApi.h"

#include <vector>

//==============================================================================
/** Reads back what a synthesiser holds, for tests that check what the engine
    told FluidSynth: the channel getters the engine itself never calls, bound
    from the very library the engine loaded. */
class FluidProbe
{
public:
    /** Binds to the library of FluidSynthApi::get(); the engine must have
        loaded it (any started engine has). */
    FluidProbe();

    /** The controller value FluidSynth holds for a channel. */
    int cc (fluid_synth_t*, int channel, int controller) const;

    /** The channel's generator offset (fluid_synth_set_gen). */
    float gen (fluid_synth_t*, int channel, int generator) const;

    int pitchBend (fluid_synth_t*, int channel) const;
    int pitchWheelSensitivity (fluid_synth_t*, int channel) const;

    /** The basic-channel mode of a channel: 0..3, or -1 when it has none. */
    int channelMode (fluid_synth_t*, int channel) const;

    /** One playing voice of a channel. */
    struct Voice
    {
        int key;
        bool on;            // held: neither released nor sustained
        fluid_voice_t* voice;
    };

    /** The playing voices of a channel, in FluidSynth's order. */
    std::vector<Voice> voices (fluid_synth_t*, int channel) const;

    /** The keys of the held voices of a channel, in FluidSynth's order. */
    std::vector<int> heldKeys (fluid_synth_t*, int channel) const;

private:
    const FluidSynthApi* api = nullptr;
    int   (*getCc) (fluid_synth_t*, int, int, int*) = nullptr;
    float (*getGen) (fluid_synth_t*, int, int) = nullptr;
    int   (*getPitchBend) (fluid_synth_t*, int, int*) = nullptr;
    int   (*getWheelSens) (fluid_synth_t*, int, int*) = nullptr;
    int   (*getBasicChannel) (fluid_synth_t*, int, int*, int*, int*) = nullptr;
    int   (*voiceIsOn) (const fluid_voice_t*) = nullptr;
    int   (*voiceIsPlaying) (const fluid_voice_t*) = nullptr;
};
