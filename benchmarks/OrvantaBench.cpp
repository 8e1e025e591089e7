// Offline speed, block timing, peak memory and bank load of Orvanta against
// FluidSynth alone, on songs the program writes itself. See the README's
// "Benchmarks" section for what each figure means.

#include "ChildReport.h"
#include "EventList.h"
#include "FluidReference.h"
#include "InProcessRender.h"
#include "QueueDrain.h"
#include "SongFile.h"
#include "SongRecipes.h"
#include "Stats.h"
#include "TextTable.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // Used for every song, for the render host's --rate and for every block budget.
    constexpr double sampleRate = 48000.0;
    // A 512-frame block has a budget of 512 / 48000 s, which is about 10.667 ms.
    constexpr int blockSize = 512;
    // A 64-frame block has a budget of about 1.333 ms.
    constexpr int smallBlockSize = 64;
    constexpr double tailSeconds = 2.0;         // the render host's default
    // Five minutes for each child run; ChildReport kills a child that takes longer.
    constexpr int childTimeoutMs = 300 * 1000;


    //==============================================================================
    // Child modes. They run without JUCE, so that what they measure holds
    // little but what is measured.

    /** Runs a program and adds its peak resident memory to what it printed.
        The peak of a process started from a large one would include its
        parent's pages, so the benchmark starts this small process first and
        lets it start the program. */
    int runMeasured (char** command)
    {
        // Flushes first, so that nothing this process has buffered is copied into the fork or
        // printed after the program's own output.
        std::cout.flush();
        const auto pid = fork();

        // In the child, execv returns only on failure; the child then reports the error and leaves
        // by _exit with 127, running no exit handlers.
        if (pid == 0)
        {
            execv (command[0], command);
            std::cerr << "error: cannot run " << command[0] << ": " << std::strerror (errno) << std::endl;
            _exit (127);
        }

        int status = 0;
        rusage usage {};

        // wait4 fills in the resource use of that one child; on Linux ru_maxrss is its peak
        // resident size in kilobytes.
        if (pid < 0 || wait4 (pid, &status, 0, &usage) != pid)
        {
            std::cerr << "error: cannot start " << command[0] << std::endl;
            return 1;
        }

        // The exit code when the program exits normally, otherwise 128 plus the signal, as shells
        // report it: SIGKILL (9) gives 137.
        const auto exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        // These lines come after everything the program printed, in the "key: value" form that
        // ChildReport picks out.
        std::cout << "peak.memory.kb: " << usage.ru_maxrss << '\n'
                  << "child.exit: " << exitCode << std::endl;
        // Passed on, so the parent's ChildReport sees the program's own exit code.
        return exitCode;
    }

    /** FluidSynth alone on a song saved by EventList::save. */
    int runFluidSynthOnly (const char* bank, const char* eventFile, int frames)
    {
        // Child mode: the parent has already written the song with EventList::save.
        EventList song;

        if (! song.load (eventFile))
        {
            std::cerr << "error: cannot read " << eventFile << std::endl;
            return 1;
        }

        const auto result = FluidReference::run (bank, song, frames);

        if (! result.ok)
        {
            std::cerr << "error: " << result.error << std::endl;
            return 1;
        }

        // The keys runFluidSynth reads back; duration is the rendered samples divided by the rate.
        std::cout << "load.seconds: " << result.loadSeconds << '\n'
                  << "render.seconds: " << result.renderSeconds << '\n'
                  << "render.cpu.seconds: " << result.renderCpuSeconds << '\n'
                  << "duration.seconds: " << (double) result.samples / song.sampleRate << '\n'
                  << "voices.peak: " << result.voicePeak << std::endl;
        return 0;
    }

    //==============================================================================
    struct Options
    {
        // Set by --runs, which never lets it drop below 1.
        int runs = 5;
        int blockRuns = 3;          // in-process runs of the dense GM song at each block size, each renderer
        int stageRuns = 3;          // in-process runs of each song that time the engine's stages
        // Replaced by --bank.
        juce::File bank { "/usr/share/sounds/sf2/FluidR3_GM.sf2" };
        bool keep = false;
        bool drainOnly = false;     // only the queue-drain table
        // Left as juce::File() unless --songs is given; main compares it with juce::File() to
        // choose this mode.
        juce::File songsOnly;       // set: write the songs there and stop
    };

    // Printed for --help, -h, any unknown argument, or a flag that lacks its value.
    const char* const usage =
        "Usage: OrvantaBench [--runs N] [--bank file.sf2] [--keep] [--songs FOLDER]\n"
        "\n"
        "Renders the benchmark's own songs, light to dense, through Orvanta in this process,\n"
        "through the built VST3 bundle in the render host and through FluidSynth\n"
        "alone, and prints speed, block-time, memory and bank-load tables.\n"
        "\n"
        "  --runs N        runs of each renderer per song; medians are reported (default 5)\n"
        "  --bank FILE     the sound bank (default Debian's FluidR3_GM.sf2)\n"
        "  --keep          keep the songs in the temporary folder\n"
        "  --drain         only the table of blocks that drain a whole-state transfer\n"
        "  --songs FOLDER  only write the songs (.mid, and .events as every renderer plays them)\n";

    /** The figures of one song across all runs. */
    struct SongFigures
    {
        // Points into SongRecipes::all; the block-timing song is found by comparing this address.
        const SongRecipe* recipe = nullptr;
        juce::File midiFile, eventFile;
        EventList events;

        // Each of these gets one entry per round, pushed in round order, so index i in every
        // vector is the same round; the per-round ratios depend on that.
        std::vector<double> inProcessSpeed, bundleSpeed, hostWallSpeed, fluidSpeed;
        std::vector<double> inProcessLoad, fluidLoad, hostPeakKb, fluidPeakKb;
        // The highest peak over all rounds.
        int inProcessVoices = 0, fluidVoices = 0;
        // Overwritten each round, so it holds the last round's average.
        double inProcessVoiceAverage = 0.0;

        // One timed run: its stage times and the sum of all its processBlock times, which the
        // stage shares divide by.
        struct StageRun { StageTimes stages; double blockSeconds = 0.0; };
        std::vector<StageRun> stageRuns;
    };

    // Collapses "." and ".." lexically, without touching the disk; for example "build/../out/host"
    // becomes "out/host".
    juce::File normalised (const char* path)
    {
        return juce::File (juce::String (std::filesystem::path (path).lexically_normal().string()));
    }

    // The song's full length with its tail; for example 480000 samples at 48000 Hz gives 10 s.
    double seconds (const EventList& song)
    {
        return (double) song.totalSamples / song.sampleRate;
    }

    // Flushes stdout first so the tables already printed come before the error; the detail, often
    // a child's output, is printed only when it is not empty.
    [[noreturn]] void fail (const juce::String& what, const juce::String& detail = {})
    {
        std::cout.flush();
        std::cerr << "error: " << what << std::endl;

        if (detail.isNotEmpty())
            std::cerr << detail << std::endl;

        std::exit (1);
    }

    //==============================================================================
    void runInProcess (SongFigures& song)
    {
        const auto result = InProcessRender::run (song.events, blockSize);

        if (! result.ok)
            fail ("the engine did not start: " + result.error);

        // Multiples of real time in CPU time: a 12 s song rendered in 0.5 CPU seconds gives 24x.
        song.inProcessSpeed.push_back (seconds (song.events) / result.renderCpuSeconds);
        song.inProcessLoad.push_back (result.loadSeconds);
        song.inProcessVoices = juce::jmax (song.inProcessVoices, result.voicePeak);
        song.inProcessVoiceAverage = result.voiceAverage;
    }

    void runStages (SongFigures& song)
    {
        // The third argument turns stage timing on; these runs are kept apart from the speed runs
        // because of the extra clock reads.
        const auto result = InProcessRender::run (song.events, blockSize, true);

        if (! result.ok)
            fail ("the engine did not start: " + result.error);

        double total = 0.0;

        for (const auto s : result.blockSeconds)
            total += s;

        // The sum of the block times is the processBlock total that stageTable divides each stage
        // by.
        song.stageRuns.push_back ({ result.stages, total });
    }

    void runRenderHost (SongFigures& song, const juce::File& self, const juce::File& outFolder)
    {
        // Starts this program in --peak-memory mode, which forks the render host, so the measured
        // peak is the host's own.
        const auto report = ChildReport::run ({ self.getFullPathName(), "--peak-memory",
                                                normalised (ORVANTA_RENDER_HOST).getFullPathName(),
                                                "--plugin", normalised (ORVANTA_VST3_BUNDLE).getFullPathName(),
                                                "--midi", song.midiFile.getFullPathName(),
                                                "--out", outFolder.getFullPathName(),
                                                "--rate", juce::String ((int) sampleRate),
                                                "--block", juce::String (blockSize),
                                                "--tail", juce::String (tailSeconds),
                                                "--bits", "32" },
                                              childTimeoutMs);

        // A nonzero exit or a missing key stops the whole benchmark and shows what the host
        // printed.
        if (report.exitCode != 0 || ! report.has ("process.cpu.seconds") || ! report.has ("peak.memory.kb"))
            fail ("the render host failed on " + song.midiFile.getFileName(), report.output);

        // Stops when the host counted a different number of MIDI events than the event list holds,
        // so that every renderer plays the same events.
        if ((size_t) report.number ("midi.events") != song.events.events.size())
            fail ("the render host played " + report.values["midi.events"] + " events of "
                  + song.midiFile.getFileName() + ", the others " + juce::String ((int) song.events.events.size()));

        // The plug-in's own time, as for the other two; the host's wall time
        // adds its WAV writing.
        song.bundleSpeed.push_back (report.number ("duration.seconds") / report.number ("process.cpu.seconds"));
        // The host's own real-time factor, shown in the speed notes.
        song.hostWallSpeed.push_back (report.number ("realtime.factor"));
        song.hostPeakKb.push_back (report.number ("peak.memory.kb"));
        // Removes the host's output after each run, so the files of one round never reach the
        // next.
        outFolder.deleteRecursively();
    }

    void runFluidSynth (SongFigures& song, const juce::File& self, const Options& options)
    {
        // This program twice: the outer copy measures peak memory and starts the inner copy in
        // --fluidsynth-only mode, which reads the .events file.
        const auto report = ChildReport::run ({ self.getFullPathName(), "--peak-memory",
                                                self.getFullPathName(), "--fluidsynth-only",
                                                options.bank.getFullPathName(),
                                                song.eventFile.getFullPathName(),
                                                juce::String (blockSize) },
                                              childTimeoutMs);

        if (report.exitCode != 0 || ! report.has ("render.cpu.seconds") || ! report.has ("peak.memory.kb"))
            fail ("FluidSynth alone failed on " + song.midiFile.getFileName(), report.output);

        // The same CPU-time multiple as the in-process figure: duration over render CPU seconds.
        song.fluidSpeed.push_back (report.number ("duration.seconds") / report.number ("render.cpu.seconds"));
        song.fluidLoad.push_back (report.number ("load.seconds"));
        song.fluidPeakKb.push_back (report.number ("peak.memory.kb"));
        song.fluidVoices = juce::jmax (song.fluidVoices, (int) report.number ("voices.peak"));
    }

    //==============================================================================
    std::string speedTable (const std::vector<SongFigures>& figures)
    {
        TextTable table ({ "song", "(a) in-process", "(b) VST3 bundle", "(c) FluidSynth", "(a)/(c)", "(b)/(c)",
                           "voices (a) avg/peak", "(c) peak" });

        auto range = [] (const std::vector<double>& runs)
        {
            // minmax_element returns the lowest first, which for a speed or a ratio is the slowest
            // run.
            const auto [slowest, fastest] = std::minmax_element (runs.begin(), runs.end());
            // Two decimals below 10 and one from 10 up: speeds of 3.456 and 8.1 give "3.46-8.10",
            // and 12.34 and 15.7 give "12.3-15.7".
            const auto digits = *fastest < 10.0 ? 2 : 1;
            return TextTable::fixed (*slowest, digits) + "-" + TextTable::fixed (*fastest, digits);
        };

        // The three renderers of a song run back to back in each round, so
        // they share whatever the machine was doing then: a ratio is taken
        // round by round, and its median reported.
        auto ratios = [] (const std::vector<double>& ours, const std::vector<double>& theirs)
        {
            std::vector<double> r;

            // Pairs the runs index by index, up to the shorter of the two vectors.
            for (size_t i = 0; i < std::min (ours.size(), theirs.size()); ++i)
                r.push_back (ours[i] / theirs[i]);

            return r;
        };

        for (const auto& song : figures)
        {
            const auto a = Stats::median (song.inProcessSpeed);
            const auto b = Stats::median (song.bundleSpeed);
            const auto c = Stats::median (song.fluidSpeed);
            const auto ac = ratios (song.inProcessSpeed, song.fluidSpeed);
            const auto bc = ratios (song.bundleSpeed, song.fluidSpeed);

            table.addRow ({ song.recipe->name, TextTable::fixed (a, 2) + "x", TextTable::fixed (b, 2) + "x",
                            TextTable::fixed (c, 2) + "x", TextTable::fixed (Stats::median (ac), 2),
                            TextTable::fixed (Stats::median (bc), 2),
                            TextTable::fixed (song.inProcessVoiceAverage, 0) + " / " + std::to_string (song.inProcessVoices),
                            std::to_string (song.fluidVoices) });
            // A second row under each song shows the spread of its runs, with the voice columns
            // left empty.
            table.addRow ({ "  runs ranged", range (song.inProcessSpeed), range (song.bundleSpeed), range (song.fluidSpeed),
                            range (ac), range (bc) });
        }

        return table.toString();
    }

    /** The host's own figure, and a warning where the renderers did not play
        the same voices. */
    std::string speedNotes (const std::vector<SongFigures>& figures)
    {
        std::ostringstream text;
        text << "render host with its WAV writing, in wall time:";

        for (const auto& song : figures)
            text << ' ' << song.recipe->name << ' ' << TextTable::fixed (Stats::median (song.hostWallSpeed), 2) << 'x';

        text << '\n';

        // The limit is a twentieth of FluidSynth's peak in integer division: a peak of 200 allows
        // 10, so 211 against 200 prints the note; below 20 voices any difference does.
        for (const auto& song : figures)
            if (std::abs (song.inProcessVoices - song.fluidVoices) > song.fluidVoices / 20)
                text << "note: " << song.recipe->name << ": the peak voice counts differ by more than 5 %;"
                        " the two synthesisers chose different sounds for some of its bank selects\n";

        return text.str();
    }

    struct BlockTimings
    {
        std::string renderer;
        int frames = 0;
        // Each inner vector holds one run's block times, in order.
        std::vector<std::vector<double>> runs;      // per run, every block
    };

    std::string blockTable (const std::vector<BlockTimings>& timings)
    {
        TextTable table ({ "renderer", "block", "budget", "blocks", "median", "p99", "max", "worst run: p99", "max" });

        for (const auto& [renderer, frames, runs] : timings)
        {
            // The block's real-time budget in seconds; percent turns a time into a share of it, so
            // 2.1 ms of a 10.667 ms budget is 19.7 %.
            const auto budget = frames / sampleRate;
            auto percent = [budget] (double s) { return TextTable::fixed (100.0 * s / budget, 1) + " %"; };

            // Each figure of each run, then the median over the runs: a run
            // the machine disturbed moves it no more than it moves the speeds.
            std::vector<double> medians, p99s, maxima;
            size_t blocks = 0;

            for (const auto& run : runs)
            {
                medians.push_back (Stats::median (run));
                p99s.push_back (Stats::percentile (run, 99.0));
                maxima.push_back (Stats::maximum (run));
                // blocks counts the blocks of every run together.
                blocks += run.size();
            }

            // Columns from median to max are medians over the runs; the last two are the worst
            // run's p99 and max.
            table.addRow ({ renderer, std::to_string (frames) + " frames", TextTable::fixed (budget * 1000.0, 3) + " ms",
                            std::to_string (blocks), percent (Stats::median (medians)), percent (Stats::median (p99s)),
                            percent (Stats::median (maxima)), percent (Stats::maximum (p99s)),
                            percent (Stats::maximum (maxima)) });
        }

        return table.toString();
    }

    /** Each stage's share of the in-process processBlock time, median over
        the timed runs; what the stages leave is MIDI interpretation, the
        master gain and the processor's own work. */
    std::string stageTable (const std::vector<SongFigures>& figures)
    {
        // The headings for StageTimes::seconds in index order, one for each of the numStages
        // stages.
        static constexpr const char* names[StageTimes::numStages] =
            { "clearing", "synthesis", "upsampling", "equalisers", "mixing", "effects" };

        std::vector<std::string> header { "song", "per pass" };
        header.insert (header.end(), std::begin (names), std::end (names));
        header.insert (header.end(), { "other", "Orvanta's own" });
        TextTable table (header);

        for (const auto& song : figures)
        {
            std::vector<double> perPass, other, own;
            std::vector<std::vector<double>> shares (StageTimes::numStages);

            for (const auto& run : song.stageRuns)
            {
                double staged = 0.0;

                for (size_t k = 0; k < (size_t) StageTimes::numStages; ++k)
                {
                    // Each stage's share of that run's total processBlock time.
                    shares[k].push_back (100.0 * run.stages.seconds[k] / run.blockSeconds);
                    staged += run.stages.seconds[k];
                }

                // Microseconds per engine pass; for example 0.8 s over 20000 passes gives 40 us,
                // and jmax avoids dividing by zero when no pass was counted.
                perPass.push_back (1.0e6 * run.blockSeconds / (double) juce::jmax (1L, run.stages.passes));
                // What no stage timed, as a share of the total.
                other.push_back (100.0 * (run.blockSeconds - staged) / run.blockSeconds);
                // Everything but the synthesis stage: the time Orvanta spends around the
                // synthesiser.
                own.push_back (100.0 * (run.blockSeconds - run.stages.seconds[StageTimes::synthesis]) / run.blockSeconds);
            }

            std::vector<std::string> row { song.recipe->name, TextTable::fixed (Stats::median (perPass), 1) + " us" };

            for (const auto& stage : shares)
                row.push_back (TextTable::fixed (Stats::median (stage), 1) + " %");

            row.push_back (TextTable::fixed (Stats::median (other), 1) + " %");
            row.push_back (TextTable::fixed (Stats::median (own), 1) + " %");
            table.addRow (row);
        }

        return table.toString();
    }

    std::string memoryTable (const std::vector<SongFigures>& figures)
    {
        // Pools the runs of all songs, so each median is taken over songs times rounds values.
        std::vector<double> hostKb, fluidKb, ourLoad, fluidLoad;

        for (const auto& song : figures)
        {
            hostKb.insert (hostKb.end(), song.hostPeakKb.begin(), song.hostPeakKb.end());
            fluidKb.insert (fluidKb.end(), song.fluidPeakKb.begin(), song.fluidPeakKb.end());
            ourLoad.insert (ourLoad.end(), song.inProcessLoad.begin(), song.inProcessLoad.end());
            fluidLoad.insert (fluidLoad.end(), song.fluidLoad.begin(), song.fluidLoad.end());
        }

        const auto mb = [] (double kb) { return TextTable::fixed (kb / 1024.0, 1) + " MB"; };
        const auto ms = [] (double s) { return TextTable::fixed (s * 1000.0, 1) + " ms"; };

        TextTable table ({ "", "peak memory", "bank load" });
        table.addRow ({ "Orvanta (render host; engine start)", mb (Stats::median (hostKb)), ms (Stats::median (ourLoad)) });
        table.addRow ({ "FluidSynth alone (new synth + sfload)", mb (Stats::median (fluidKb)), ms (Stats::median (fluidLoad)) });
        // The ratio row divides our medians by FluidSynth's; above 1 means Orvanta uses more
        // memory or loads more slowly.
        table.addRow ({ "ratio", TextTable::fixed (Stats::median (hostKb) / Stats::median (fluidKb), 2),
                        TextTable::fixed (Stats::median (ourLoad) / Stats::median (fluidLoad), 2) });
        return table.toString();
    }

    //==============================================================================
    /** The slowest block while a whole-state transfer drains from the editor
        queue, against the block's budget; the median over the runs of each
        run's figure, and the slowest of all runs. */
    std::string drainTable (const Options& options)
    {
        TextTable table ({ "transfer", "messages", "queueing", "block", "blocks", "slowest", "of all runs" });

        const std::pair<QueueDrain::Transfer, const char*> transfers[] = {
            { QueueDrain::Transfer::largest, "largest (16 kits, every key edited)" },
            { QueueDrain::Transfer::restore, "restore (16 parts, 2 kits, 224 keys edited)" },
        };

        for (const auto& [transfer, name] : transfers)
        {
            // Each transfer is measured at both block sizes, each with its own budget.
            for (const auto frames : { blockSize, smallBlockSize })
            {
                const auto budget = frames / sampleRate;
                auto percent = [budget] (double s) { return TextTable::fixed (100.0 * s / budget, 1) + " %"; };
                std::vector<double> slowest, queueing;
                size_t blocks = 0;

                for (int run = 0; run < options.blockRuns; ++run)
                {
                    // Each run builds its own drain at this rate and block size; any failure ends
                    // the benchmark.
                    const auto result = QueueDrain::run (transfer, sampleRate, frames);

                    if (! result.ok)
                        fail ("the queue drain failed: " + result.error);

                    // Keeps each run's slowest block; the table shows their median and their
                    // maximum.
                    slowest.push_back (Stats::maximum (result.blockSeconds));
                    queueing.push_back (result.queueSeconds);
                    // Holds the block count of the last run.
                    blocks = result.blockSeconds.size();
                }

                // The transfer's name goes only on its 512-frame row; the 64-frame row below
                // leaves it blank.
                table.addRow ({ frames == blockSize ? name : "", std::to_string (QueueDrain::messagesOf (transfer)),
                                TextTable::fixed (Stats::median (queueing) * 1000.0, 1) + " ms",
                                std::to_string (frames) + " frames", std::to_string (blocks),
                                percent (Stats::median (slowest)), percent (Stats::maximum (slowest)) });
            }
        }

        return table.toString();
    }

    void printDrainTable (const Options& options)
    {
        std::cout << "Draining a whole-state transfer from the editor queue, in-process, nothing else playing:\n"
                  << "the slowest block as a share of its budget, the median over " << options.blockRuns << " runs and\n"
                  << "the slowest of them; queueing is the message thread's time to queue the transfer\n\n"
                  << drainTable (options) << '\n';
    }

    //==============================================================================
    std::vector<SongFigures> writeSongs (const juce::File& folder)
    {
        std::vector<SongFigures> figures;

        // For each recipe: write the .mid, read it back at the benchmark rate with the tail added,
        // and save the .events file that FluidSynth alone reads.
        for (const auto* recipe : SongRecipes::all)
        {
            SongFigures song;
            song.recipe = recipe;
            song.midiFile = folder.getChildFile (juce::String (recipe->name) + ".mid");
            song.eventFile = folder.getChildFile (juce::String (recipe->name) + ".events");

            if (! SongFile::write (*recipe, song.midiFile))
                fail ("cannot write " + song.midiFile.getFullPathName());

            // Reading back the written file gives every renderer the same events the render host
            // reads from the .mid.
            song.events = SongFile::read (song.midiFile, sampleRate, tailSeconds);

            // A song that reads back as zero samples counts as a failure.
            if (song.events.totalSamples == 0 || ! song.events.save (song.eventFile.getFullPathName().toStdString()))
                fail ("cannot read back " + song.midiFile.getFullPathName());

            figures.push_back (std::move (song));
        }

        return figures;
    }

    int runBenchmark (const Options& options)
    {
        const auto started = std::chrono::steady_clock::now();
        // This executable, started again as the child that measures memory and as FluidSynth
        // alone.
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        if (! options.bank.existsAsFile())
            fail (options.bank.getFullPathName() + " is missing (Debian package fluid-soundfont-gm)");

        // Paths fixed at build time; the check runs before any song is written or any time
        // measured.
        for (const auto* built : { ORVANTA_RENDER_HOST, ORVANTA_VST3_BUNDLE })
            if (! normalised (built).exists())
                fail (normalised (built).getFullPathName() + " is missing: build the OrvantaBench target");

        // A product folder of our own whose default bank is the bank measured,
        // for this process and for the render host it starts.
        const auto folder = juce::File::createTempFile ("orvanta-bench");
        const auto product = folder.getChildFile ("product");
        // Creating the product folder creates the temporary folder above it.
        product.createDirectory();

        // The link takes the default bank's name inside the product folder; true replaces a file
        // already there.
        if (! options.bank.createSymbolicLink (product.getChildFile (ORVANTA_DEFAULT_BANK_FILE), true))
            fail ("cannot link the bank into " + product.getFullPathName());

        // Set before any engine starts; the render host inherits it through ChildReport.
        setenv ("ORVANTA_DATA_DIR", product.getFullPathName().toRawUTF8(), 1);

        // The drain table also needs the bank link and the environment variable, so this mode runs
        // only once both are in place.
        if (options.drainOnly)
        {
            printDrainTable (options);
            folder.deleteRecursively();
            return 0;
        }

        auto figures = writeSongs (folder);

        std::cout << "Orvanta benchmark: " << (int) sampleRate << " Hz, " << blockSize << "-frame blocks, bank "
                  << options.bank.getFullPathName() << " (" << TextTable::fixed ((double) options.bank.getSize() / (1024.0 * 1024.0), 1)
                  << " MB), median of " << options.runs << " runs\n";

        // Shows the musical length without the tail: 12.0 s in all prints "10.0 s + 2 s tail".
        for (const auto& song : figures)
            std::cout << "  " << song.recipe->name << ": " << TextTable::fixed (seconds (song.events) - tailSeconds, 1)
                      << " s + " << tailSeconds << " s tail, " << song.events.events.size() << " events\n";

        std::cout << std::endl;

        // Once untimed, so that the bank is in the page cache and the library
        // loaded before anything is measured.
        {
            EventList warmUp;
            // One second of silence: no events, so the run only starts the engine and loads the
            // bank; its figures are discarded.
            warmUp.totalSamples = (int64_t) sampleRate;

            if (const auto result = InProcessRender::run (warmUp, blockSize); ! result.ok)
                fail ("the engine did not start: " + result.error);
        }

        // Rounds of every renderer on every song, so that a disturbance of the
        // machine spreads over all of them rather than hitting one.
        for (int run = 0; run < options.runs; ++run)
        {
            for (auto& song : figures)
            {
                // Within a round each song runs in-process, then in the render host, then in
                // FluidSynth alone, one after another.
                runInProcess (song);
                runRenderHost (song, self, folder.getChildFile ("out"));
                runFluidSynth (song, self, options);
            }

            // Progress goes to stderr, so stdout holds only the report.
            std::cerr << "round " << (run + 1) << " of " << options.runs << " done" << std::endl;
        }

        // The timed-stage runs come after all rounds, so their clock reads touch no speed figure.
        for (int run = 0; run < options.stageRuns; ++run)
            for (auto& song : figures)
                runStages (song);

        // The dense GM song is the one used for the block-timing table.
        const auto& timed = *std::find_if (figures.begin(), figures.end(),
                                           [] (const SongFigures& f) { return f.recipe == &SongRecipes::denseGm; });
        // Block times: Orvanta and FluidSynth alone (the synthesis any wrapper
        // of it spends at least) on the same song and blocks, in this
        // process, one after the other, so that the machine treats them alike.
        std::vector<BlockTimings> blockTimings;

        for (const auto frames : { blockSize, smallBlockSize })
        {
            BlockTimings orvanta { "Orvanta", frames, {} }, alone { "FluidSynth alone", frames, {} };

            // Each run renders with Orvanta and then with FluidSynth alone, one after the other,
            // at the same block size.
            for (int run = 0; run < options.blockRuns; ++run)
            {
                // Both renderers run inside this process here, so their block times carry no child
                // start-up.
                const auto result = InProcessRender::run (timed.events, frames);

                if (! result.ok)
                    fail ("the engine did not start: " + result.error);

                const auto reference = FluidReference::run (options.bank.getFullPathName().toStdString(), timed.events, frames);

                if (! reference.ok)
                    fail ("FluidSynth alone did not run: " + reference.error);

                orvanta.runs.push_back (result.blockSeconds);
                alone.runs.push_back (reference.blockSeconds);
            }

            blockTimings.push_back (std::move (orvanta));
            blockTimings.push_back (std::move (alone));
        }

        //==============================================================================
        std::cout << "Offline render speed, multiples of real time in CPU time (higher is faster)\n"
                  << "  (a) processor + engine in this process, 16 parts, effects and part EQ on\n"
                  << "  (b) the VST3 bundle in the render host (time inside its processBlock)\n"
                  << "  (c) FluidSynth alone: its own reverb and chorus, one stereo output\n"
                  << "  voices: the peak count of sounding voices\n\n"
                  << speedTable (figures);

        std::cout << speedNotes (figures) << '\n';

        std::cout << "Where the in-process render spends its time: each stage's share of processBlock,\n"
                  << "median of " << options.stageRuns << " timed runs (the synthesiser's and Orvanta's own stages;\n"
                  << "other: MIDI interpretation, master gain, the processor)\n\n"
                  << stageTable (figures) << '\n';

        std::cout << "Block time on " << timed.recipe->name << ", in-process (Orvanta: its processBlock; FluidSynth alone:\n"
                  << "its render calls and events), "
                  << "as a share of the block's real-time budget;\n"
                  << "each figure taken per run, then the median over the runs\n\n"
                  << blockTable (blockTimings)
                  << '\n';

        printDrainTable (options);

        std::cout << "Peak resident memory of the whole process and bank load time, medians over the runs of all songs\n\n"
                  << memoryTable (figures) << '\n';

        std::cout << "Took " << TextTable::fixed (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(), 0)
                  << " s" << std::endl;

        // Removed before the temporary folder the variable names is deleted.
        unsetenv ("ORVANTA_DATA_DIR");

        if (options.keep)
            std::cerr << "songs kept in " << folder.getFullPathName() << std::endl;
        else
            folder.deleteRecursively();

        return 0;
    }
}

//==============================================================================
int main (int argc, char* argv[])
{
    // Child modes are checked before any option parsing and before JUCE starts. argv + 2 is the
    // program and its arguments, ending in argv's null terminator as execv needs.
    if (argc >= 3 && std::strcmp (argv[1], "--peak-memory") == 0)
        return runMeasured (argv + 2);

    // Exactly bank, event file and block size; atoi gives 0 for a block size that is not a number.
    if (argc == 5 && std::strcmp (argv[1], "--fluidsynth-only") == 0)
        return runFluidSynthOnly (argv[2], argv[3], std::atoi (argv[4]));

    Options options;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg (argv[i]);

        // atoi gives 0 for text that is not a number, which jmax raises to 1.
        if (arg == "--runs" && i + 1 < argc)
            options.runs = juce::jmax (1, std::atoi (argv[++i]));
        else if (arg == "--bank" && i + 1 < argc)
            options.bank = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--keep")
            options.keep = true;
        else if (arg == "--drain")
            options.drainOnly = true;
        else if (arg == "--songs" && i + 1 < argc)
            options.songsOnly = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else
        {
            std::cout << usage;
            // Exits 0 for a request for help and 2 for any other unrecognised argument.
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }

    // Writing songs needs no message manager, so this mode returns before JUCE's GUI initialiser.
    if (options.songsOnly != juce::File())
    {
        options.songsOnly.createDirectory();
        writeSongs (options.songsOnly);
        return 0;
    }

    // The processor starts a timer and expects a message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    // Runs with the initialiser alive, so the processor's timer has a message manager throughout
    // the benchmark.
    return runBenchmark (options);
}
