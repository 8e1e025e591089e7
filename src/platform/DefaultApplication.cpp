#include "DefaultApplication.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace
{
    constexpr int pollIntervalMilliseconds = 10;

    // The descriptor that carries the waiter's reports.
    constexpr int reportDescriptor = 3;

    // The intermediate: it starts the waiter in the background, reports the
    // waiter's process id and exits. The waiter runs the launcher ("$1", with
    // the text "$2" as its one argument, never read as shell words), waits
    // for it and reports its exit status (128 + the signal when it was
    // killed). A background job starts with SIGINT and SIGQUIT ignored, which
    // no shell can undo: env hands every signal at its default to a shell
    // that execs the launcher (env alone would read a launcher path with a
    // "=" in it as a variable), and the launcher gets no report descriptor.
    constexpr const char* intermediateScript =
        "{ /usr/bin/env --default-signal /bin/sh -c 'exec \"$0\" \"$1\"' \"$1\" \"$2\" 3>&-; echo \"exit $?\" >&3; } & "
        "echo \"waiter $!\" >&3";

    // The launcher's full path, from the directories of PATH in order (an
    // empty entry is the working directory, as for the shell); empty when
    // there is none.
    juce::String findLauncher()
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});

        for (const auto& directory : juce::StringArray::fromTokens (path, ":", {}))
        {
            const auto folder = directory.isEmpty() ? juce::File::getCurrentWorkingDirectory()
                                                    : juce::File::getCurrentWorkingDirectory().getChildFile (directory);
            const auto candidate = folder.getChildFile ("xdg-open");

            if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
                return candidate.getFullPathName();
        }

        return {};
    }

    void closeIfOpen (int& fd)
    {
        if (fd >= 0)
            close (fd);

        fd = -1;
    }

    bool isChildSubreaper()
    {
        int subreaper = 0;
        return prctl (PR_GET_CHILD_SUBREAPER, &subreaper) == 0 && subreaper != 0;
    }

    // Starts the intermediate with nothing of the host's process state:
    // every signal at its default and none blocked (a host that ignores
    // SIGCHLD would leave the waiter no child to wait for), the standard
    // streams on /dev/null and no other open file but the report pipe (a
    // waiter or document application holding the host's files could outlive
    // the host by hours). posix_spawn shares the host's memory until the
    // exec instead of copying its page tables, so neither the message thread
    // nor the host's other threads wait for a copy. Returns the process id,
    // or -1 when it could not start.
    pid_t spawnIntermediate (const char* launcher, const char* argument, int reportPipe)
    {
        posix_spawn_file_actions_t files;
        posix_spawnattr_t attributes;

        if (posix_spawn_file_actions_init (&files) != 0)
            return -1;

        if (posix_spawnattr_init (&attributes) != 0)
        {
            posix_spawn_file_actions_destroy (&files);
            return -1;
        }

        sigset_t all, none;
        sigemptyset (&all);
        sigemptyset (&none);

        // Every signal to its default, the two that the C library keeps for
        // itself too (32 and 33): sigfillset and sigaddset leave them out,
        // and posix_spawn then starts the child with them ignored.
        constexpr auto bitsPerWord = 8 * sizeof (all.__val[0]);

        for (size_t signal = 1; signal < NSIG; ++signal)
            all.__val[(signal - 1) / bitsPerWord] |= 1UL << ((signal - 1) % bitsPerWord);

        // The pipe goes to its place first: a host that closed its standard
        // streams may have left one of them to it.
        const auto prepared = posix_spawn_file_actions_adddup2 (&files, reportPipe, reportDescriptor) == 0
                           && posix_spawn_file_actions_addopen (&files, STDIN_FILENO, "/dev/null", O_RDWR, 0) == 0
                           && posix_spawn_file_actions_adddup2 (&files, STDIN_FILENO, STDOUT_FILENO) == 0
                           && posix_spawn_file_actions_adddup2 (&files, STDIN_FILENO, STDERR_FILENO) == 0
                           && posix_spawn_file_actions_addclosefrom_np (&files, reportDescriptor + 1) == 0
                           && posix_spawnattr_setsigdefault (&attributes, &all) == 0
                           && posix_spawnattr_setsigmask (&attributes, &none) == 0
                           && posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;

        pid_t child = -1;

        if (prepared)
        {
            char* arguments[] { const_cast<char*> ("sh"), const_cast<char*> ("-c"),
                                const_cast<char*> (intermediateScript), const_cast<char*> ("sh"),
                                const_cast<char*> (launcher), const_cast<char*> (argument), nullptr };

            // Fails (and nothing runs) when a file action fails, such as
            // closing the host's files.
            if (posix_spawn (&child, "/bin/sh", &files, &attributes, arguments, environ) != 0)
                child = -1;
        }

        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&files);
        return child;
    }

    // Reaps the child if it has ended; true once it is gone (ECHILD: a host
    // that reaps every child of its own, or ignores SIGCHLD, got there first).
    bool reapIfEnded (pid_t child)
    {
        const auto reaped = waitpid (child, nullptr, WNOHANG);
        return reaped == child || (reaped < 0 && errno == ECHILD);
    }
}

//==============================================================================
DefaultApplication::~DefaultApplication()
{
    *alive = false;
    stopTimer();

    for (auto& launch : launches)
    {
        closeIfOpen (launch.verdictPipe);

        // The intermediate exits right after starting the waiter: a short wait.
        if (launch.intermediate > 0)
            while (waitpid (launch.intermediate, nullptr, 0) < 0 && errno == EINTR) {}

        // A waiter that is a child of ours (this process is a subreaper) and
        // has ended; one still running is left to the host.
        if (launch.waiter > 0)
            reapIfEnded (launch.waiter);
    }
}

void DefaultApplication::open (const juce::String& fileOrAddress, std::function<void (bool)> onVerdict)
{
    Launch launch;
    launch.started = juce::Time::getMillisecondCounter();
    launch.onVerdict = std::move (onVerdict);
    launch.reapsWaiter = isChildSubreaper();

    const auto launcher = findLauncher();
    int fds[2] = { -1, -1 };

    if (launcher.isEmpty() || pipe2 (fds, O_CLOEXEC) != 0)
    {
        launch.decided = true;      // reported from the timer, like every verdict
        launch.waiter = 0;
    }
    else
    {
        const auto child = spawnIntermediate (launcher.toRawUTF8(), fileOrAddress.toRawUTF8(), fds[1]);
        close (fds[1]);

        if (child < 0)
        {
            close (fds[0]);
            launch.decided = true;
            launch.waiter = 0;
        }
        else
        {
            fcntl (fds[0], F_SETFL, O_NONBLOCK);
            launch.intermediate = child;
            launch.verdictPipe = fds[0];
        }
    }

    launches.push_back (std::move (launch));

    if (! isTimerRunning())
        startTimer (pollIntervalMilliseconds);
}

//==============================================================================
void DefaultApplication::poll (Launch& launch, juce::uint32 now)
{
    if (launch.intermediate > 0 && reapIfEnded (launch.intermediate))
        launch.intermediate = -1;

    // Once the intermediate has gone, a subreaper host is the waiter's parent.
    if (launch.intermediate < 0 && launch.waiter > 0 && reapIfEnded (launch.waiter))
        launch.waiter = 0;

    if (launch.verdictPipe < 0)
        return;

    // Reports are lines: "waiter <pid>" from the intermediate and
    // "exit <status>" from the waiter, in either order.
    bool ended = false;

    for (;;)
    {
        char bytes[64];
        const auto got = read (launch.verdictPipe, bytes, sizeof (bytes));

        if (got > 0)
        {
            launch.reports.append (bytes, (size_t) got);
            continue;
        }

        // 0: every writer has gone.
        ended = got == 0 || (errno != EAGAIN && errno != EINTR);
        break;
    }

    std::optional<int> status;

    for (auto start = (size_t) 0, end = launch.reports.find ('\n'); end != std::string::npos;
         start = end + 1, end = launch.reports.find ('\n', start))
    {
        const auto line = juce::String (launch.reports.substr (start, end - start));

        if (line.startsWith ("waiter ") && launch.waiter == -1)
            launch.waiter = launch.reapsWaiter ? line.fromFirstOccurrenceOf (" ", false, false).getIntValue() : 0;
        else if (line.startsWith ("exit "))
            status = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
    }

    if (! launch.decided)
    {
        if (status.has_value() || ended)
        {
            // A status, or the pipe closed without one: the waiter never ran.
            launch.opened = status == 0;
            launch.decided = true;
        }
        else if (now - launch.started >= (juce::uint32) launcherWaitMilliseconds)
        {
            launch.opened = true;       // still busy: handed on
            launch.decided = true;
        }
    }

    // After the verdict the pipe is kept only until the intermediate has
    // named the waiter.
    if (launch.decided && (launch.waiter != -1 || ended))
    {
        closeIfOpen (launch.verdictPipe);
        launch.waiter = std::max (launch.waiter, (pid_t) 0);
    }
}

void DefaultApplication::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    std::vector<std::pair<std::function<void (bool)>, bool>> verdicts;

    for (auto& launch : launches)
    {
        poll (launch, now);

        if (launch.decided && ! launch.reported)
        {
            launch.reported = true;
            verdicts.emplace_back (std::move (launch.onVerdict), launch.opened);
        }
    }

    launches.erase (std::remove_if (launches.begin(), launches.end(),
                                    [] (const Launch& l) { return l.reported && l.intermediate < 0 && l.waiter == 0 && l.verdictPipe < 0; }),
                    launches.end());

    if (launches.empty())
        stopTimer();

    // Last, as a callback may open again or close the editor that owns this;
    // once it has, the verdicts after it are dropped.
    const auto stillAlive = alive;

    for (auto& [onVerdict, opened] : verdicts)
    {
        if (! *stillAlive)
            return;

        if (onVerdict != nullptr)
            onVerdict (opened);
    }
}
