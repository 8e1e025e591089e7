#pragma once

#include "vst3/Vst3Sdk.h"

#include <pluginterfaces/base/ibstream.h>

#include <juce_core/juce_core.h>

//==============================================================================
/** The bytes of a checked state, handed to JUCE as the stream to read in
    place of the host's (see ComponentStateCheck). It reports its size, so
    JUCE reads it in one piece.

    Read-only; lives on the stack for one state call, so references are not
    counted. [message]
*/
class CheckedStateStream final  : public Steinberg::IBStream,
                                  public Steinberg::ISizeableStream
{
public:
    explicit CheckedStateStream (const juce::MemoryBlock& checkedBytes) noexcept  : bytes (checkedBytes) {}

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
    Steinberg::uint32 PLUGIN_API release() override    { return 1; }

private:
    const juce::MemoryBlock& bytes;
    Steinberg::int64 position = 0;
};
