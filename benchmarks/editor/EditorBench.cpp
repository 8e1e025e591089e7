// The message-thread cost of an open editor at scale 1.0 while all 16 parts
// play in real time: CPU time of the message thread as a share of one core,
// the part of it spent painting, and how often the window painted. Software
// rendering into a real window, so it needs a display (Xvfb will do).
//
//   OrvantaEditorBench [seconds]

#include "plugin/ORV1Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <sys/resource.h>
#include <thread>

namespace
{
    constexpr double goalPercent = 3.0;

    double threadCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
             + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
    }

    /** The host's window: times every paint of the editor inside it, from its
        own paint (called first) to paintOverChildren (called last). */
    class TimedWindow  : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override
        {
            started = juce::Time::getMillisecondCounterHiRes();
            g.fillAll (juce::Colours::black);
        }

        void paintOverChildren (juce::Graphics&) override
        {
            paintMilliseconds += juce::Time::getMillisecondCounterHiRes() - started;
            ++paints;
        }

        void resized() override
        {
            if (auto* child = getChildComponent (0))
                child->setBounds (getLocalBounds());
        }

        double paintMilliseconds = 0.0;
        int paints = 0;

    private:
        double started = 0.0;
    };

    /** Calls a function once after a delay, on the message thread. */
    struct After  : public juce::Timer
    {
        After (double seconds, std::function<void()> f) : function (std::move (f))
        {
            startTimer (juce::roundToInt (seconds * 1000.0));
        }

        void timerCallback() override   { stopTimer(); function(); }

        std::function<void()> function;
    };
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const double seconds = argc > 1 ? juce::String (argv[1]).getDoubleValue() : 10.0;

    ORV1Processor processor;
    processor.enableAllBuses();
    processor.uiScale.store (1.0);
    processor.prepareToPlay (48000.0, 512);

    TimedWindow window;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    window.addAndMakeVisible (*editor);
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);

    // All 16 parts: a new chord every half second, real-time paced blocks.
    std::atomic<bool> playing { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 512);
        auto next = std::chrono::steady_clock::now();

        for (int block = 0; playing.load(); ++block)
        {
            juce::MidiBuffer midi;

            if (block % 47 == 0)
                for (int channel = 1; channel <= 16; ++channel)
                {
                    midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
                    for (int k = 0; k < 3; ++k)
                        midi.addEvent (juce::MidiMessage::noteOn (channel, 48 + (block / 47 + channel * 5 + k * 4) % 36,
                                                                  (juce::uint8) (50 + channel * 4)), 1);
                }

            processor.processBlock (buffer, midi);
            next += std::chrono::microseconds (10667);
            std::this_thread::sleep_until (next);
        }
    });

    // The message loop runs once per process: the measurement starts after a
    // second (the window appears, the engine settles) and stops the loop.
    double cpuStart = 0.0, wallStart = 0.0;
    std::unique_ptr<After> stop;

    After start (1.0, [&]
    {
        cpuStart = threadCpuSeconds();
        wallStart = juce::Time::getMillisecondCounterHiRes();
        window.paintMilliseconds = 0.0;
        window.paints = 0;
        stop = std::make_unique<After> (seconds, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    });

    juce::MessageManager::getInstance()->runDispatchLoop();

    const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 0.001;
    const double cpu = threadCpuSeconds() - cpuStart;
    const double percent = 100.0 * cpu / wall;
    const double paintShare = cpu > 0.0 ? 100.0 * window.paintMilliseconds * 0.001 / cpu : 0.0;

    playing.store (false);
    audio.join();

    std::cout << "seconds: " << wall << '\n'
              << "voices.peak: " << processor.getEngine().voicePeak.load() << '\n'
              << "message.cpu.percent: " << percent << "  (goal under " << goalPercent << ")\n"
              << "painting.share.percent: " << paintShare << '\n'
              << "paints.per.second: " << window.paints / wall << std::endl;

    window.removeFromDesktop();
    editor.reset();
    return percent < goalPercent ? 0 : 1;
}
