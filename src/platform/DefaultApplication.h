#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

//==============================================================================
/** How long a launcher may run before it counts as having handed the
    document on (some desktops keep it until the document's application
    closes). */
constexpr int launcherWaitMilliseconds = 2000;

/** Opens files and web addresses with the desktop's default application,
    without ever waiting on the message thread.

    Each open runs the launcher "xdg-open" found on PATH with the text as its
    one argument; no shell ever reads the text as words or commands. Its
    verdict comes later, on the message thread: true when the launcher exited
    with 0 or is still busy after launcherWaitMilliseconds, false when it is
    missing, could not start, exited with any other code or was killed.

    No launcher is ever a child of this process. An intermediate child, started
    with posix_spawn (which shares the host's memory until it runs the system
    shell instead of copying the page tables of a large host), starts a waiter
    and exits at once; the waiter, an orphan from then on, runs the launcher,
    waits for it and writes its exit status into a pipe that this object
    polls on a timer. So the only child to reap is the intermediate: a
    launcher that outlives its verdict, this object or the plug-in's library
    is reaped by its waiter, and the waiter by the system. In a host that is a
    child subreaper the waiters become its children: the intermediate names
    its waiter, and the timer reaps it too.

    The intermediate starts with every signal at its default, none blocked,
    its standard streams on /dev/null and no other file of the host's open,
    so the waiter and the launcher hold nothing of the host's, however long
    they run.
*/
class DefaultApplication  : private juce::Timer
{
public:
    DefaultApplication() = default;

    /** [message] Drops every verdict not yet given (no callback runs after
        this) and reaps the intermediates still there. */
    ~DefaultApplication() override;

    /** [message] Starts the launcher for the file or address and returns at
        once. onVerdict (may be empty) runs later on the message thread, from
        this object's timer, never during this call and never after this
        object is destroyed. */
    void open (const juce::String& fileOrAddress, std::function<void (bool opened)> onVerdict);

    /** [message] Opens not yet finished with: a verdict to come or an
        intermediate child to reap. */
    int getNumPending() const noexcept      { return (int) launches.size(); }

private:
    struct Launch
    {
        pid_t intermediate = -1;        // -1 once reaped, or when none was started
        pid_t waiter = -1;              // to reap (a subreaper's child); 0 when none, -1 until named
        int verdictPipe = -1;           // read end; -1 once the verdict and the waiter are known
        bool reapsWaiter = false;       // this process was a child subreaper when it started
        std::string reports;            // what came through the pipe so far
        juce::uint32 started = 0;
        std::function<void (bool)> onVerdict;
        bool decided = false, opened = false, reported = false;
    };

    void timerCallback() override;
    static void poll (Launch&, juce::uint32 now);

    std::vector<Launch> launches;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);     // false once destroyed

    JUCE_DECLARE_NON_COPYABLE (DefaultApplication)
};
