// A host process with much memory in use opens a document through a
// launcher that exits at once, while another thread writes 2 MB each
// millisecond as an audio thread touches its buffers. Reports how long each
// open holds the message thread and the other thread's longest write.
//
//   OrvantaLauncherBench [gigabytes...]      (default: 1 3)

#include "platform/DefaultApplication.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    using Clock = std::chrono::steady_clock;

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    // Writes 2 MB once a millisecond and keeps the longest time from a
    // write's due time to its end (a thread woken late, or held in a page
    // fault, is late alike) since the last reset.
    struct Writer
    {
        Writer()    { thread = std::thread ([this] { run(); }); }
        ~Writer()   { stop = true; thread.join(); }

        double takeLongest()    { return longestMicroseconds.exchange (0) / 1000.0; }

        void run()
        {
            std::vector<char> buffer (2 << 20);
            auto next = Clock::now();

            for (int round = 0; ! stop; ++round)
            {
                std::memset (buffer.data(), round, buffer.size());
                const auto took = (long) std::chrono::duration_cast<std::chrono::microseconds> (Clock::now() - next).count();

                for (auto longest = longestMicroseconds.load(); took > longest
                       && ! longestMicroseconds.compare_exchange_weak (longest, took);) {}

                next += std::chrono::milliseconds (1);
                std::this_thread::sleep_until (next);

                if (Clock::now() > next + std::chrono::milliseconds (50))
                    next = Clock::now();
            }
        }

        std::atomic<bool> stop { false };
        std::atomic<long> longestMicroseconds { 0 };
        std::thread thread;
    };

    struct Stats { double least, median, most; };

    Stats statsOf (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return { values.front(), values[values.size() / 2], values.back() };
    }
}

int main (int argc, char** argv)
{
    std::vector<double> sizes;

    for (int i = 1; i < argc; ++i)
        sizes.push_back (std::atof (argv[i]));

    if (sizes.empty())
        sizes = { 1.0, 3.0 };

    juce::ScopedJuceInitialiser_GUI juce;

    // A launcher that exits with 0 at once, alone on PATH.
    const auto folder = juce::File::createTempFile ("orvanta-launcher-bench");
    folder.createDirectory();
    const auto launcher = folder.getChildFile ("xdg-open");
    launcher.replaceWithText ("#!/bin/sh\nexit 0\n", false, false, "\n");
    launcher.setExecutePermission (true);
    setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);

    constexpr int opens = 15;
    std::printf ("%-8s %-28s %-28s %s\n", "memory", "message thread held (ms)", "other thread's stall (ms)", "opened");
    std::printf ("%-8s %-28s %-28s\n", "", "least / median / most", "least / median / most");

    for (const auto gigabytes : sizes)
    {
        // The host's memory, every page touched.
        std::vector<char> memory ((size_t) (gigabytes * 1024.0 * 1024.0 * 1024.0));
        std::memset (memory.data(), 1, memory.size());

        Writer writer;
        DefaultApplication application;
        std::vector<double> holds, stalls;
        int opened = 0;

        for (int i = 0; i < opens; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            writer.takeLongest();

            bool done = false;
            const auto start = Clock::now();
            application.open ("/tmp/Orvanta - Manual.pdf", [&] (bool ok) { done = true; opened += ok ? 1 : 0; });
            holds.push_back (millisecondsSince (start));

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            stalls.push_back (writer.takeLongest());

            while (! done || application.getNumPending() > 0)
            {
                while (juce::dispatchNextMessageOnSystemQueue (true)) {}
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }

        const auto h = statsOf (holds), s = statsOf (stalls);
        std::printf ("%4.1f GB  %6.2f / %6.2f / %6.2f       %6.2f / %6.2f / %6.2f       %d of %d\n",
                     gigabytes, h.least, h.median, h.most, s.least, s.median, s.most, opened, opens);
    }

    folder.deleteRecursively();
    return 0;
}
