// Hosts the built VST3 bundle with its editor in a real window: opens it,
// lets the message loop run while an audio thread plays all 16 parts,
// resizes the window as a host would, and closes everything again. Prints
// "key: value" lines; exits 0 only when every step worked.
//
//   OrvantaEditorHost <bundle.vst3> [seconds] [idle]
//
// With "idle" nothing plays and the window keeps its size: the editor sits
// still for the given time (a test drives it through the display
// meanwhile), and its place on the screen is printed first.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <iostream>
#include <sys/resource.h>
#include <thread>

namespace
{
    void print (const juce::String& key, const juce::String& value)
    {
        std::cout << key << ": " << value << std::endl;
    }

    int fail (const juce::String& reason)
    {
        std::cerr << "error: " << reason << std::endl;
        return 1;
    }

    double threadCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
             + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
    }

    /** The host's window around the plug-in's editor. */
    class HostWindow  : public juce::DocumentWindow
    {
    public:
        explicit HostWindow (juce::AudioProcessorEditor& editor)
            : juce::DocumentWindow ("Orvanta", juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (false);
            setContentNonOwned (&editor, true);
            setResizable (editor.isResizable(), false);
            setTopLeftPosition (20, 20);
            setVisible (true);
        }

        void closeButtonPressed() override      { juce::MessageManager::getInstance()->stopDispatchLoop(); }
    };
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return fail ("usage: OrvantaEditorHost <bundle.vst3> [seconds]");

    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const double seconds = argc > 2 ? juce::String (argv[2]).getDoubleValue() : 3.0;
    const bool idle = argc > 3 && juce::String (argv[3]) == "idle";

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());

    if (types.isEmpty())
        return fail ("no plug-in in " + bundle.getFullPathName());

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);

    if (plugin == nullptr)
        return fail ("cannot create the plug-in: " + error);

    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());

    if (editor == nullptr)
        return fail ("the plug-in gave no editor");

    print ("editor.width", juce::String (editor->getWidth()));
    print ("editor.height", juce::String (editor->getHeight()));
    print ("editor.resizable", editor->isResizable() ? "yes" : "no");

    auto window = std::make_unique<HostWindow> (*editor);
    print ("window.onDesktop", window->isOnDesktop() ? "yes" : "no");

    if (idle)
    {
        juce::Timer::callAfterDelay (200, [&editor]
        {
            const auto b = editor->getScreenBounds();
            print ("editor.screen", juce::String (b.getX()) + " " + juce::String (b.getY()) + " "
                                      + juce::String (b.getWidth()) + " " + juce::String (b.getHeight()));
        });
        juce::Timer::callAfterDelay (juce::roundToInt (seconds * 1000.0),
                                     [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();

        window->clearContentComponent();
        window.reset();
        editor.reset();
        plugin->releaseResources();
        plugin.reset();
        print ("closed", "yes");
        return 0;
    }

    // All 16 parts play a chord that changes every half second, in real time.
    std::atomic<bool> playing { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), 512);
        int block = 0;

        while (playing.load())
        {
            juce::MidiBuffer midi;

            if (block % 47 == 0)
                for (int channel = 1; channel <= 16; ++channel)
                {
                    const int note = 48 + (block / 47 + channel * 3) % 24;
                    midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
                    midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (60 + channel * 4)), 1);
                }

            plugin->processBlock (buffer, midi);
            ++block;
            std::this_thread::sleep_for (std::chrono::microseconds (10667));
        }
    });

    // Let it run, then resize as a host does, let it run again, then close.
    const double cpuStart = threadCpuSeconds();
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    int step = 0;
    bool resizedOk = false;

    struct Steps  : public juce::Timer
    {
        std::function<void()> onTick;
        void timerCallback() override   { onTick(); }
    } steps;

    steps.onTick = [&]
    {
        if (step++ == 0)
        {
            editor->setSize (988, 728);
            resizedOk = editor->getWidth() == 988;
            print ("editor.resized", juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight()));
            steps.startTimer (juce::roundToInt (seconds * 500.0));
        }
        else
        {
            steps.stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    };
    steps.startTimer (juce::roundToInt (seconds * 500.0));
    juce::MessageManager::getInstance()->runDispatchLoop();

    const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 0.001;
    print ("message.cpu.percent", juce::String (100.0 * (threadCpuSeconds() - cpuStart) / wall, 2));

    playing.store (false);
    audio.join();

    window->clearContentComponent();
    window.reset();
    editor.reset();
    plugin->releaseResources();
    plugin.reset();
    print ("closed", "yes");

    return resizedOk ? 0 : fail ("the editor did not take the host's size");
}
