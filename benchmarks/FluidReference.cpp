/*
 * Drives FluidSynth directly for the reference figures. It loads libfluidsynth.so.3 with dlopen
 * and binds every function it needs by name into an Api table, so this build never links the
 * library. run() then creates settings and a synthesiser at the song's rate and loads the bank,
 * timing these together as the load. It renders the song block by block, splitting each block at
 * event positions so that every event takes effect at its exact sample. Along the way it records
 * the wall time of each block, the total wall and CPU time, and the highest voice count seen.
 */
#include "FluidReference.h"

#include "CpuClock.h"

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <type_traits>

namespace
{
    // Opaque handle types: they are only ever used through pointers the library hands back, so
    // their layout is never needed.
    struct FluidSettings;
    struct FluidSynth;

    /** The few library functions the reference calls, bound by name. */
    struct Api
    {
        // Each pointer is called with no check on its signature, so every field's type must match
        // the library's C declaration of the function bound to it.
        FluidSettings* (*newSettings) ();
        void (*deleteSettings) (FluidSettings*);
        int (*setNum) (FluidSettings*, const char*, double);
        int (*setInt) (FluidSettings*, const char*, int);
        FluidSynth* (*newSynth) (FluidSettings*);
        void (*deleteSynth) (FluidSynth*);
        int (*sfload) (FluidSynth*, const char*, int);
        int (*noteOn) (FluidSynth*, int, int, int);
        int (*noteOff) (FluidSynth*, int, int);
        int (*keyPressure) (FluidSynth*, int, int, int);
        int (*controlChange) (FluidSynth*, int, int, int);
        int (*programChange) (FluidSynth*, int, int);
        int (*channelPressure) (FluidSynth*, int, int);
        int (*pitchBend) (FluidSynth*, int, int);
        int (*sysex) (FluidSynth*, const char*, int, char*, int*, int*, int);
        int (*writeFloat) (FluidSynth*, int, void*, int, int, void*, int, int);
        int (*activeVoices) (FluidSynth*);
    };

    /** Binds every function; names the first one the library lacks. */
    bool bindAll (void* library, Api& api, std::string& missing)
    {
        auto bind = [&] (auto& function, const char* name)
        {
            // decltype gives the field's own function-pointer type, so a single lambda serves all
            // the fields with their different signatures.
            function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (dlsym (library, name));

            // Only the first missing name is kept; binding goes on, so the remaining fields still
            // get filled or set to null.
            if (function == nullptr && missing.empty())
                missing = name;
        };

        bind (api.newSettings,     "new_fluid_settings");
        bind (api.deleteSettings,  "delete_fluid_settings");
        bind (api.setNum,          "fluid_settings_setnum");
        bind (api.setInt,          "fluid_settings_setint");
        bind (api.newSynth,        "new_fluid_synth");
        bind (api.deleteSynth,     "delete_fluid_synth");
        bind (api.sfload,          "fluid_synth_sfload");
        bind (api.noteOn,          "fluid_synth_noteon");
        bind (api.noteOff,         "fluid_synth_noteoff");
        bind (api.keyPressure,     "fluid_synth_key_pressure");
        bind (api.controlChange,   "fluid_synth_cc");
        bind (api.programChange,   "fluid_synth_program_change");
        bind (api.channelPressure, "fluid_synth_channel_pressure");
        bind (api.pitchBend,       "fluid_synth_pitch_bend");
        bind (api.sysex,           "fluid_synth_sysex");
        bind (api.writeFloat,      "fluid_synth_write_float");
        bind (api.activeVoices,    "fluid_synth_get_active_voice_count");

        return missing.empty();
    }

    void play (const Api& api, FluidSynth* synth, const std::vector<uint8_t>& m)
    {
        // m must hold at least one byte, since the status byte is read unchecked.
        const int status = m[0];

        if (status == 0xf0)
        {
            // The library wants the message without its F0 and F7.
            if (m.size() > 2)
            {
                int handled = 0;
                // No response buffer is given and the dry-run flag is 0, so the message is applied
                // and any reply is discarded.
                api.sysex (synth, reinterpret_cast<const char*> (m.data() + 1), (int) m.size() - 2,
                           nullptr, nullptr, &handled, 0);
            }

            return;
        }

        // The low nibble is the channel and the high nibble the message kind; a data byte the
        // message lacks is read as 0.
        const int channel = status & 0x0f;
        const int d1 = m.size() > 1 ? m[1] : 0;
        const int d2 = m.size() > 2 ? m[2] : 0;

        switch (status & 0xf0)
        {
            // A note-on with velocity 0 is a note-off under the MIDI convention, so it is sent as
            // one.
            case 0x90: if (d2 > 0) api.noteOn (synth, channel, d1, d2); else api.noteOff (synth, channel, d1); break;
            case 0x80: api.noteOff (synth, channel, d1);                        break;
            case 0xa0: api.keyPressure (synth, channel, d1, d2);                break;
            case 0xb0: api.controlChange (synth, channel, d1, d2);              break;
            case 0xc0: api.programChange (synth, channel, d1);                  break;
            case 0xd0: api.channelPressure (synth, channel, d1);                break;
            // The 14-bit bend value is MSB times 128 plus LSB; for example d1 = 0 and d2 = 64
            // gives 8192, the centre.
            case 0xe0: api.pitchBend (synth, channel, d2 * 128 + d1);           break;
            // Status bytes F1 to FF also land here, and are ignored.
            default:                                                            break;
        }
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
}

//==============================================================================
FluidReference::Result FluidReference::run (const std::string& bankPath, const EventList& song, int blockSize)
{
    // ok stays false on every early return, each of which sets error.
    Result result;

    // The library stays loaded until the process ends, as it does in the plug-in.
    auto* library = dlopen ("libfluidsynth.so.3", RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        result.error = std::string ("cannot load libfluidsynth.so.3: ") + dlerror();
        return result;
    }

    // Zero-initialised, so any function left unbound is a null pointer.
    Api api {};
    std::string missing;

    if (! bindAll (library, api, missing))
    {
        result.error = "libfluidsynth.so.3 lacks " + missing;
        return result;
    }

    //==============================================================================
    const auto loadStart = std::chrono::steady_clock::now();

    // The clock started just above, so load time covers settings, synthesiser creation and the
    // bank load.
    auto* settings = api.newSettings();
    api.setNum (settings, "synth.sample-rate", song.sampleRate);
    api.setInt (settings, "synth.polyphony", 256);
    api.setInt (settings, "synth.reverb.active", 1);
    api.setInt (settings, "synth.chorus.active", 1);

    auto* synth = api.newSynth (settings);

    // sfload returns -1 on failure; its last argument asks the library to reset presets after
    // loading.
    if (synth == nullptr || api.sfload (synth, bankPath.c_str(), 1) == -1)
    {
        result.error = synth == nullptr ? "FluidSynth could not start" : "FluidSynth cannot load " + bankPath;

        // The synthesiser is deleted before the settings it was created from.
        if (synth != nullptr)
            api.deleteSynth (synth);

        api.deleteSettings (settings);
        return result;
    }

    result.loadSeconds = secondsSince (loadStart);

    //==============================================================================
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    // Index of the first event not yet played; it carries over from one block to the next because
    // events are sorted by position.
    size_t next = 0;
    int voicePeak = 0;

    // One entry per block: for example 96000 samples in 512-frame blocks is 187.5 blocks, so 188
    // are reserved, which matches the 188 that run.
    result.blockSeconds.reserve ((size_t) (song.totalSamples / blockSize + 1));
    const auto renderStart = std::chrono::steady_clock::now();
    const auto cpuStart = processCpuSeconds();

    for (int64_t start = 0; start < song.totalSamples; start += blockSize)
    {
        // The last block can be short: with 96000 samples it holds 96000 - 95744 = 256 frames.
        const auto numSamples = (int) std::min<int64_t> (blockSize, song.totalSamples - start);
        const auto blockStart = std::chrono::steady_clock::now();
        // Frames of the current block already written; renderUntil advances it.
        int pos = 0;

        // Events split the block, as they do in the engine: each one is
        // applied once everything before it has been rendered.
        auto renderUntil = [&] (int target)
        {
            // Events at the same position, or at the very start of the block, trigger no render
            // between them.
            if (target <= pos)
                return;

            // Writes target - pos frames into the left and right buffers from offset pos, with a
            // stride of 1 in each, then samples the voice count for the peak.
            api.writeFloat (synth, target - pos, left.data(), pos, 1, right.data(), pos, 1);
            pos = target;
            voicePeak = std::max (voicePeak, api.activeVoices (synth));
        };

        // Takes every event that falls before the end of this block. For example, with start 1024
        // and 512 frames, an event at 1300 first renders 276 frames, then plays.
        for (; next < song.events.size() && song.events[next].position < start + numSamples; ++next)
        {
            // The clamp keeps the render target inside the block, so an out-of-range position
            // renders nothing or up to the block's end.
            renderUntil ((int) std::clamp<int64_t> (song.events[next].position - start, 0, numSamples));
            play (api, synth, song.events[next].bytes);
        }

        // Renders what is left of the block after its last event.
        renderUntil (numSamples);
        // The block's time includes both its event calls and its render calls.
        result.blockSeconds.push_back (secondsSince (blockStart));
        result.samples += numSamples;
    }

    result.renderSeconds = secondsSince (renderStart);
    result.renderCpuSeconds = processCpuSeconds() - cpuStart;
    result.voicePeak = voicePeak;
    result.ok = true;

    api.deleteSynth (synth);
    api.deleteSettings (settings);
    return result;
}
