#pragma once

#include <juce_core/juce_core.h>

#include <optional>

//==============================================================================
/** What one run of the render host is asked to do, read from its command line. */
struct RenderOptions
{
    juce::File plugin;                  // the .vst3 bundle
    juce::File midi;                    // a Standard MIDI File
    juce::File outFolder;               // receives out1.wav, out2.wav, ... (one per output bus)
    juce::File stateIn;                 // none when it is juce::File()
    juce::File stateOut;                // none when it is juce::File()
    double sampleRate = 48000.0;
    int blockSize = 512;
    double tailSeconds = 2.0;
    double settleSeconds = 0.0;
    int bitsPerSample = 32;             // 32 is floating point, 24 and 16 are integer
    bool helpRequested = false;

    /** Reads the arguments that follow the program name. Relative paths are
        taken from the working folder. On a bad command line it returns nothing
        and says why in `error`.
    */
    static std::optional<RenderOptions> parse (const juce::StringArray& args, juce::String& error);

    /** The text printed for --help and after a bad command line. */
    static juce::String usage();
};
