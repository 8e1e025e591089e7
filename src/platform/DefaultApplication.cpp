#include "DefaultApplication.h"

bool openWithDefaultApplication (const juce::String& fileOrAddress)
{
    // No output is wanted: the launched application must not write into a
    // pipe that nobody reads.
    juce::ChildProcess launcher;

    if (! launcher.start (juce::StringArray { "xdg-open", fileOrAddress }, 0))
        return false;

    if (! launcher.waitForProcessToFinish (launcherWaitMilliseconds))
        return true;

    return launcher.getExitCode() == 0;
}
