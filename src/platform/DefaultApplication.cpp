#include "DefaultApplication.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace
{
    constexpr int pollIntervalMilliseconds = 10;

    // What the waiter writes when the launcher never ran.
    constexpr int notStarted = -1;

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

    // A forked child of a threaded process may call only async-signal-safe
    // functions: everything here is, and everything it needs was prepared
    // before the first fork.
    //
    // Nothing of the host's process state goes on: neither its signal
    // dispositions and mask (a host that ignores SIGCHLD would leave the
    // waiter no child to wait for) nor its open files (a waiter or document
    // application holding them could outlive the host by hours).
    // Returns where the verdict pipe is kept: above the standard streams,
    // which a host that closed them may have left to the pipe.
    int leaveTheHostBehind (int verdictPipe)
    {
        if (verdictPipe <= STDERR_FILENO)
            verdictPipe = fcntl (verdictPipe, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);

        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;

        for (int signal = 1; signal < NSIG; ++signal)
            sigaction (signal, &byDefault, nullptr);    // fails harmlessly for KILL, STOP and the unused

        if (const auto nothing = open ("/dev/null", O_RDWR); nothing >= 0)
        {
            dup2 (nothing, STDIN_FILENO);
            dup2 (nothing, STDOUT_FILENO);
            dup2 (nothing, STDERR_FILENO);
        }

        close_range (STDERR_FILENO + 1, (unsigned) verdictPipe - 1, 0);
        close_range ((unsigned) verdictPipe + 1, ~0U, 0);

        sigset_t none;
        sigemptyset (&none);
        sigprocmask (SIG_SETMASK, &none, nullptr);
        return verdictPipe;
    }

    [[noreturn]] void runIntermediate (const char* launcher, char* const* arguments, int verdictPipe)
    {
        verdictPipe = leaveTheHostBehind (verdictPipe);

        if (_Fork() == 0)
        {
            // The waiter: reparented once the intermediate has exited.
            const auto child = _Fork();

            // The launcher: its output goes nowhere, and the verdict pipe
            // closes on exec.
            if (child == 0)
            {
                execve (launcher, arguments, environ);
                _exit (127);
            }

            int code = notStarted;

            if (child > 0)
            {
                int status = 0;
                pid_t waited;

                do { waited = waitpid (child, &status, 0); } while (waited < 0 && errno == EINTR);

                if (waited == child)
                    code = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }

            // Fails harmlessly when nobody listens any more.
            [[maybe_unused]] const auto written = write (verdictPipe, &code, sizeof (code));
            _exit (0);
        }

        _exit (0);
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

        // The intermediate exits right after its one fork: a short wait.
        if (launch.intermediate > 0)
            while (waitpid (launch.intermediate, nullptr, 0) < 0 && errno == EINTR) {}
    }
}

void DefaultApplication::open (const juce::String& fileOrAddress, std::function<void (bool)> onVerdict)
{
    Launch launch;
    launch.started = juce::Time::getMillisecondCounter();
    launch.onVerdict = std::move (onVerdict);

    const auto launcher = findLauncher();
    int fds[2] = { -1, -1 };

    if (launcher.isEmpty() || pipe2 (fds, O_CLOEXEC) != 0)
    {
        launch.decided = true;      // reported from the timer, like every verdict
    }
    else
    {
        const std::string path (launcher.toStdString()), argument (fileOrAddress.toStdString());
        char* arguments[] { const_cast<char*> ("xdg-open"), const_cast<char*> (argument.c_str()), nullptr };

        // No signal reaches the child before it has dropped the host's handlers.
        sigset_t all, previous;
        sigfillset (&all);
        pthread_sigmask (SIG_SETMASK, &all, &previous);

        const auto child = _Fork();

        if (child == 0)
            runIntermediate (path.c_str(), arguments, fds[1]);

        pthread_sigmask (SIG_SETMASK, &previous, nullptr);
        close (fds[1]);

        if (child < 0)
        {
            close (fds[0]);
            launch.decided = true;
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
    if (launch.intermediate > 0)
    {
        const auto reaped = waitpid (launch.intermediate, nullptr, WNOHANG);

        // ECHILD: a host that reaps every child of its own got there first.
        if (reaped == launch.intermediate || (reaped < 0 && errno == ECHILD))
            launch.intermediate = -1;
    }

    if (launch.decided)
        return;

    int code = notStarted;
    const auto got = read (launch.verdictPipe, &code, sizeof (code));

    if (got < 0 && (errno == EAGAIN || errno == EINTR))
    {
        if (now - launch.started < (juce::uint32) launcherWaitMilliseconds)
            return;

        launch.opened = true;       // still busy: handed on
    }
    else
    {
        // A verdict, or the pipe closed without one: the waiter never ran.
        launch.opened = got == (ssize_t) sizeof (code) && code == 0;
    }

    launch.decided = true;
    closeIfOpen (launch.verdictPipe);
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
                                    [] (const Launch& l) { return l.reported && l.intermediate < 0; }),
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
