/*
 * Runs UpdateCheck against a local HTTP server and checks which reply bodies it accepts as a
 * version and what it asks for. It also covers a server that is not there and replies that never
 * end. Each check works on its own thread and hands its result to the message thread. checkAgainst
 * therefore pumps messages until the result arrives or 20 s pass. Version parsing and comparison
 * are tested directly as well.
 */
#include "editor/UpdateCheck.h"
#include "editor/VersionNumber.h"
#include "support/LocalHttpServer.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    // Runs one check against a server and waits (at most 20 s) for the
    // result to arrive on this, the message thread.
    std::optional<juce::String> checkAgainst (const juce::String& server)
    {
        // The optional tells "no result yet" apart from the empty string that means a rejected
        // reply.
        std::optional<juce::String> result;
        UpdateCheck check (server);
        // The callback writes to a local that outlives it, because the check is destroyed before
        // this function returns.
        check.onResult = [&result] (const juce::String& latest) { result = latest; };
        check.startThread();

        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        while (! result.has_value() && juce::Time::getMillisecondCounter() < deadline)
        {
            // Pumping messages is what delivers the result posted from the check's thread.
            dispatchPendingMessages();
            juce::Thread::sleep (5);
        }

        // Empty only if nothing arrived before the deadline.
        return result;
    }
}

TEST (UpdateCheck, AcceptsOnlyAShortVersionNumberServedWithStatus200)
{
    struct Case { int status; const char* body; const char* expected; bool newer; };
    // An accepted body is trimmed, holds only digits and dots with at least one dot, and is at
    // most 15 characters long; anything else, or a status other than 200, gives "". The newer
    // column holds for a current version that compares as 1.2.1.
    const Case cases[] {
        { 200, "1.2.2",            "1.2.2",           true  },
        { 200, "1.10",             "1.10",            true  },   // 1.10.0
        { 200, "1.2.1.9",          "1.2.1.9",         false },   // counts as 1.2.1
        { 200, "1.2.0",            "1.2.0",           false },
        { 200, "  1.3\r\n",        "1.3",             true  },   // trimmed
        { 404, "1.3",              "",                false },
        { 200, "1.3b",             "",                false },
        { 200, "1.3-2",            "",                false },
        { 200, "13",               "",                false },   // no dot
        { 200, "1.2.3.4.5.6.7.8",  "1.2.3.4.5.6.7.8", true  },   // 15 characters
        { 200, "1.2.3.4.5.6.7.89", "",                false },   // 16 characters
    };

    // One server serves every case; setReply changes its reply between checks.
    LocalHttpServer server;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.status) + " " + c.body);
        server.setReply (c.status, c.body);

        const auto result = checkAgainst (server.address());
        ASSERT_TRUE (result.has_value()) << "no result within 20 s";
        EXPECT_EQ (*result, juce::String (c.expected));
        EXPECT_EQ (isNewerVersion (*result, currentVersion), c.newer);
    }

    // Only the last request is checked, and each case asks for the same path.
    EXPECT_EQ (server.lastRequestLine(),
               juce::String ("GET /Downloads/") + ORVANTA_UPDATE_FOLDER + "/version.txt HTTP/1.1");
}

TEST (UpdateCheck, NoServerGivesTheEmptyResult)
{
    // Nothing answers at this address, yet a result still arrives, and it is empty.
    const auto result = checkAgainst (LocalHttpServer::closedAddress());
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (result->isEmpty());
}

TEST (UpdateCheck, ParseVersionTakesThreePiecesWithEmptyOnesAsZero)
{
    // Only the first three dot-separated pieces count, and an empty piece reads as 0, as ".5" and
    // "" show.
    struct Case { const char* text; std::array<int, 3> expected; };
    const Case cases[] {
        { "1.2.1",     { 1, 2, 1 } },
        { "1.10",      { 1, 10, 0 } },
        { "1.2.1.9",   { 1, 2, 1 } },
        { "1..3",      { 1, 0, 3 } },
        { ".5",        { 0, 5, 0 } },
        { "",          { 0, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseVersion (c.text), c.expected) << c.text;
}

TEST (UpdateCheck, AReplyThatNeverEndsNeitherGrowsNorHoldsTheCheck)
{
    LocalHttpServer server;

    // A body that never ends: only the first bytes are read, and rejected.
    server.setEndless (LocalHttpServer::Endless::body);
    // The check must give up on the endless body after a bounded read and report it as rejected.
    const auto result = checkAgainst (server.address());
    ASSERT_TRUE (result.has_value()) << "the read did not stop";
    EXPECT_TRUE (result->isEmpty());

    // A head that never ends: closing the editor cancels the request instead
    // of waiting out the stop timeout and killing the thread.
    server.setEndless (LocalHttpServer::Endless::head);
    bool answered = false;
    auto check = std::make_unique<UpdateCheck> (server.address());
    check->onResult = [&answered] (const juce::String&) { answered = true; };
    check->startThread();

    const auto connected = juce::Time::getMillisecondCounter() + 10000;

    // Waits up to 10 s until the request has reached the server and the thread is running, so the
    // reset below really interrupts a read in progress.
    while (server.lastRequestLine().isEmpty() || ! check->isThreadRunning())
    {
        ASSERT_LT (juce::Time::getMillisecondCounter(), connected) << "no request reached the server";
        juce::Thread::sleep (5);
    }

    // Gives the thread time to be blocked reading the endless head.
    juce::Thread::sleep (300);      // well into the reply
    const auto start = juce::Time::getMillisecondCounter();
    check.reset();
    // Destroying the check must take well under half of stopTimeoutMilliseconds, so the request is
    // cancelled rather than waited out.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) UpdateCheck::stopTimeoutMilliseconds / 2);

    dispatchPendingMessages();
    // Any message posted before the destruction has now run; a cancelled check reports no result.
    EXPECT_FALSE (answered);
}
