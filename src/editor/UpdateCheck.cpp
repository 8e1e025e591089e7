#include "UpdateCheck.h"

#include <juce_events/juce_events.h>

UpdateCheck::UpdateCheck (juce::String server)
    : juce::Thread ("Orvanta update check"),
      address (versionAddress (server))
{
}

UpdateCheck::~UpdateCheck()
{
    // The request is bounded by the connection timeout and the server's
    // reply, not by the exit flag; a thread still stuck after the wait is
    // left to JUCE, which then kills it.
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
    int statusCode = 0;
    const auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                             .withConnectionTimeoutMs (connectionTimeoutMilliseconds)
                             .withStatusCode (&statusCode);

    juce::String latest;

    if (auto stream = address.createInputStream (options))
        latest = acceptedVersion (statusCode, stream->readEntireStreamAsString());

    // A copy of the callback travels with the message, so the thread touches
    // nothing of its owner once the message is posted.
    juce::MessageManager::callAsync ([callback = onResult, latest]
    {
        if (callback)
            callback (latest);
    });
}
