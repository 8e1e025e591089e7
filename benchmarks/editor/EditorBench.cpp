// The message-thread cost of an open editor at scale 1.0, on each of its
// three pages (parts, part-edit of a melodic part, effects), once with
// nothing playing and once while all 16 parts play in real time: CPU time of
// the message thread as a share of one core, the part of it spent painting,
// and how often the window painted. Software rendering into a real window,
// so it needs a display (Xvfb will do).
//
//   OrvantaEditorBench [seconds per measurement]

#include "editor/Panel.h"
#include "plugin/ORV1Processor.h"
#include "../TextTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <sys/resource.h>
#include <thread>

namespace
{
    constexpr double goalPercent = 3.0;
    constexpr double settleSeconds = 1.5;

    double threadCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
             + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
    }

    /** The host's window, black around the editor. */
    class HostWindow  : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override    { g.fillAll (juce::Colours::black); }

        void resized() override
        {
            if (auto* child = getChildComponent (0))
                child->setBounds (getLocalBounds());
        }
    };

    /** Installed as the editor's cached image, it sees every paint of the
        editor and everything in it and times it; it caches nothing. The
        window's own paint is skipped where an opaque panel covers it, so the
        time is taken here rather than around the window's paint. */
    class PaintTimer  : public juce::CachedComponentImage
    {
    public:
        explicit PaintTimer (juce::Component& c) : component (c) {}

        void paint (juce::Graphics& g) override
        {
            const auto started = juce::Time::getMillisecondCounterHiRes();
            component.paintEntireComponent (g, false);
            milliseconds += juce::Time::getMillisecondCounterHiRes() - started;
            ++paints;
        }

        bool invalidateAll() override                        { return true; }
        bool invalidate (const juce::Rectangle<int>&) override { return true; }
        void releaseResources() override {}

        juce::Component& component;
        double milliseconds = 0.0;
        int paints = 0;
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

    struct Measurement
    {
        const char* page;
        int pageIndex;
        bool playing;
        double percent = 0.0, paintShare = 0.0, paintsPerSecond = 0.0;
    };
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const double seconds = argc > 1 ? juce::String (argv[1]).getDoubleValue() : 5.0;

    ORV1Processor processor;
    processor.enableAllBuses();
    processor.uiScale.store (1.0);
    processor.prepareToPlay (48000.0, 512);

    HostWindow window;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* timer = new PaintTimer (*editor);
    editor->setCachedComponentImage (timer);     // the editor owns it
    window.addAndMakeVisible (*editor);
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);

    auto& panel = dynamic_cast<ORV1Editor&> (*editor).getPanel();

    // Playing: all 16 parts, a new chord every half second, real-time paced
    // blocks. Idle: the same blocks with no notes (the chords of a playing
    // phase are let go when it ends).
    std::atomic<bool> notes { false }, running { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), 512);
        auto next = std::chrono::steady_clock::now();
        bool wasPlaying = false;

        for (int block = 0; running.load(); ++block)
        {
            juce::MidiBuffer midi;
            const bool play = notes.load();

            if (wasPlaying && ! play)
                for (int channel = 1; channel <= 16; ++channel)
                    midi.addEvent (juce::MidiMessage::allSoundOff (channel), 0);

            if (play && block % 47 == 0)
                for (int channel = 1; channel <= 16; ++channel)
                {
                    midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
                    for (int k = 0; k < 3; ++k)
                        midi.addEvent (juce::MidiMessage::noteOn (channel, 48 + (block / 47 + channel * 5 + k * 4) % 36,
                                                                  (juce::uint8) (50 + channel * 4)), 1);
                }

            wasPlaying = play;
            processor.processBlock (buffer, midi);
            next += std::chrono::microseconds (10667);
            std::this_thread::sleep_until (next);
        }
    });

    // Idle pages first, then the playing ones, so no idle page sees the
    // release tails of a playing one. The message loop runs once per
    // process: the phases follow one another on timers, and the last stops it.
    std::vector<Measurement> table;
    for (bool playing : { false, true })
        for (auto [name, index] : { std::pair { "parts", (int) ORV1Editor::Panel::partsPageIndex },
                                    std::pair { "part edit (melodic)", (int) ORV1Editor::Panel::partEditPageIndex },
                                    std::pair { "effects", (int) ORV1Editor::Panel::effectsPageIndex } })
            table.push_back ({ name, index, playing });

    double cpuStart = 0.0, wallStart = 0.0;
    size_t phase = 0;
    std::unique_ptr<After> next;
    std::function<void()> startPhase;

    const auto finishPhase = [&]
    {
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 0.001;
        const double cpu = threadCpuSeconds() - cpuStart;
        auto& m = table[phase];
        m.percent = 100.0 * cpu / wall;
        m.paintShare = cpu > 0.0 ? 100.0 * timer->milliseconds * 0.001 / cpu : 0.0;
        m.paintsPerSecond = timer->paints / wall;

        if (++phase < table.size())
            startPhase();
        else
            juce::MessageManager::getInstance()->stopDispatchLoop();
    };

    startPhase = [&]
    {
        const auto& m = table[phase];
        notes.store (m.playing);

        if (m.pageIndex == ORV1Editor::Panel::partEditPageIndex)
            panel.editPart (0);
        else
            panel.showPage (m.pageIndex);

        // The window appears, the page shows, voices start or die away.
        next = std::make_unique<After> (settleSeconds, [&]
        {
            cpuStart = threadCpuSeconds();
            wallStart = juce::Time::getMillisecondCounterHiRes();
            timer->milliseconds = 0.0;
            timer->paints = 0;
            next = std::make_unique<After> (seconds, finishPhase);
        });
    };

    After start (0.5, [&] { startPhase(); });
    juce::MessageManager::getInstance()->runDispatchLoop();

    running.store (false);
    audio.join();

    TextTable text ({ "page", "parts playing", "message cpu %", "painting share %", "paints/s" });
    bool allUnderGoal = true;

    for (const auto& m : table)
    {
        text.addRow ({ m.page, m.playing ? "16" : "0", TextTable::fixed (m.percent, 2),
                       TextTable::fixed (m.paintShare, 1), TextTable::fixed (m.paintsPerSecond, 1) });
        allUnderGoal = allUnderGoal && m.percent < goalPercent;
    }

    std::cout << "seconds per measurement: " << seconds << '\n'
              << "voices.peak: " << processor.getEngine().voicePeak.load() << '\n'
              << text.toString()
              << "goal: message cpu under " << goalPercent << " % on every page" << std::endl;

    window.removeFromDesktop();
    editor.reset();
    return allUnderGoal ? 0 : 1;
}
