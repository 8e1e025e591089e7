#pragma once

#include <juce_core/juce_core.h>

#include <functional>

//==============================================================================
/** Asks the maker's web server for the number of the latest version, on a
    thread of its own, and hands the answer to the message thread.

    Started only by the help menu. Each start reads the version text once;
    the thread then ends and can be started again. The answer is the text
    when the server gave status 200 and a short version number ("1.3"), and
    the empty text in every other case.
*/
class UpdateCheck  : public juce::Thread
{
public:
    /** At destruction the request is cancelled and the thread given this
        long to finish. */
    static constexpr int stopTimeoutMilliseconds = 8000;
    static constexpr int connectionTimeoutMilliseconds = 5000;

    /** The most of a reply's body that is read; a longer body is no version
        number and is rejected. */
    static constexpr int maxBodyBytes = 256;

    /** [message] Will ask the given server ("scheme://host[:port]") for
        /Downloads/<the product's folder there>/version.txt; by default the
        maker's server as the build names it. */
    explicit UpdateCheck (juce::String server = defaultServer());

    /** [message] Cancels a running check and waits for its thread (at most
        stopTimeoutMilliseconds). */
    ~UpdateCheck() override;

    /** [message] Asks another server from the next start on; only while
        the thread is not running. */
    void setServer (const juce::String& server);

    /** [any] The maker's server with its scheme, from the build's settings. */
    static juce::String defaultServer();

    /** [any] Where the version text lies on a server. */
    static juce::URL versionAddress (const juce::String& server);

    /** [any] The version number in a reply, or the empty text when the reply
        is not one: the status must be 200 and the body, trimmed, shorter
        than 16 characters, made of digits and dots, with at least one dot. */
    static juce::String acceptedVersion (int statusCode, const juce::String& body);

    /** Called on the message thread with the latest version text (empty when
        none could be read). Set before the first start, never changed after. */
    std::function<void (const juce::String&)> onResult;

private:
    void run() override;

    juce::URL address;       // changed only while the thread is not running

    // The request in flight, so that the destructor can cancel a read that
    // the server keeps alive; set and cleared by the thread under the lock.
    juce::CriticalSection requestLock;
    juce::WebInputStream* request = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateCheck)
};
