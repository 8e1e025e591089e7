/*
 * Turns the render host's command-line words into a RenderOptions value. parse walks the arguments
 * as option and value pairs, makes every path absolute and normalized, and checks each number
 * against a fixed inclusive range. Options not given keep the struct's defaults. Parsing stops at
 * the first problem and writes the reason into the caller's error string, and at the end --plugin,
 * --midi and --out are required.
 */
#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{
    // JUCE keeps "a/b/../.." as it is, and a bundle path like that has ".."
    // as its file name, which the VST3 scanner does not take for a bundle.
    juce::File toFile (const juce::String& path)
    {
        auto p = std::filesystem::path (path.toStdString());

        // A relative path is joined to the current working folder, so "plugins/Synth.vst3" run
        // from "/work" becomes "/work/plugins/Synth.vst3".
        if (p.is_relative())
            p = std::filesystem::path (juce::File::getCurrentWorkingDirectory().getFullPathName().toStdString()) / p;

        // lexically_normal collapses "." and ".." by text alone, so "/work/a/../Synth.vst3"
        // becomes "/work/Synth.vst3" without touching the disk.
        return juce::File (juce::String (p.lexically_normal().string()));
    }

    std::optional<double> toNumber (const juce::String& text)
    {
        const auto s = text.trim().toStdString();
        char* end = nullptr;
        const auto value = std::strtod (s.c_str(), &end);

        // The empty check is needed because strtod on "" leaves end at the start, which equals
        // start plus zero and would pass. "12abc" stops at 'a' and is rejected, and "inf" or "nan"
        // parse but fail isfinite.
        if (s.empty() || end != s.c_str() + s.size() || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }
}

//==============================================================================
std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& name = args[i];

        // Help returns at once, so later arguments go unchecked and the required options are not
        // enforced.
        if (name == "--help" || name == "-h")
        {
            options.helpRequested = true;
            return options;
        }

        // Values are consumed by the ++i below, so any word reaching here in option position must
        // start with "--".
        if (! name.startsWith ("--"))
        {
            error = "unexpected argument \"" + name + "\"";
            return std::nullopt;
        }

        if (i + 1 >= args.size())
        {
            error = name + " needs a value";
            return std::nullopt;
        }

        // The value is taken as it is, even if it starts with "--", so "--midi --out" sets midi to
        // a file named "--out".
        const auto value = args[++i];

        // Both bounds are inclusive, and the message is built from the option name and raw value
        // captured from this iteration.
        const auto number = [&] (double lowest, double highest) -> std::optional<double>
        {
            const auto n = toNumber (value);

            if (! n.has_value() || *n < lowest || *n > highest)
            {
                error = name + " wants a number from " + juce::String (lowest) + " to "
                      + juce::String (highest) + ", not \"" + value + "\"";
                return std::nullopt;
            }

            return n;
        };

        // A repeated option simply overwrites the earlier value, so the last one given wins.
        if      (name == "--plugin")     options.plugin    = toFile (value);
        else if (name == "--midi")       options.midi      = toFile (value);
        else if (name == "--out")        options.outFolder = toFile (value);
        else if (name == "--state")      options.stateIn   = toFile (value);
        else if (name == "--save-state") options.stateOut  = toFile (value);
        else if (name == "--rate")
        {
            const auto n = number (8000.0, 384000.0);
            if (! n) return std::nullopt;
            options.sampleRate = *n;
        }
        else if (name == "--block")
        {
            const auto n = number (1.0, 65536.0);
            if (! n) return std::nullopt;

            // Range checking alone would let "--block 256.5" through, and truncating it would
            // silently change the size. "1e2" passes as 100.
            if (*n != std::floor (*n))
            {
                error = "--block wants a whole number of samples, not \"" + value + "\"";
                return std::nullopt;
            }

            options.blockSize = (int) *n;
        }
        else if (name == "--tail")
        {
            const auto n = number (0.0, 3600.0);
            if (! n) return std::nullopt;
            options.tailSeconds = *n;
        }
        else if (name == "--settle")
        {
            const auto n = number (0.0, 600.0);
            if (! n) return std::nullopt;
            options.settleSeconds = *n;
        }
        else if (name == "--bits")
        {
            // An exact text match is used instead of toNumber, so " 24" (after trimming by JUCE?
            // no, as given), "24.0" and "0x18" are all rejected.
            if (value != "16" && value != "24" && value != "32")
            {
                error = "--bits wants 16, 24 or 32, not \"" + value + "\"";
                return std::nullopt;
            }

            options.bitsPerSample = value.getIntValue();
        }
        else
        {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }

    // A default-constructed File means the option was never given. Only the first missing one is
    // reported.
    if (options.plugin == juce::File())     error = "--plugin is missing";
    else if (options.midi == juce::File())  error = "--midi is missing";
    else if (options.outFolder == juce::File()) error = "--out is missing";

    // The three checks above report through error, so this one test covers all of them.
    if (error.isNotEmpty())
        return std::nullopt;

    return options;
}

juce::String RenderOptions::usage()
{
    // The ranges and defaults in this text are written out by hand. Any change to the limits in
    // parse or the defaults in RenderOptions must be repeated here.
    return R"(Usage: OrvantaRenderHost --plugin <bundle.vst3> --midi <file.mid> --out <folder> [options]

Loads a VST3 instrument without a window or an audio device, enables all its
output buses, plays a Standard MIDI File through it offline as fast as it can
and writes each output bus to a WAV file of its own: <folder>/out1.wav for the
first output bus, out2.wav for the second, and so on.

Options:
  --plugin <path>       the .vst3 bundle to load (the first plug-in in it is used)
  --midi <path>         Standard MIDI File (type 0 or 1) to play; all tracks merged
  --out <folder>        folder for the WAV files, made when missing
  --rate <hz>           sample rate, 8000..384000 (default 48000)
  --block <samples>     block size, 1..65536 (default 512); the last block may be shorter
  --tail <seconds>      time rendered after the last MIDI event (default 2)
  --bits <16|24|32>     WAV sample format; 32 is floating point (default 32)
  --state <file>        plug-in state to load before preparing: either the bytes the
                        plug-in's component saves (as --save-state writes them) or a
                        state blob saved by a JUCE host
  --save-state <file>   after rendering, write the plug-in's component state there
  --settle <seconds>    wait after preparing, before the first block, while the
                        message thread runs (for plug-ins that load in the background;
                        default 0)
  --help                print this text

Length: the time of the last MIDI event of any kind (end-of-track included),
rounded to samples, plus the tail rounded to samples.

Output on stdout, one "key: value" per line:
  plugin.name, plugin.vendor, plugin.version, plugin.path
  input.buses, input.<n>.name, input.<n>.channels      (n counts from 1)
  output.buses, output.<n>.name, output.<n>.channels
  midi.input, midi.output                              (yes or no)
  parameters, parameters.automatable, latency.samples
  sample.rate, block.size, bits
  midi.file, midi.events, midi.seconds, tail.seconds
  duration.samples, duration.seconds
  output.<n>.file, output.<n>.peak                     (peak: largest absolute sample)
  wall.seconds, process.seconds, realtime.factor       (duration / wall time)
  process.cpu.seconds                                  (CPU time of the thread inside the plug-in)
  state.saved                                          (with --save-state)
Failures print "error: <reason>" on stderr and exit with 1; a bad command line
exits with 2.
)";
}
