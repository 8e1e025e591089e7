#include "ChildReport.h"

ChildReport ChildReport::run (const juce::StringArray& command, int timeoutMs)
{
    ChildReport report;
    juce::ChildProcess child;

    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return report;

    report.started = true;

    // Reading runs until the child closes its output, so a long report never
    // fills the pipe and stops the child.
    report.output = child.readAllProcessOutput();

    if (! child.waitForProcessToFinish (timeoutMs))
    {
        child.kill();
        report.output += "\n(killed after " + juce::String (timeoutMs / 1000) + " s)";
        return report;
    }

    report.exitCode = (int) child.getExitCode();

    for (const auto& line : juce::StringArray::fromLines (report.output))
        if (line.contains (": "))
            report.values.set (line.upToFirstOccurrenceOf (": ", false, false).trim(),
                               line.fromFirstOccurrenceOf (": ", false, false).trim());

    return report;
}
