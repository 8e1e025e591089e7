/*
 * Backs IBStream with a growable byte vector and one position shared by read, write, seek and
 * tell. A plug-in's state can be written, rewound with seek and read back in the same order.
 * Writes past the end grow the vector, and reads stop at its end.
 */
#pragma once

#include "vst3/Vst3Sdk.h"

#include <pluginterfaces/base/ibstream.h>

#include <algorithm>
#include <cstring>
#include <vector>

//==============================================================================
/** A host's state stream: bytes in memory. Owned by the test, so references
    are not counted. */
class TestMemoryStream final  : public Steinberg::IBStream
{
public:
    std::vector<char> bytes;

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto available = (Steinberg::int64) bytes.size() - position;
        // The count is clamped into 0..available, so a negative request, or a position past the
        // end after a seek, reads 0 bytes and still succeeds; with 10 bytes, position 8 and 4
        // requested, 2 are read.
        const auto n = (Steinberg::int32) std::clamp<Steinberg::int64> (numBytes, 0, std::max<Steinberg::int64> (available, 0));

        if (n > 0)
            std::memcpy (buffer, bytes.data() + position, (size_t) n);

        position += n;

        if (numBytesRead != nullptr)
            *numBytesRead = n;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;

        // A write that starts past the end after a seek grows the vector first, and resize
        // zero-fills the gap.
        const auto end = (size_t) position + (size_t) numBytes;

        if (end > bytes.size())
            bytes.resize (end);

        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        // Any mode other than set or current counts from the end; only a resulting position below
        // 0 is refused, and positions past the end are accepted.
        const auto base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? position : (Steinberg::int64) bytes.size());

        if (base + pos < 0)
            return Steinberg::kInvalidArgument;

        position = base + pos;

        if (result != nullptr)
            *result = position;

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;

        *pos = position;
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (queriedIid, Steinberg::IBStream::iid)
             || Steinberg::FUnknownPrivate::iidEqual (queriedIid, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
    Steinberg::uint32 PLUGIN_API release() override    { return 1; }

private:
    Steinberg::int64 position = 0;
};
