#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** A shared library opened for the life of the process.

    The one place that knows how this platform loads code at run time: it
    opens a library by path or by name, binds symbols by name and reports
    the system's own error text when either fails. Libraries are never
    closed, so the pointers bound from them stay valid until the process ends.
*/
class SharedLibrary
{
public:
    /** Opens a library; a bare file name is found on the system's search
        path, a full path is opened as it is. */
    static SharedLibrary open (const juce::String& pathOrName);

    bool isOpen() const noexcept                     { return handle != nullptr; }

    /** The system's error text of a failed open or of the last failed lookup. */
    const juce::String& getError() const noexcept    { return error; }

    /** The address of a symbol, or nullptr (and getError() says why). */
    void* findSymbol (const char* name);

private:
    void* handle = nullptr;
    juce::String error;
};
