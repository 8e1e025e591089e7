#pragma once

#include <array>
#include <chrono>

//==============================================================================
/** Where the render passes spend their time, stage by stage: filled only
    while the benchmark asks for it (SoundEngine::stageTimes), so that the
    shares of the engine's own work can be set against the synthesiser's. */
struct StageTimes
{
    enum Stage
    {
        clearing,       // zeroing what the synthesiser mixes into, the outputs and the send buses
        synthesis,      // fluid_synth_process and the voice count
        upsampling,     // half-rate synthesis brought up to the host rate
        equalisers,
        mixing,         // parts into their outputs and sends
        effects,        // the outputs' chorus and reverb
        numStages
    };

    std::array<double, numStages> seconds {};
    long passes = 0;

    /** [audio] Adds the time since the last lap (or since it was made) to a
        stage. Reads no clock when nothing is measured. */
    class Clock
    {
    public:
        explicit Clock (StageTimes* timesToFill) noexcept
            : times (timesToFill)
        {
            if (times != nullptr)
                last = std::chrono::steady_clock::now();
        }

        void lap (Stage stage) noexcept
        {
            if (times == nullptr)
                return;

            const auto now = std::chrono::steady_clock::now();
            times->seconds[(size_t) stage] += std::chrono::duration<double> (now - last).count();
            last = now;
        }

    private:
        StageTimes* times;
        std::chrono::steady_clock::time_point last;
    };
};
