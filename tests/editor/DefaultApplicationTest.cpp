#include "platform/DefaultApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // PATH names only a folder of ours for the test's lifetime, so the
    // launcher run is the fake one written there (or none).
    struct FakeLauncherFolder
    {
        FakeLauncherFolder()  : previousPath (std::getenv ("PATH"))
        {
            setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~FakeLauncherFolder()
        {
            setenv ("PATH", previousPath.toRawUTF8(), 1);
            folder.deleteRecursively();
        }

        // An xdg-open that writes its arguments, one per line, and then runs
        // the given shell lines.
        void writeLauncher (const juce::String& then) const
        {
            const auto script = folder.getChildFile ("xdg-open");
            script.replaceWithText ("#!/bin/sh\n"
                                    "printf '%s\\n' \"$@\" > '" + arguments().getFullPathName() + "'\n"
                                    + then + "\n", false, false, "\n");
            script.setExecutePermission (true);
        }

        juce::File arguments() const    { return folder.getChildFile ("arguments"); }

        juce::File folder = createTemporaryFolder ("orvanta-launcher");
        juce::String previousPath;
    };
}

TEST (DefaultApplication, SucceedsOnlyWhenTheLauncherDoesNotFail)
{
    struct Case { const char* launcher; bool opened; };
    const Case cases[] {
        { "exit 0",            true  },
        { "exit 3",            false },
        { nullptr,             false },     // no launcher on PATH
        { "exec /bin/sleep 4", true  },     // still busy: handed on
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.launcher == nullptr ? "none" : c.launcher);
        FakeLauncherFolder path;

        if (c.launcher != nullptr)
            path.writeLauncher (c.launcher);

        EXPECT_EQ (openWithDefaultApplication ("/tmp/Orvanta - Manual.pdf"), c.opened);
    }
}

TEST (DefaultApplication, ThePathReachesTheLauncherAsOneArgumentThatNoShellReads)
{
    FakeLauncherFolder path;
    path.writeLauncher ("exit 0");
    const auto marker = path.folder.getChildFile ("ran");
    const auto odd = "/data/a \"b\" 'c' $(touch " + marker.getFullPathName() + ") `touch "
                     + marker.getFullPathName() + "` \\d $HOME; x || y/Orvanta - Manual.pdf";

    ASSERT_TRUE (openWithDefaultApplication (odd));
    EXPECT_EQ (path.arguments().loadFileAsString(), odd + "\n");
    EXPECT_FALSE (marker.exists());
}
