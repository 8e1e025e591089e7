#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** How long openWithDefaultApplication waits for the launcher's verdict. */
constexpr int launcherWaitMilliseconds = 2000;

/** [message] Opens a file or a web address with the desktop's default
    application: runs the launcher "xdg-open" found on PATH with the text as
    its one argument, with no shell in between, so no character of a path is
    ever read as a command.

    True when the launcher started and did not fail: it exited with 0, or it
    is still busy after launcherWaitMilliseconds (some desktops keep it until
    the document's application closes). False when it is missing or exited
    with any other code.
*/
bool openWithDefaultApplication (const juce::String& fileOrAddress);
