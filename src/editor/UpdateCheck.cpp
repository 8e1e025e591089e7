#include "UpdateCheck.h"

#include <juce_events/juce_events.h>

UpdateCheck::UpdateCheck (juce::String server)
    : juce::Thread ("Orvanta update check"),
      address (versionAddress (server))
{
}

UpdateCheck::~UpdateCheck()
{
    // A server that keeps sending would keep the read going for ever, and a
    // thread still running after the wait would be killed in the middle of
    // the HTTP client. Cancelling the request ends any read within a second.
    signalThreadShouldExit();
    {
        const juce::ScopedLock scope (requestLock);

        if (request != nullptr)
            request->cancel();
    }
    stopThread (stopTimeoutMilliseconds);
}

void UpdateCheck::setServer (const juce::String& server)
{
    jassert (! isThreadRunning());
    address = versionAddress (server);
}

juce::String UpdateCheck::defaultServer()
{
    return juce::String (ORVANTA_UPDATE_SCHEME) + "://" + ORVANTA_UPDATE_SERVER;
}

juce::URL UpdateCheck::versionAddress (const juce::String& server)
{
    return juce::URL (server + "/Downloads/" + ORVANTA_UPDATE_FOLDER + "/version.txt");
}

juce::String UpdateCheck::acceptedVersion (int statusCode, const juce::String& body)
{
    const auto text = body.trim();

    if (statusCode == 200
        && text.length() < 16
        && text.containsOnly ("0123456789.")
        && text.containsChar ('.'))
        return text;

    return {};
}

void UpdateCheck::run()
{
    // Parameters in the address, so a GET; the framework's 5 redirects.
    juce::WebInputStream stream (address, false);
    stream.withConnectionTimeout (connectionTimeoutMilliseconds);

    {
        // The destructor signals before it looks for a request to cancel:
        // either it finds this one or the thread sees the signal here.
        const juce::ScopedLock scope (requestLock);

        if (threadShouldExit())
            return;

        request = &stream;
    }

    juce::String latest;

    if (stream.connect (nullptr))
    {
        const auto statusCode = stream.getStatusCode();
        juce::MemoryBlock body;
        char buffer[maxBodyBytes + 1];

        // One byte more than the limit tells a body that is too long.
        while (body.getSize() <= (size_t) maxBodyBytes && ! stream.isExhausted())
        {
            const auto n = stream.read (buffer, maxBodyBytes + 1 - (int) body.getSize());

            if (n <= 0)
                break;

            body.append (buffer, (size_t) n);
        }

        if (body.getSize() <= (size_t) maxBodyBytes && ! stream.isError())
            latest = acceptedVersion (statusCode, body.toString());
    }

    {
        const juce::ScopedLock scope (requestLock);
        request = nullptr;
    }

    // A cancelled request has no answer, and its owner is going.
    if (threadShouldExit())
        return;

    // A copy of the callback travels with the message, so the thread touches
    // nothing of its owner once the message is posted.
    juce::MessageManager::callAsync ([callback = onResult, latest]
    {
        if (callback)
            callback (latest);
    });
}
