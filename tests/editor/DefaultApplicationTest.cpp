#include "EditorTestSupport.h"

#include "platform/DefaultApplication.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    // Fake launchers, each alone in a folder of its own that PATH can name,
    // so the launcher run is the fake one (or none). The folders outlive the
    // launchers that are still running when a case ends.
    struct FakeLaunchers
    {
        ~FakeLaunchers()    { root.deleteRecursively(); }

        // A folder whose xdg-open, run inside it, writes its arguments, one
        // per line, into "arguments" and then runs the given shell lines; no
        // xdg-open at all when `then` is null. The folder's name may add
        // characters of its own.
        juce::File folderWith (const char* then, const juce::String& name = {})
        {
            const auto folder = root.getChildFile (juce::String (++count) + name);
            folder.createDirectory();

            if (then != nullptr)
            {
                const auto script = folder.getChildFile ("xdg-open");
                script.replaceWithText ("#!/bin/sh\n"
                                        "cd '" + folder.getFullPathName() + "'\n"
                                        "printf '%s\\n' \"$@\" > arguments\n"
                                        + juce::String (then) + "\n", false, false, "\n");
                script.setExecutePermission (true);
            }

            return folder;
        }

        juce::File root = createTemporaryFolder ("orvanta-launcher");
        int count = 0;
    };

    // Counts its ticks: the message thread is free while they keep coming.
    struct Ticker  : juce::Timer
    {
        Ticker()                        { startTimer (5); }
        ~Ticker() override              { stopTimer(); }
        void timerCallback() override   { ++ticks; }
        int ticks = 0;
    };

    // Runs the message loop until the condition holds or the time is up.
    template <typename Condition>
    bool runUntil (Condition condition, int milliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        {
            dispatchPendingMessages();
            juce::Thread::sleep (1);
        }

        return condition();
    }

    // Every process but this one that has the file open.
    juce::StringArray otherProcessesHolding (const juce::File& file)
    {
        juce::StringArray holders;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            const auto pid = entry.getFile().getFileName();

            if (! pid.containsOnly ("0123456789") || pid == juce::String ((int) getpid()))
                continue;

            for (const auto& link : juce::RangedDirectoryIterator (entry.getFile().getChildFile ("fd"), false))
                if (link.getFile().getLinkedTarget() == file)
                    holders.addIfNotAlreadyThere (pid);
        }

        return holders;
    }

    // From now on every close_range call of this thread, and of the
    // processes it starts, fails as on a kernel that has none (before 5.9).
    bool withoutCloseRange()
    {
        sock_filter filter[] {
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_close_range, 0, 1),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program { (unsigned short) std::size (filter), filter };

        return prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
            && prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
    }

    // Children of this process that have ended and not been reaped.
    juce::StringArray zombieChildren()
    {
        juce::StringArray zombies;
        const auto self = juce::String ((int) getpid());

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            // "pid (name) state ppid ...": the name may hold spaces and parentheses.
            const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});

            if (fields.size() > 1 && fields[0] == "Z" && fields[1] == self)
                zombies.add (stat.upToFirstOccurrenceOf (" ", false, false));
        }

        return zombies;
    }
}

TEST (DefaultApplication, VerdictsComeLaterWhileTheMessageThreadRunsOnAndNoChildIsLeftUnreaped)
{
    struct Case { const char* launcher; bool opened; };
    const Case cases[] {
        { "exit 0",                  true  },
        { "exit 3",                  false },
        { nullptr,                   false },     // no launcher on PATH
        { "/bin/sleep 4; : > ended", true  },     // still busy after the wait: handed on
        { "kill -KILL $$",           false },     // killed: nothing was opened
        { "kill -TERM $$",           false },
    };

    FakeLaunchers launchers;
    DefaultApplication application;
    juce::File busyFolder;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.launcher == nullptr ? "none" : c.launcher);
        const auto folder = launchers.folderWith (c.launcher);
        ScopedEnvironmentVariable path ("PATH", folder.getFullPathName());

        if (c.launcher != nullptr && juce::String (c.launcher).contains ("sleep"))
            busyFolder = folder;

        Ticker ticker;
        std::optional<bool> verdict;
        const auto start = juce::Time::getMillisecondCounter();

        application.open ("/tmp/Orvanta - Manual.pdf", [&verdict] (bool opened) { verdict = opened; });
        EXPECT_FALSE (verdict.has_value());      // never from inside open

        // A timer keeps ticking at once, whatever the launcher does. The
        // bound is far below the launcher's wait, which a message thread
        // that waited would show; it leaves room for the fork of a large
        // process on a loaded machine or under a sanitizer (about 100 ms).
        ASSERT_TRUE (runUntil ([&] { return ticker.ticks > 0; }, 5000));
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) launcherWaitMilliseconds / 4);

        ASSERT_TRUE (runUntil ([&] { return verdict.has_value(); }, launcherWaitMilliseconds + 3000));
        EXPECT_EQ (*verdict, c.opened);

        if (c.launcher != nullptr && c.opened)
            EXPECT_EQ (folder.getChildFile ("arguments").loadFileAsString(), "/tmp/Orvanta - Manual.pdf\n");
    }

    // Every child is reaped once the launchers have ended, the busy one too,
    // long after its verdict.
    ASSERT_TRUE (runUntil ([&] { return busyFolder.getChildFile ("ended").exists(); }, 6000));
    EXPECT_TRUE (runUntil ([&] { return application.getNumPending() == 0 && zombieChildren().isEmpty(); }, 2000))
        << zombieChildren().joinIntoString (", ").toStdString();
}

TEST (DefaultApplication, ThePathReachesTheLauncherAsOneArgumentThatNoShellReads)
{
    FakeLaunchers launchers;
    const auto folder = launchers.folderWith ("exit 0", " a=b $(x)");      // nor the launcher's path
    ScopedEnvironmentVariable path ("PATH", folder.getFullPathName());
    const auto marker = folder.getChildFile ("ran");
    const auto odd = "/data/a \"b\" 'c' $(touch " + marker.getFullPathName() + ") `touch "
                     + marker.getFullPathName() + "` \\d $HOME; x || y/Orvanta - Manual.pdf";

    DefaultApplication application;
    std::optional<bool> verdict;
    application.open (odd, [&verdict] (bool opened) { verdict = opened; });

    ASSERT_TRUE (runUntil ([&] { return verdict.has_value(); }, 5000));
    EXPECT_TRUE (*verdict);
    EXPECT_EQ (folder.getChildFile ("arguments").loadFileAsString(), odd + "\n");
    EXPECT_FALSE (marker.exists());
}

TEST (DefaultApplication, DestroyedBeforeTheVerdictItCallsNothingAndLeavesNoChild)
{
    FakeLaunchers launchers;
    const auto folder = launchers.folderWith ("/bin/sleep 1; : > ended");
    ScopedEnvironmentVariable path ("PATH", folder.getFullPathName());
    bool called = false;

    {
        DefaultApplication application;
        application.open ("/tmp/x.pdf", [&called] (bool) { called = true; });
    }

    ASSERT_TRUE (runUntil ([&] { return folder.getChildFile ("ended").exists(); }, 5000));
    EXPECT_TRUE (runUntil ([] { return zombieChildren().isEmpty(); }, 2000))
        << zombieChildren().joinIntoString (", ").toStdString();

    runUntil ([] { return false; }, 100);       // whatever was posted arrives
    EXPECT_FALSE (called);
}

// A host's own process state: it ignores SIGCHLD and SIGPIPE, blocks a signal
// on the calling thread and holds a file open without close-on-exec. None of
// it may skew the verdict or reach the launcher, and no process started for
// the launch keeps the host's file open.
TEST (DefaultApplication, AHostsSignalsAndOpenFilesStayWithTheHost)
{
    FakeLaunchers launchers;
    // The reader replaces the launcher's shell, so it reports the signal
    // state the launcher started with, and no fork of the shell (which
    // blocks every signal while it forks) comes in between. Its exit code,
    // 0, is the launcher's.
    const auto folder = launchers.folderWith (": > started; /bin/sleep 1; "
                                              "exec /bin/grep -E '^Sig(Blk|Ign):' /proc/self/status > signals");
    ScopedEnvironmentVariable path ("PATH", folder.getFullPathName());

    const auto held = folder.getChildFile ("held by the host");
    held.create();
    const auto fd = ::open (held.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (fd, 0);

    struct sigaction ignore {}, oldChild {}, oldPipe {};
    ignore.sa_handler = SIG_IGN;
    sigaction (SIGCHLD, &ignore, &oldChild);
    sigaction (SIGPIPE, &ignore, &oldPipe);
    sigset_t blocked, oldMask;
    sigemptyset (&blocked);
    sigaddset (&blocked, SIGUSR1);
    pthread_sigmask (SIG_BLOCK, &blocked, &oldMask);

    DefaultApplication application;
    std::optional<bool> verdict;
    application.open ("/tmp/x.pdf", [&verdict] (bool opened) { verdict = opened; });

    // Every process but this one that holds the host's file, while the
    // launcher runs.
    juce::StringArray holders;

    if (runUntil ([&] { return folder.getChildFile ("started").exists(); }, 5000))
        holders = otherProcessesHolding (held);

    const auto gotVerdict = runUntil ([&] { return verdict.has_value(); }, 5000);

    // A host that ignores SIGCHLD has its children reaped by the system: the
    // launch still finishes.
    const auto finished = runUntil ([&] { return application.getNumPending() == 0; }, 5000);

    pthread_sigmask (SIG_SETMASK, &oldMask, nullptr);
    sigaction (SIGPIPE, &oldPipe, nullptr);
    sigaction (SIGCHLD, &oldChild, nullptr);
    ::close (fd);

    EXPECT_TRUE (folder.getChildFile ("started").exists());
    EXPECT_TRUE (holders.isEmpty()) << "held by " << holders.joinIntoString (", ").toStdString();
    ASSERT_TRUE (gotVerdict);
    EXPECT_TRUE (*verdict) << "the launcher exited with 0";
    EXPECT_TRUE (finished) << application.getNumPending() << " launch still pending";
    EXPECT_EQ (folder.getChildFile ("signals").loadFileAsString(),
               "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

// On a kernel without close_range the processes started for a launch still
// close every file of the host's. Run in a process of its own: the kernel's
// filter that fails close_range cannot be lifted.
TEST (DefaultApplicationDeathTest, WithoutCloseRangeNoProcessOfALaunchHoldsTheHostsFiles)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    FakeLaunchers launchers;
    const auto folder = launchers.folderWith (": > started; /bin/sleep 1; exit 0");
    ScopedEnvironmentVariable path ("PATH", folder.getFullPathName());
    const auto held = folder.getChildFile ("held by the host");
    held.create();

    // Exit codes: 0 as it should be, 1 the file held by another process,
    // 2 no verdict or not opened, 3 the test could not set itself up.
    EXPECT_EXIT ({
        const auto fd = ::open (held.getFullPathName().toRawUTF8(), O_RDONLY);

        if (fd < 0 || ! withoutCloseRange() || syscall (__NR_close_range, 1000, 1000, 0) == 0)
            std::_Exit (3);

        DefaultApplication application;
        std::optional<bool> verdict;
        application.open ("/tmp/x.pdf", [&verdict] (bool opened) { verdict = opened; });

        juce::StringArray holders;

        if (runUntil ([&] { return folder.getChildFile ("started").exists(); }, 5000))
            holders = otherProcessesHolding (held);

        const auto opened = runUntil ([&] { return verdict.has_value(); }, 5000) && *verdict;
        std::_Exit (! holders.isEmpty() ? 1 : opened ? 0 : 2);
    }, testing::ExitedWithCode (0), "");
}

// A host that is a child subreaper adopts the orphans of its children,
// the waiters among them: each launch is reaped whole.
TEST (DefaultApplication, AChildSubreaperHostIsLeftNoZombie)
{
    FakeLaunchers launchers;
    ScopedEnvironmentVariable path ("PATH", launchers.folderWith ("exit 0").getFullPathName());

    struct Subreaper
    {
        Subreaper()     { set = prctl (PR_SET_CHILD_SUBREAPER, 1) == 0; }
        ~Subreaper()    { prctl (PR_SET_CHILD_SUBREAPER, 0); }
        bool set;
    } subreaper;

    ASSERT_TRUE (subreaper.set);

    DefaultApplication application;
    int opened = 0;

    for (int i = 0; i < 3; ++i)
        application.open ("/tmp/x.pdf", [&opened] (bool ok) { opened += ok ? 1 : 0; });

    EXPECT_TRUE (runUntil ([&] { return opened == 3 && application.getNumPending() == 0; }, 5000))
        << opened << " opened, " << application.getNumPending() << " pending";
    EXPECT_TRUE (runUntil ([] { return zombieChildren().isEmpty(); }, 1000))
        << zombieChildren().joinIntoString (", ").toStdString();
}

// A verdict's callback may close the editor that owns the application: the
// verdicts due at the same tick after it are dropped with it.
TEST (DefaultApplication, NoVerdictArrivesAfterACallbackDestroyedTheApplication)
{
    FakeLaunchers launchers;
    ScopedEnvironmentVariable path ("PATH", launchers.folderWith (nullptr).getFullPathName());

    auto application = std::make_unique<DefaultApplication>();
    int calls = 0;

    for (int i = 0; i < 2; ++i)
        application->open ("/tmp/x.pdf", [&] (bool) { ++calls; application.reset(); });

    runUntil ([&] { return calls > 0; }, 2000);
    runUntil ([] { return false; }, 100);
    EXPECT_EQ (calls, 1);
}
