#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

//==============================================================================
/** Plays a MIDI sequence through a prepared plug-in block by block, as fast
    as it can, and writes every enabled output bus to a WAV file of its own.
*/
class OfflineRenderer
{
public:
    struct Result
    {
        juce::int64 samples = 0;
        int midiEvents = 0;                 // events handed to the plug-in
        double wallSeconds = 0.0;           // the whole loop, file writing included
        double processSeconds = 0.0;        // inside the plug-in only
        double processCpuSeconds = 0.0;     // the same, as CPU time of the rendering thread
        std::vector<float> peaks;           // per output bus; 0 for a disabled one
    };

    /** The plug-in must be prepared at the block size given here, or larger. */
    OfflineRenderer (juce::AudioPluginInstance& plugin, int blockSize);
    ~OfflineRenderer();

    /** [message] Makes out<n>.wav in the folder for each enabled output bus n
        (counting from 1), replacing older files. Returns false and says why
        when a file cannot be made.
    */
    bool openOutputs (const juce::File& folder, int bitsPerSample, juce::String& error);

    /** The file of output bus `bus` (counting from 0); none for a disabled bus. */
    juce::File getOutputFile (int bus) const;

    /** [render] Renders `totalSamples` samples, delivering the sequence's
        non-meta events (time stamps in seconds) at their sample positions,
        and closes the files.
    */
    Result render (const juce::MidiMessageSequence& sequence, juce::int64 totalSamples);

private:
    juce::AudioPluginInstance& plugin;
    const int blockSize;
    std::vector<std::unique_ptr<juce::AudioFormatWriter>> writers;   // per output bus; null when disabled
    std::vector<juce::File> files;

    JUCE_DECLARE_NON_COPYABLE (OfflineRenderer)
};
