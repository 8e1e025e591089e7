/*
 * A command-line host that renders a MIDI file offline through a VST3 plug-in and prints what it
 * finds and measures as "key: value" lines on stdout. main parses the arguments into RenderOptions
 * and starts JUCE, then run works in a fixed order: it checks the inputs that are cheap to check,
 * creates the plug-in and restores its state, prepares it and prints its description, opens the
 * outputs, and renders on a thread of its own while the main thread runs the message loop.
 * Afterwards run prints the results and can save the plug-in's state. The helpers convert between
 * raw component-state bytes and the XML wrapper that JUCE's VST3 host reads and writes.
 */
#include "OfflineRenderer.h"
#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <iostream>
#include <optional>
#include <thread>

namespace
{
    // run returns 1 after any failure, main returns 2 when the command line cannot be parsed, and
    // both return 0 on success.
    constexpr int exitFailure = 1;
    constexpr int exitBadCommandLine = 2;

    void print (const juce::String& key, const juce::String& value)
    {
        std::cout << key << ": " << value << '\n';
    }

    int fail (const juce::String& reason)
    {
        // Flushing stdout first keeps the lines already printed ahead of the error when both
        // streams go to the same place.
        std::cout.flush();
        std::cerr << "error: " << reason << std::endl;
        return exitFailure;
    }

    //==============================================================================
    /** The merged events of all tracks with time stamps in seconds, or nothing
        when the file cannot be read.
    */
    std::optional<juce::MidiMessageSequence> readMidiFile (const juce::File& file, juce::String& error)
    {
        juce::FileInputStream stream (file);

        if (! stream.openedOk())
        {
            error = "cannot open MIDI file " + file.getFullPathName() + ": " + stream.getStatus().getErrorMessage();
            return std::nullopt;
        }

        juce::MidiFile midiFile;

        // The true asks JUCE to add matching note-offs for note-ons that have none.
        if (! midiFile.readFrom (stream, true))
        {
            error = file.getFullPathName() + " is not a Standard MIDI File";
            return std::nullopt;
        }

        // A positive time format counts ticks per quarter note; zero or below means SMPTE frames.
        if (midiFile.getTimeFormat() <= 0)
        {
            // SMPTE time; JUCE converts it too, but say so since it is rare.
            std::cerr << "warning: " << file.getFileName() << " uses SMPTE time" << std::endl;
        }

        // Converting before merging puts every track on one time base in seconds.
        midiFile.convertTimestampTicksToSeconds();

        juce::MidiMessageSequence merged;

        for (int track = 0; track < midiFile.getNumTracks(); ++track)
            merged.addSequence (*midiFile.getTrack (track), 0.0);

        // Events at the same time keep the order they had in their tracks.
        merged.sort();
        // Meta events stay in the merged sequence; the renderer skips them.
        return merged;
    }

    /** Why a bundle gave no plug-in: most often its library does not load
        (a missing symbol), which the VST3 scanner does not report.
    */
    juce::String explainEmptyBundle (const juce::File& bundle)
    {
        if (! bundle.isDirectory() || ! bundle.hasFileExtension (".vst3"))
            return bundle.getFullPathName() + " is not a VST3 bundle (a folder named *.vst3)";

        // Every .so at any depth under Contents is tried, not only the one for this machine's
        // architecture.
        const auto libraries = bundle.getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");

        if (libraries.isEmpty())
            return "no plug-in library (Contents/<arch>-linux/*.so) in " + bundle.getFullPathName();

        for (const auto& library : libraries)
        {
            // RTLD_NOW resolves every symbol at load time, so a missing symbol shows up here as
            // dlerror's text.
            if (auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL))
            {
                const auto hasFactory = dlsym (handle, "GetPluginFactory") != nullptr;
                dlclose (handle);

                // The first library without the factory decides the message.
                if (! hasFactory)
                    return library.getFullPathName() + " exports no GetPluginFactory";
            }
            else
            {
                return "cannot load " + library.getFullPathName() + ": " + juce::String (dlerror());
            }
        }

        // Every library loaded and exported the factory, yet the scanner still found no plug-in.
        return "no plug-in found in " + bundle.getFullPathName();
    }

    /** Host-format state passes through; anything else is taken for the bytes
        of the plug-in's component state and wrapped the way JUCE's host
        expects them.
    */
    juce::MemoryBlock toHostState (const juce::MemoryBlock& bytes)
    {
        // getXmlFromBinary reads JUCE's binary XML format, the one copyXmlToBinary writes; raw
        // component bytes fail it or carry another tag.
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize()))
            if (xml->hasTagName ("VST3PluginState"))
                return bytes;

        // The reverse of componentState: the raw bytes go in base64 into an IComponent child.
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (bytes.toBase64Encoding());

        juce::MemoryBlock wrapped;
        juce::AudioProcessor::copyXmlToBinary (state, wrapped);
        return wrapped;
    }

    std::optional<juce::MemoryBlock> componentState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        {
            if (auto* component = xml->getChildByName ("IComponent"))
            {
                juce::MemoryBlock bytes;

                // A missing IComponent element or bad base64 gives nullopt, which run reports as a
                // failure.
                if (bytes.fromBase64Encoding (component->getAllSubText()))
                    return bytes;
            }
        }

        return std::nullopt;
    }

    juce::String yesNo (bool b)    { return b ? "yes" : "no"; }

    // Prints keys such as output.1.name, counting buses from 1.
    void printBuses (juce::AudioPluginInstance& plugin, bool isInput)
    {
        const juce::String direction (isInput ? "input" : "output");
        const auto count = plugin.getBusCount (isInput);
        print (direction + ".buses", juce::String (count));

        for (int bus = 0; bus < count; ++bus)
        {
            const auto prefix = direction + "." + juce::String (bus + 1);
            print (prefix + ".name", plugin.getBus (isInput, bus)->getName());
            print (prefix + ".channels", juce::String (plugin.getChannelCountOfBus (isInput, bus)));
        }
    }

    //==============================================================================
    int run (const RenderOptions& options)
    {
        juce::String error;

        // Cheap failures first: no plug-in is loaded for a bad MIDI or state file.
        if (! options.plugin.exists())
            return fail ("plug-in " + options.plugin.getFullPathName() + " does not exist");

        const auto sequence = readMidiFile (options.midi, error);

        if (! sequence.has_value())
            return fail (error);

        juce::MemoryBlock state;

        // An empty File means no state file was given.
        if (options.stateIn != juce::File() && ! options.stateIn.loadFileAsData (state))
            return fail ("cannot read state file " + options.stateIn.getFullPathName());

        //==============================================================================
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, options.plugin.getFullPathName());

        if (types.isEmpty())
            return fail (explainEmptyBundle (options.plugin));

        auto plugin = format.createInstanceFromDescription (*types[0], options.sampleRate, options.blockSize, error);

        if (plugin == nullptr)
            return fail ("cannot create " + types[0]->name + ": " + (error.isNotEmpty() ? error : juce::String ("no reason given")));

        // This is only a warning: buses left disabled get no writer and no file.
        if (! plugin->enableAllBuses())
            std::cerr << "warning: " << plugin->getName() << " refused to enable all its buses" << std::endl;

        // The state is restored after the buses are set up and before prepareToPlay.
        if (options.stateIn != juce::File())
        {
            const auto hostState = toHostState (state);
            plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
        }

        // Set before preparing, so the plug-in prepares knowing it renders offline.
        plugin->setNonRealtime (true);
        plugin->prepareToPlay (options.sampleRate, options.blockSize);

        //==============================================================================
        const auto& description = *types[0];
        print ("plugin.name", plugin->getName());
        print ("plugin.vendor", description.manufacturerName);
        print ("plugin.version", description.version);
        print ("plugin.path", options.plugin.getFullPathName());
        printBuses (*plugin, true);
        printBuses (*plugin, false);
        print ("midi.input", yesNo (plugin->acceptsMidi()));
        print ("midi.output", yesNo (plugin->producesMidi()));
        const auto& parameters = plugin->getParameters();
        print ("parameters", juce::String (parameters.size()));
        print ("parameters.automatable", juce::String (std::count_if (parameters.begin(), parameters.end(),
                                                                      [] (auto* p) { return p->isAutomatable(); })));
        print ("latency.samples", juce::String (plugin->getLatencySamples()));
        print ("sample.rate", juce::String (options.sampleRate));
        print ("block.size", juce::String (options.blockSize));
        print ("bits", juce::String (options.bitsPerSample));

        // The MIDI part and the tail are rounded separately: a last event at 10 s plus a 2 s tail
        // at 48000 Hz gives 480000 + 96000 = 576000 samples.
        const auto lastEventSeconds = juce::jmax (0.0, sequence->getEndTime());
        const auto totalSamples = (juce::int64) std::llround (lastEventSeconds * options.sampleRate)
                                + (juce::int64) std::llround (options.tailSeconds * options.sampleRate);

        print ("midi.file", options.midi.getFullPathName());
        print ("midi.seconds", juce::String (lastEventSeconds, 6));
        print ("tail.seconds", juce::String (options.tailSeconds, 6));
        print ("duration.samples", juce::String (totalSamples));
        print ("duration.seconds", juce::String ((double) totalSamples / options.sampleRate, 6));
        // Flushing puts the description out before the render, which may take long.
        std::cout.flush();

        OfflineRenderer renderer (*plugin, options.blockSize);

        if (! renderer.openOutputs (options.outFolder, options.bitsPerSample, error))
            return fail (error);

        //==============================================================================
        // Plug-ins expect the message thread to run beside the audio thread
        // (timers, async updates), as in any host.
        OfflineRenderer::Result result;

        // The lambda captures by reference; result is written on this thread and read only after
        // the join.
        std::thread renderThread ([&]
        {
            // The delay gives the message loop time to handle what the plug-in posted while it was
            // set up, before the first block plays.
            if (options.settleSeconds > 0.0)
                juce::Thread::sleep (juce::roundToInt (options.settleSeconds * 1000.0));

            result = renderer.render (*sequence, totalSamples);
            // Stopping the loop from the render thread lets the main thread go on to the join.
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });

        // The main thread is the message thread here, since the JUCE initialiser was created on
        // it.
        juce::MessageManager::getInstance()->runDispatchLoop();
        renderThread.join();

        //==============================================================================
        print ("midi.events", juce::String (result.midiEvents));

        // Buses without a file were disabled and print nothing; keys count from 1.
        for (int bus = 0; bus < plugin->getBusCount (false); ++bus)
        {
            const auto file = renderer.getOutputFile (bus);

            if (file != juce::File())
            {
                const auto prefix = "output." + juce::String (bus + 1);
                print (prefix + ".file", file.getFullPathName());
                print (prefix + ".peak", juce::String (result.peaks[(size_t) bus], 6));
            }
        }

        const auto duration = (double) result.samples / options.sampleRate;
        print ("wall.seconds", juce::String (result.wallSeconds, 6));
        print ("process.seconds", juce::String (result.processSeconds, 6));
        print ("process.cpu.seconds", juce::String (result.processCpuSeconds, 6));
        // For example, 60 s of audio rendered in 3 s gives 20.00; the floor on the wall time keeps
        // the division away from zero.
        print ("realtime.factor", juce::String (duration / juce::jmax (1.0e-9, result.wallSeconds), 2));

        if (options.stateOut != juce::File())
        {
            // The state is read after the render, so it is what the plug-in holds at the end.
            const auto saved = componentState (*plugin);

            if (! saved.has_value())
                return fail (plugin->getName() + " gave no component state");

            if (! options.stateOut.replaceWithData (saved->getData(), saved->getSize()))
                return fail ("cannot write state file " + options.stateOut.getFullPathName());

            print ("state.saved", options.stateOut.getFullPathName());
        }

        plugin->releaseResources();
        std::cout.flush();
        return 0;
    }
}

//==============================================================================
int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    // Arguments come from argv[1] on, decoded as UTF-8.
    const auto options = RenderOptions::parse (args, error);

    if (! options.has_value())
    {
        std::cerr << "error: " << error << "\n(OrvantaRenderHost --help lists the options)" << std::endl;
        return exitBadCommandLine;
    }

    // Help is printed before JUCE starts, so no plug-in and no GUI are set up for it.
    if (options->helpRequested)
    {
        std::cout << RenderOptions::usage() << std::flush;
        return 0;
    }

    // A plug-in may start timers or post messages while it is created.
    juce::ScopedJuceInitialiser_GUI juce;
    // The plug-in is a local of run, so it is destroyed before the JUCE initialiser goes out of
    // scope.
    return run (*options);
}
