/*
 * Locates the built render host and VST3 bundle from build-time paths. It starts the host as a
 * child process with its output captured, then parses each "key: value" line of that output into
 * the returned Run. A host that cannot start or does not finish is reported as a non-fatal test
 * failure, and the Run then keeps exitCode -1.
 */
#include "RenderHostRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    // CMake hands over paths such as ".../Contents/x86_64-linux/../..", which
    // the VST3 loader takes literally.
    juce::File normalisedFile (const char* path)
    {
        // lexically_normal resolves the ".." components on the path text alone, without touching
        // the disk, so the loader gets a path with none left.
        return juce::File (juce::String (std::filesystem::path (path).lexically_normal().string()));
    }
}

juce::File RenderHostRunner::renderHost()   { return normalisedFile (ORVANTA_RENDER_HOST); }
juce::File RenderHostRunner::vst3Bundle()   { return normalisedFile (ORVANTA_VST3_BUNDLE); }

juce::StringArray RenderHostRunner::renderArgs (const juce::File& midiFile, const juce::File& outFolder)
{
    return { "--plugin", vst3Bundle().getFullPathName(),
             "--midi", midiFile.getFullPathName(),
             "--out", outFolder.getFullPathName() };
}

RenderHostRunner::Run RenderHostRunner::run (const juce::StringArray& args)
{
    Run result;
    // The host's own path is the first element of the command, ahead of the caller's arguments.
    juce::StringArray command (renderHost().getFullPathName());
    command.addArray (args);

    juce::ChildProcess child;

    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "cannot start " << renderHost().getFullPathName();
        return result;
    }

    // The report is a few kilobytes at most, well inside a pipe's buffer.
    if (! child.waitForProcessToFinish (300 * 1000))
    {
        child.kill();
        ADD_FAILURE() << "the render host did not finish in 5 minutes";
        return result;
    }

    result.output = child.readAllProcessOutput();
    result.exitCode = (int) child.getExitCode();

    // Splits at the first ": " only, so "a: b: c" stores value "b: c" under key "a". Lines without
    // ": " are skipped, and a repeated key keeps its last value.
    for (const auto& line : juce::StringArray::fromLines (result.output))
        if (line.contains (": "))
            result.values.set (line.upToFirstOccurrenceOf (": ", false, false),
                               line.fromFirstOccurrenceOf (": ", false, false));

    return result;
}
