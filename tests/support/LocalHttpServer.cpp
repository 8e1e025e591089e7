/*
 * Serves one connection at a time on a loopback port the system chooses, from a thread started in
 * the constructor. run accepts a connection and answer reads until the end of the request head. It
 * then records the request line and takes a snapshot of the reply settings under the lock, and
 * either waits out the delay and writes a fixed reply with a Content-Length, or streams an endless
 * head or body. The setters and lastRequestLine share these settings with the server thread
 * through lock.
 */
#include "LocalHttpServer.h"

#include <sys/socket.h>

LocalHttpServer::LocalHttpServer()
    : juce::Thread ("Local HTTP server")
{
    // Port 0 lets the system pick a free port; address reads it back.
    if (! listener.createListener (0, "127.0.0.1"))
        jassertfalse;

    startThread();
}

LocalHttpServer::~LocalHttpServer()
{
    signalThreadShouldExit();
    listener.close();       // wakes the blocked accept
    // Waits up to 5000 ms for run to return.
    stopThread (5000);
}

juce::String LocalHttpServer::address() const
{
    return "http://127.0.0.1:" + juce::String (listener.getBoundPort());
}

void LocalHttpServer::setReply (int statusCode, const juce::String& body, int delayMilliseconds)
{
    const juce::ScopedLock scope (lock);
    status = statusCode;
    replyBody = body;
    delay = delayMilliseconds;
}

void LocalHttpServer::setEndless (Endless part)
{
    const juce::ScopedLock scope (lock);
    endless = part;
}

juce::String LocalHttpServer::lastRequestLine() const
{
    const juce::ScopedLock scope (lock);
    return requestLine;
}

juce::String LocalHttpServer::closedAddress()
{
    // Binds a throwaway listener only to learn a free port number, then closes it.
    juce::StreamingSocket probe;
    probe.createListener (0, "127.0.0.1");
    const int port = probe.getBoundPort();
    probe.close();
    return "http://127.0.0.1:" + juce::String (port);
}

void LocalHttpServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        // A null connection means the listener was closed, so the thread ends.
        if (connection == nullptr)
            return;

        answer (*connection);
    }
}

void LocalHttpServer::answer (juce::StreamingSocket& connection)
{
    juce::MemoryOutputStream request;
    char buffer[1024];

    // The head of a GET ends with an empty line; give up after 5 s.
    while (! request.toString().contains ("\r\n\r\n"))
    {
        // Any result but 1 (ready) drops the connection without a reply.
        if (connection.waitUntilReady (true, 5000) != 1)
            return;

        // Returns whatever has arrived rather than waiting for the buffer to fill.
        const int n = connection.read (buffer, (int) sizeof (buffer), false);

        if (n <= 0)
            return;

        request.write (buffer, (size_t) n);
    }

    int code, wait;
    juce::String body;
    Endless endlessPart;
    {
        const juce::ScopedLock scope (lock);
        requestLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);
        code = status;
        body = replyBody;
        wait = delay;
        endlessPart = endless;
    }

    if (endlessPart != Endless::nothing)
    {
        sendForEver (connection, endlessPart);
        return;
    }

    // A slow server, in steps, so that closing the server is not held up.
    for (int waited = 0; waited < wait && ! threadShouldExit(); waited += 10)
        juce::Thread::sleep (10);

    const auto bytes = body.toStdString();
    // Only 200 gets " OK"; any other code is labelled " Not Found". Content-Length counts the
    // bytes of the converted body, not characters.
    const auto head = "HTTP/1.1 " + juce::String (code) + (code == 200 ? " OK" : " Not Found") + "\r\n"
                      "Content-Type: text/plain\r\n"
                      "Content-Length: " + juce::String ((int) bytes.size()) + "\r\n"
                      "Connection: close\r\n\r\n";
    const auto reply = head.toStdString() + bytes;
    connection.write (reply.data(), (int) reply.size());
}

// Streams until a send fails or the thread is asked to exit, one step every 10 ms.
void LocalHttpServer::sendForEver (juce::StreamingSocket& connection, Endless part)
{
    // MSG_NOSIGNAL: a client that goes away must not raise SIGPIPE in the
    // test process.
    const auto send = [&connection] (const std::string& bytes)
    {
        // True only when the whole buffer went out in one call.
        return ::send (connection.getRawSocketHandle(), bytes.data(), bytes.size(), MSG_NOSIGNAL)
                   == (ssize_t) bytes.size();
    };

    // Head mode sends the status line and then header lines forever, never the blank line that
    // ends a head. Body mode sends a complete head without a Content-Length, then the body.
    const std::string head = part == Endless::head ? "HTTP/1.1 200 OK\r\n"
                                                   : "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                                     "Connection: close\r\n\r\n";
    // A head step is 113 bytes: 11 for the name, 100 of padding and the CRLF.
    const std::string step = part == Endless::head ? "X-Padding: " + std::string (100, 'x') + "\r\n"
                                                   : std::string (1000, '1');

    // About 10 kB/s, far above the 100 B/s that a client may treat as stalled.
    for (bool ok = send (head); ok && ! threadShouldExit(); ok = send (step))
        juce::Thread::sleep (10);
}
