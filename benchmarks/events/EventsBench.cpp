// Dense host event lists through the built bundle: one second of pitch bend
// on all 16 channels and one controller at every sample (17 events a sample
// at 48 kHz, about 816,000 in all) over held notes, then a second without
// events, sent as a host sends events (notes, and legacy MIDI-CC events for
// bend and controllers) through the raw VST3 interface. FluidSynth alone
// renders the same events at the same positions in blocks of the same size.
//
// With --crowded: the CPU cost of one 512-sample block, and of one flush
// call, of 16,384 and of 16,385 events (at and just past the storage the
// bundle orders a block's events in).
//
// With --automation: the render cost of a dense song as a host's automation
// lanes make one: 16 parts hold chords of 4 to 16 keys, struck again every
// half second, while modulation, level, pan, expression, bend and pressure
// of every part move every 16 to 20 samples, for 6 s and 2 s of tails
// (about 1,540,000 events), in blocks of 512 unless --blocks says otherwise.
//
// Usage: OrvantaEventsBench [--bundle path.vst3] [--bank file.sf2] [--blocks 64,512,2048] [--crowded | --automation]

#include "EventList.h"
#include "FluidReference.h"

#include "vst3/Vst3Sdk.h"

#include <pluginterfaces/vst/ivsthostapplication.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <sstream>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
    constexpr double sampleRate = 48000.0;
    // One second of dense events at 48 kHz, followed by an equally long second with none, so
    // totalSamples is 96,000.
    constexpr int denseSamples = 48000;
    constexpr int totalSamples = 2 * denseSamples;
    // Four stereo output buses, eight channels in all, each given its own buffer by
    // RunningComponent.
    constexpr int numOutputBuses = 4;

    // Counts only the calling thread's CPU time, so sleeps and other threads don't count; the
    // difference taken around one call measures that call.
    double threadCpuSeconds() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    /** The song as MIDI bytes at sample positions, in the order a file has them. */
    EventList denseSong()
    {
        EventList song;
        song.sampleRate = sampleRate;
        song.totalSamples = totalSamples;
        auto add = [&] (int64_t at, std::vector<uint8_t> bytes) { song.events.push_back ({ at, std::move (bytes) }); };

        // Each channel first gets program 48 and one held key, 48 plus twice the channel, so the
        // bends and controllers act on sounding notes.
        for (int ch = 0; ch < 16; ++ch)
        {
            add (0, { (uint8_t) (0xc0 | ch), 48 });
            add (0, { (uint8_t) (0x90 | ch), (uint8_t) (48 + 2 * ch), 90 });
        }

        // Every sample gets 16 bends, one per channel, plus one modulation message (CC 1) on
        // channel t mod 16: 17 events a sample.
        for (int t = 0; t < denseSamples; ++t)
        {
            for (int ch = 0; ch < 16; ++ch)
            {
                // The bend climbs 7 a sample, is offset 1000 per channel and wraps in 14 bits. For
                // t = 3 and ch = 2 it is 21 + 2000 = 2021, sent as low 7 bits 101 and high bits
                // 15.
                const auto bend = (t * 7 + ch * 1000) % 16384;
                add (t, { (uint8_t) (0xe0 | ch), (uint8_t) (bend & 0x7f), (uint8_t) (bend >> 7) });
            }

            // Channel t mod 16 takes its turn every 16 samples, and (t / 16) rises by one per
            // turn, so each channel's modulation value steps by one each time.
            add (t, { (uint8_t) (0xb0 | (t % 16)), 1, (uint8_t) ((t / 16) % 128) });
        }

        // The notes are released at the first sample of the quiet second, so that second renders
        // their release tails.
        for (int ch = 0; ch < 16; ++ch)
            add (denseSamples, { (uint8_t) (0x80 | ch), (uint8_t) (48 + 2 * ch), 0 });

        return song;
    }

    /** 16 parts of held chords under automation of all six continuous
        controllers, each moving every 16 to 20 samples. */
    EventList automationSong()
    {
        // Six seconds of automation with chords struck every 24,000 samples; totalSamples adds two
        // seconds of tail.
        constexpr int automated = 6 * (int) sampleRate, strike = (int) sampleRate / 2;

        // Sounds that hold while their keys are down; part 10 keeps its kit.
        constexpr int programs[16] = { 48, 49, 50, 52, 16, 17, 19, 89, 90, 0, 91, 92, 94, 80, 81, 53 };

        EventList song;
        song.sampleRate = sampleRate;
        song.totalSamples = automated + 2 * (int) sampleRate;
        auto add = [&] (int64_t at, std::vector<uint8_t> bytes) { song.events.push_back ({ at, std::move (bytes) }); };
        // A fixed linear congruential generator keeps the song identical on every run; next takes
        // the top 24 bits modulo range, giving 0 to range - 1.
        uint32_t random = 0x5eedu;
        auto next = [&random] (int range) { random = random * 1664525u + 1013904223u; return (int) ((random >> 8) % (uint32_t) range); };

        for (int ch = 0; ch < 16; ++ch)
            add (0, { (uint8_t) (0xc0 | ch), (uint8_t) programs[ch] });

        // Strike times run 0, 24,000 … 288,000. Each one releases the previous chord (none at 0)
        // and strikes a new one (none at the last), so the final time only lets go.
        for (int at = 0; at <= automated; at += strike)
            for (int ch = 0; ch < 16; ++ch)
                for (int k = 0; k < 4 + (ch * 5) % 13; ++k)
                {
                    const auto key = (uint8_t) (36 + ch + 3 * k);

                    if (at > 0)
                        add (at, { (uint8_t) (0x80 | ch), key, 0 });

                    if (at < automated)
                        add (at, { (uint8_t) (0x90 | ch), key, 90 });
                }

        for (int ch = 0; ch < 16; ++ch)
        {
            for (int c = 0; c < 6; ++c)
            {
                // Each of a channel's six lanes starts at sample 0 to 15 and moves every 16 to 20
                // samples. All draws come from one generator, so the loop order fixes every value.
                for (int at = next (16); at < automated; at += 16 + next (5))
                {
                    // Lanes 0 to 3 are controllers 1, 7, 10 and 11; lane 4 is pitch bend and lane
                    // 5 is channel pressure.
                    const auto status = (uint8_t) ((c == 4 ? 0xe0 : c == 5 ? 0xd0 : 0xb0) | ch);
                    constexpr uint8_t controllers[4] = { 1, 7, 10, 11 };

                    // Lanes 1 and 3 (level and expression) stay within 60 to 127; modulation and
                    // pan span the full 0 to 127.
                    if (c < 4)
                        add (at, { status, controllers[c], (uint8_t) (c % 2 == 0 ? next (128) : 60 + next (68)) });
                    else if (c == 4)
                        add (at, { status, (uint8_t) next (128), (uint8_t) next (128) });
                    else
                        add (at, { status, (uint8_t) next (128) });
                }
            }
        }

        // Events were added lane by lane, so they are ordered by position here. A stable sort
        // keeps the order within a sample, so a note-off still precedes the note-on that strikes
        // its key again.
        std::stable_sort (song.events.begin(), song.events.end(), [] (const SongEvent& a, const SongEvent& b) { return a.position < b.position; });
        return song;
    }

    /** A MIDI message as the VST3 event a host sends for it. */
    Vst::Event toEvent (const SongEvent& m, int offset)
    {
        Vst::Event e {};
        e.sampleOffset = offset;
        // Each case reads the data bytes its message type carries, so m.bytes must hold them all.
        const auto channel = (int16) (m.bytes[0] & 0x0f);

        switch (m.bytes[0] & 0xf0)
        {
            case 0x90:
                e.type = Vst::Event::kNoteOnEvent;
                // Velocity maps 0 to 127 onto 0 to 1; the note id of -1 gives no note id, so notes
                // are matched by channel and pitch.
                e.noteOn = { channel, (int16) m.bytes[1], 0.0f, m.bytes[2] / 127.0f, 0, -1 };
                break;
            case 0x80:
                e.type = Vst::Event::kNoteOffEvent;
                e.noteOff = { channel, (int16) m.bytes[1], m.bytes[2] / 127.0f, -1, 0.0f };
                break;
            case 0xb0:
                // Controllers, program changes, pressure and bend all travel as legacy MIDI-CC
                // events, as the file's header describes. The controller number goes in the first
                // field and the value in the third.
                e.type = Vst::Event::kLegacyMIDICCOutEvent;
                e.midiCCOut = { m.bytes[1], (int8) channel, (int8) m.bytes[2], 0 };
                break;
            case 0xc0:
                e.type = Vst::Event::kLegacyMIDICCOutEvent;
                e.midiCCOut = { (uint8) Vst::kCtrlProgramChange, (int8) channel, (int8) m.bytes[1], 0 };
                break;
            case 0xd0:
                e.type = Vst::Event::kLegacyMIDICCOutEvent;
                e.midiCCOut = { (uint8) Vst::kAfterTouch, (int8) channel, (int8) m.bytes[1], 0 };
                break;
            // Any other status also lands here; the lists built in this file use only these six
            // message types.
            default:    // 0xe0
                e.type = Vst::Event::kLegacyMIDICCOutEvent;
                // Bend keeps both 7-bit bytes, low then high, in the two value fields.
                e.midiCCOut = { (uint8) Vst::kPitchBend, (int8) channel, (int8) m.bytes[1], (int8) m.bytes[2] };
                break;
        }

        return e;
    }

    // One block's events, handed to process by pointer. addRef and release return a fixed count
    // and free nothing, so the caller's own object owns it. addEvent refuses every event.
    class BlockEvents final  : public Vst::IEventList
    {
    public:
        std::vector<Vst::Event> events;

        int32 PLUGIN_API getEventCount() override      { return (int32) events.size(); }

        tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
        {
            if (index < 0 || index >= getEventCount())
                return kInvalidArgument;

            e = events[(size_t) index];
            return kResultOk;
        }

        tresult PLUGIN_API addEvent (Vst::Event&) override     { return kResultFalse; }
        tresult PLUGIN_API queryInterface (const TUID, void** obj) override     { *obj = nullptr; return kNoInterface; }
        uint32 PLUGIN_API addRef() override     { return 1; }
        uint32 PLUGIN_API release() override    { return 1; }
    };

    // The host context given to initialize: it reports a name and creates no instances.
    class Host final  : public Vst::IHostApplication
    {
    public:
        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            const char text[] = "Orvanta Events Bench";

            // sizeof counts the terminating zero, so the copied name ends in one too.
            for (size_t i = 0; i < sizeof (text); ++i)
                name[i] = (Vst::TChar) text[i];

            return kResultOk;
        }

        tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override     { *obj = nullptr; return kResultFalse; }
        tresult PLUGIN_API queryInterface (const TUID, void** obj) override     { *obj = nullptr; return kNoInterface; }
        uint32 PLUGIN_API addRef() override     { return 1; }
        uint32 PLUGIN_API release() override    { return 1; }
    };

    struct PluginRun
    {
        bool ok = false;
        std::string error;
        double cpuSeconds = 0.0;
    };

    /** The bundle's audio component, set up and processing blocks of this
        size into four stereo outputs of its own. */
    struct RunningComponent
    {
        RunningComponent (IPluginFactory& factory, int blockSize)
        {
            // One static host is shared by every component created, so it outlives them all.
            static Host host;
            std::string componentId;

            // If several classes are audio effects, the last one listed wins, since each match
            // overwrites componentId.
            for (int32 i = 0; i < factory.countClasses(); ++i)
            {
                PClassInfo info {};

                if (factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                    componentId.assign (info.cid, sizeof (TUID));
            }

            Vst::IComponent* created = nullptr;

            if (componentId.empty() || factory.createInstance (componentId.data(), Vst::IComponent::iid, reinterpret_cast<void**> (&created)) != kResultOk)
                return;

            // false adopts the reference createInstance already added instead of adding a second
            // one.
            component = IPtr<Vst::IComponent> (created, false);
            component->initialize (&host);
            processor = queryInterfaceOf<Vst::IAudioProcessor> (component);

            // buses take pointers.data() only after pointers is full, since pushing into it could
            // reallocate it.
            channels.assign (2 * numOutputBuses, std::vector<float> ((size_t) blockSize));

            for (auto& c : channels)
                pointers.push_back (c.data());

            for (int b = 0; b < numOutputBuses; ++b)
            {
                component->activateBus (Vst::kAudio, Vst::kOutput, b, true);
                buses[b].numChannels = 2;
                buses[b].channelBuffers32 = pointers.data() + 2 * b;
            }

            component->activateBus (Vst::kEvent, Vst::kInput, 0, true);

            // Setup, activation and processing start in this order; the destructor stops them in
            // reverse.
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
            processor->setupProcessing (setup);
            component->setActive (true);
            processor->setProcessing (true);
        }

        ~RunningComponent()
        {
            // A component that could not be created leaves processor null, and nothing was started
            // that would need stopping.
            if (processor == nullptr)
                return;

            processor->setProcessing (false);
            component->setActive (false);
            component->terminate();
        }

        /** The thread's CPU seconds of one call; no buses for a flush call. */
        double process (int numSamples, Vst::IEventList* events, bool flush = false)
        {
            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            // A flush call has zero samples and no output buses but still carries the events.
            data.numSamples = flush ? 0 : numSamples;
            data.numOutputs = flush ? 0 : numOutputBuses;
            data.outputs = flush ? nullptr : buses;
            data.inputEvents = events;

            // Only the process call itself is timed, not the building of data.
            const auto before = threadCpuSeconds();
            processor->process (data);
            return threadCpuSeconds() - before;
        }

        IPtr<Vst::IComponent> component;
        IPtr<Vst::IAudioProcessor> processor;
        std::vector<std::vector<float>> channels;
        std::vector<float*> pointers;
        Vst::AudioBusBuffers buses[numOutputBuses] {};
    };

    /** The bundle's component playing the song in blocks of this size. */
    PluginRun runPlugin (IPluginFactory& factory, const EventList& song, int blockSize)
    {
        PluginRun run;
        RunningComponent running (factory, blockSize);

        if (running.processor == nullptr)
        {
            run.error = "no audio component";
            return run;
        }

        BlockEvents block;
        // One reservation for the whole song means the per-block refills never reallocate.
        block.events.reserve (song.events.size());
        size_t next = 0;

        // The last block is shorter when the length isn't a multiple of the block size: 96,000
        // samples in blocks of 2048 leave 1,792 for the 47th.
        for (int64_t start = 0; start < song.totalSamples; start += blockSize)
        {
            const auto numSamples = (int) std::min ((int64_t) blockSize, song.totalSamples - start);
            block.events.clear();

            // next carries over between blocks, so the events must be sorted by position. Each
            // event goes to the block whose end first passes it, at an offset of position minus
            // start.
            for (; next < song.events.size() && song.events[next].position < start + numSamples; ++next)
                block.events.push_back (toEvent (song.events[next], (int) (song.events[next].position - start)));

            run.cpuSeconds += running.process (numSamples, &block);
        }

        run.ok = true;
        return run;
    }

    /** Milliseconds of CPU for one 512-sample block (or a flush call) of
        this many events, the median of a few fresh components: controller
        and pitch-bend events in offset order over held notes. */
    double crowdedBlockMilliseconds (IPluginFactory& factory, int numEvents, bool flush)
    {
        constexpr int blockSize = 512, runs = 5;
        std::vector<double> times;

        BlockEvents notes, crowded;

        // Sixteen held notes, one per channel, give the crowded call sounding voices to bend and
        // modulate.
        for (int ch = 0; ch < 16; ++ch)
            notes.events.push_back (toEvent ({ 0, { (uint8_t) (0x90 | ch), (uint8_t) (48 + 2 * ch), 90 } }, 0));

        for (int i = 0; i < numEvents; ++i)
        {
            const auto ch = i % 16;
            const SongEvent m { 0, i % 2 == 0 ? std::vector<uint8_t> { (uint8_t) (0xb0 | ch), 1, (uint8_t) (i % 128) }
                                              : std::vector<uint8_t> { (uint8_t) (0xe0 | ch), (uint8_t) (i % 128), 64 } };
            // Events alternate modulation and bend across channels, with offsets rising evenly
            // through the block: with 16,384 events, i * 512 / 16,384 puts 32 on each sample.
            crowded.events.push_back (toEvent (m, (int) ((int64_t) i * blockSize / numEvents)));
        }

        for (int r = 0; r < runs; ++r)
        {
            // A fresh component for each run, so no state from an earlier measurement carries
            // over.
            RunningComponent running (factory, blockSize);

            if (running.processor == nullptr)
                return -1.0;

            // The notes come first, then four empty blocks let the voices start before the timed
            // call.
            running.process (blockSize, &notes);

            for (int b = 0; b < 4; ++b)
                running.process (blockSize, nullptr);

            // Only the crowded call is timed, either as a normal block or as a flush call.
            times.push_back (1000.0 * running.process (blockSize, &crowded, flush));
        }

        // The median of five runs is index 2 of the sorted times.
        std::sort (times.begin(), times.end());
        return times[times.size() / 2];
    }

    std::vector<int> parseBlocks (const std::string& text)
    {
        std::vector<int> blocks;
        std::stringstream in (text);
        std::string item;

        // Items that aren't positive numbers are dropped, so "64,x,0" gives just 64. An empty
        // result runs no blocks at all.
        while (std::getline (in, item, ','))
            if (const auto n = std::atoi (item.c_str()); n > 0)
                blocks.push_back (n);

        return blocks;
    }
}

int main (int argc, char* argv[])
{
    std::string bundle = ORVANTA_VST3_BUNDLE, bank = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    std::vector<int> blocks { 64, 512, 2048 };
    bool crowded = false, automation = false, blocksGiven = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg (argv[i]);

        if (arg == "--crowded")
        {
            crowded = true;
            continue;
        }

        if (arg == "--automation")
        {
            automation = true;
            continue;
        }

        // A value flag given last is ignored and ends parsing; unknown arguments are skipped one
        // at a time.
        if (i + 1 >= argc)
            break;

        if (arg == "--bundle")      bundle = argv[++i];
        else if (arg == "--bank")   bank = argv[++i];
        else if (arg == "--blocks") { blocks = parseBlocks (argv[++i]); blocksGiven = true; }
    }

    // The shared library at its x86-64 Linux place inside the VST3 bundle.
    const auto library = bundle + "/Contents/x86_64-linux/Orvanta.so";
    auto* handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        std::fprintf (stderr, "error: %s\n", dlerror());
        return 1;
    }

    using EntryProc = bool (*) (void*);

    // ModuleEntry receives the dlopen handle and must return true before the factory is requested.
    if (auto* moduleEntry = reinterpret_cast<EntryProc> (dlsym (handle, "ModuleEntry")); moduleEntry == nullptr || ! moduleEntry (handle))
    {
        std::fprintf (stderr, "error: ModuleEntry failed\n");
        return 1;
    }

    using GetFactoryProc = IPluginFactory* (PLUGIN_API*)();
    auto* getFactory = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory"));
    // false adopts the factory's returned reference; a missing GetPluginFactory leaves it null,
    // which ends the program below.
    const IPtr<IPluginFactory> factory (getFactory != nullptr ? getFactory() : nullptr, false);

    if (factory == nullptr)
    {
        std::fprintf (stderr, "error: no factory\n");
        return 1;
    }

    if (crowded)
    {
        // At and one over the ordered storage of a 512-sample block (32
        // events a sample), and the same events in a flush call.
        std::printf ("one crowded call at 512 samples, CPU ms (median of 5), %s\n\n", bundle.c_str());
        std::printf ("%8s  %10s  %10s\n", "events", "block", "flush");

        // Each count is measured twice, as a block and as a flush, each with five fresh
        // components.
        for (const auto numEvents : { 16384, 16385 })
            std::printf ("%8d  %10.2f  %10.2f\n", numEvents,
                         crowdedBlockMilliseconds (*factory, numEvents, false),
                         crowdedBlockMilliseconds (*factory, numEvents, true));

        return 0;
    }

    if (automation)
    {
        const auto song = automationSong();
        const auto seconds = (double) song.totalSamples / song.sampleRate;
        std::printf ("%zu events over %.1f s of audio, %s\n\n", song.events.size(), seconds, bundle.c_str());
        std::printf ("%6s  %10s  %10s\n", "block", "CPU s", "x real time");

        // Automation runs only at 512 unless --blocks was given, whereas the dense mode defaults
        // to 64, 512 and 2048.
        for (const auto blockSize : blocksGiven ? blocks : std::vector<int> { 512 })
        {
            const auto plugin = runPlugin (*factory, song, blockSize);

            if (! plugin.ok)
            {
                std::fprintf (stderr, "error: %s\n", plugin.error.c_str());
                return 1;
            }

            // Times real time is audio seconds over CPU seconds: 8 s rendered in 0.5 CPU seconds
            // prints 16.00x.
            std::printf ("%6d  %10.3f  %9.2fx\n", blockSize, plugin.cpuSeconds, seconds / plugin.cpuSeconds);
            std::fflush (stdout);
        }

        return 0;
    }

    const auto song = denseSong();
    const auto seconds = (double) song.totalSamples / song.sampleRate;
    // Counts every event, notes and program changes included, for the events-per-second columns.
    const auto numEvents = (double) song.events.size();

    std::printf ("%zu events over %.1f s of audio (%.1f s dense), %s\n\n", song.events.size(), seconds, denseSamples / sampleRate, bundle.c_str());
    std::printf ("%6s  %14s  %10s  %14s  %10s  %8s\n", "block", "bundle ev/s", "bundle x", "FluidSynth ev/s", "FluidSynth x", "share");

    for (const auto blockSize : blocks)
    {
        const auto plugin = runPlugin (*factory, song, blockSize);
        // FluidSynth renders the same events in the same block size for comparison.
        const auto fluid = FluidReference::run (bank, song, blockSize);

        if (! plugin.ok || ! fluid.ok)
        {
            std::fprintf (stderr, "error: %s\n", ! plugin.ok ? plugin.error.c_str() : fluid.error.c_str());
            return 1;
        }

        // The share is FluidSynth's CPU time as a percentage of the bundle's: below 100 means the
        // bundle took longer.
        std::printf ("%6d  %14.0f  %9.2fx  %14.0f  %9.2fx  %7.0f%%\n", blockSize,
                     numEvents / plugin.cpuSeconds, seconds / plugin.cpuSeconds,
                     numEvents / fluid.renderCpuSeconds, seconds / fluid.renderCpuSeconds,
                     100.0 * fluid.renderCpuSeconds / plugin.cpuSeconds);
        // Flushing prints each row as soon as its block size finishes.
        std::fflush (stdout);
    }

    return 0;
}
