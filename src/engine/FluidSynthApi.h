#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
// FluidSynth's opaque types, as its public headers declare them. Only
// pointers to them cross the boundary, so no headers are needed to build.
extern "C"
{
    typedef struct _fluid_hashtable_t fluid_settings_t;
    typedef struct _fluid_synth_t     fluid_synth_t;
    typedef struct _fluid_voice_t     fluid_voice_t;
    typedef struct _fluid_sfont_t     fluid_sfont_t;
    typedef struct _fluid_preset_t    fluid_preset_t;
    typedef struct _fluid_mod_t       fluid_mod_t;

    typedef void (*fluid_log_function_t) (int level, const char* message, void* data);
}

//==============================================================================
/** Every FluidSynth function the engine calls:
    X (result type, name, parameter list). Bound by name when the library is
    loaded; a missing one fails the load. */
#define ORVANTA_FLUIDSYNTH_FUNCTIONS(X) \
    X (fluid_log_function_t, fluid_set_log_function,         (int level, fluid_log_function_t fun, void* data)) \
    X (char*,             fluid_version_str,                  (void)) \
    X (fluid_settings_t*, new_fluid_settings,                 (void)) \
    X (void,              delete_fluid_settings,              (fluid_settings_t*)) \
    X (int,               fluid_settings_setnum,              (fluid_settings_t*, const char* name, double value)) \
    X (int,               fluid_settings_setint,              (fluid_settings_t*, const char* name, int value)) \
    X (fluid_synth_t*,    new_fluid_synth,                    (fluid_settings_t*)) \
    X (void,              delete_fluid_synth,                 (fluid_synth_t*)) \
    X (fluid_mod_t*,      new_fluid_mod,                      (void)) \
    X (void,              delete_fluid_mod,                   (fluid_mod_t*)) \
    X (void,              fluid_mod_set_source1,              (fluid_mod_t*, int src, int flags)) \
    X (void,              fluid_mod_set_source2,              (fluid_mod_t*, int src, int flags)) \
    X (void,              fluid_mod_set_dest,                 (fluid_mod_t*, int dst)) \
    X (int,               fluid_synth_remove_default_mod,     (fluid_synth_t*, const fluid_mod_t*)) \
    X (void,              fluid_synth_set_reverb_on,          (fluid_synth_t*, int on)) \
    X (void,              fluid_synth_set_chorus_on,          (fluid_synth_t*, int on)) \
    X (int,               fluid_synth_reverb_on,              (fluid_synth_t*, int fxGroup, int on)) \
    X (int,               fluid_synth_chorus_on,              (fluid_synth_t*, int fxGroup, int on)) \
    X (int,               fluid_synth_sfload,                 (fluid_synth_t*, const char* filename, int resetPresets)) \
    X (int,               fluid_synth_sfunload,               (fluid_synth_t*, int id, int resetPresets)) \
    X (fluid_sfont_t*,    fluid_synth_get_sfont_by_id,        (fluid_synth_t*, int id)) \
    X (void,              fluid_sfont_iteration_start,        (fluid_sfont_t*)) \
    X (fluid_preset_t*,   fluid_sfont_iteration_next,         (fluid_sfont_t*)) \
    X (fluid_preset_t*,   fluid_sfont_get_preset,             (fluid_sfont_t*, int bank, int program)) \
    X (const char*,       fluid_preset_get_name,              (fluid_preset_t*)) \
    X (int,               fluid_preset_get_banknum,           (fluid_preset_t*)) \
    X (int,               fluid_preset_get_num,               (fluid_preset_t*)) \
    X (int,               fluid_synth_set_channel_type,       (fluid_synth_t*, int channel, int type)) \
    X (int,               fluid_synth_program_select,         (fluid_synth_t*, int channel, int sfontId, int bank, int program)) \
    X (int,               fluid_synth_all_sounds_off,         (fluid_synth_t*, int channel)) \
    X (int,               fluid_synth_all_notes_off,          (fluid_synth_t*, int channel)) \
    X (int,               fluid_synth_system_reset,           (fluid_synth_t*)) \
    X (int,               fluid_synth_noteon,                 (fluid_synth_t*, int channel, int key, int velocity)) \
    X (int,               fluid_synth_noteoff,                (fluid_synth_t*, int channel, int key)) \
    X (int,               fluid_synth_cc,                     (fluid_synth_t*, int channel, int controller, int value)) \
    X (int,               fluid_synth_get_cc,                 (fluid_synth_t*, int channel, int controller, int* value)) \
    X (int,               fluid_synth_pitch_bend,             (fluid_synth_t*, int channel, int value)) \
    X (int,               fluid_synth_pitch_wheel_sens,       (fluid_synth_t*, int channel, int semitones)) \
    X (int,               fluid_synth_key_pressure,           (fluid_synth_t*, int channel, int key, int value)) \
    X (int,               fluid_synth_channel_pressure,       (fluid_synth_t*, int channel, int value)) \
    X (int,               fluid_synth_set_gen,                (fluid_synth_t*, int channel, int generator, float value)) \
    X (float,             fluid_synth_get_gen,                (fluid_synth_t*, int channel, int generator)) \
    X (int,               fluid_synth_reset_basic_channel,    (fluid_synth_t*, int channel)) \
    X (int,               fluid_synth_set_basic_channel,      (fluid_synth_t*, int channel, int mode, int count)) \
    X (int,               fluid_synth_set_portamento_mode,    (fluid_synth_t*, int channel, int mode)) \
    X (void,              fluid_synth_get_voicelist,          (fluid_synth_t*, fluid_voice_t* voices[], int size, int id)) \
    X (int,               fluid_voice_get_channel,            (const fluid_voice_t*)) \
    X (int,               fluid_voice_get_key,                (const fluid_voice_t*)) \
    X (unsigned int,      fluid_voice_get_id,                 (const fluid_voice_t*)) \
    X (int,               fluid_voice_is_on,                  (const fluid_voice_t*)) \
    X (float,             fluid_voice_gen_get,                (fluid_voice_t*, int generator)) \
    X (void,              fluid_voice_gen_set,                (fluid_voice_t*, int generator, float value)) \
    X (void,              fluid_voice_gen_incr,               (fluid_voice_t*, int generator, float value)) \
    X (void,              fluid_voice_update_param,           (fluid_voice_t*, int generator)) \
    X (int,               fluid_synth_process,                (fluid_synth_t*, int frames, int numFx, float* fx[], int numOut, float* out[])) \
    X (int,               fluid_synth_get_active_voice_count, (fluid_synth_t*))

//==============================================================================
/** The process's binding of the FluidSynth library: one table of function
    pointers, shared by every instance of the plug-in.

    The library is loaded by the first call of get() in the process (from the
    product folder when it holds the library, else from the system) and never
    unloaded; a failed load is never tried again.
*/
struct FluidSynthApi
{
   #define ORVANTA_FLUIDSYNTH_DECLARE(result, name, parameters) result (*name) parameters = nullptr;
    ORVANTA_FLUIDSYNTH_FUNCTIONS (ORVANTA_FLUIDSYNTH_DECLARE)
   #undef ORVANTA_FLUIDSYNTH_DECLARE

    /** [message] The loaded library, or nullptr when it could not be loaded.
        Thread-safe; the first caller loads. */
    static const FluidSynthApi* get();

    /** [any] Empty after a successful load, else "impossible de charger "
        + the path tried + " (erreur " + the system's error text + ")". */
    static const juce::String& loadError();

    /** The library file looked for in the product folder. */
    static constexpr const char* libraryFileName = "libfluidsynth.so.3";
};
