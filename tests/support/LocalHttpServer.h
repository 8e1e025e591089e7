#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** A one-connection-at-a-time HTTP server on 127.0.0.1 and a port of the
    system's choosing, answering every request with one fixed reply. It binds
    to the loopback address only, and the tests that use it talk to nothing
    else. */
class LocalHttpServer  : private juce::Thread
{
public:
    LocalHttpServer();
    ~LocalHttpServer() override;

    /** "http://127.0.0.1:<port>". */
    juce::String address() const;

    /** The reply to every later request, sent after the given delay. */
    void setReply (int statusCode, const juce::String& body, int delayMilliseconds = 0);

    /** Which part of every later reply never ends: the head (one header
        line after another) or the body (bytes without a length). Either is
        sent in small steps, fast enough for any client's low-speed limit,
        until the client goes or the server closes. */
    enum class Endless { nothing, head, body };
    void setEndless (Endless);

    /** The request line of the last request ("GET /path HTTP/1.1"). */
    juce::String lastRequestLine() const;

    /** An address on the loopback with nothing listening (a port that was
        bound a moment ago and closed again). */
    static juce::String closedAddress();

private:
    void run() override;
    void answer (juce::StreamingSocket&);
    void sendForEver (juce::StreamingSocket&, Endless);

    juce::StreamingSocket listener;
    mutable juce::CriticalSection lock;
    int status = 200;
    int delay = 0;
    Endless endless = Endless::nothing;
    juce::String replyBody;
    juce::String requestLine;
};
