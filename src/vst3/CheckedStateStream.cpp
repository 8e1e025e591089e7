/*
 * Serves an already-checked block of bytes to JUCE as a read-only stream whose size is known.
 * Reads copy from a cursor that seek may move anywhere at or past zero, even beyond the end, while
 * writes and resizes are refused.
 */
#include "vst3/CheckedStateStream.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;

tresult PLUGIN_API CheckedStateStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    // The cursor may sit past the end after a seek, so the room left is floored at zero; with 10
    // bytes and position 12, available is 0.
    const auto available = std::max ((int64) bytes.getSize() - position, (int64) 0);
    // A negative request reads nothing, and one larger than the room left is cut to it.
    const auto n = (int32) std::clamp ((int64) numBytes, (int64) 0, available);

    if (n > 0)
        std::memcpy (buffer, static_cast<const char*> (bytes.getData()) + position, (size_t) n);

    position += n;

    if (numBytesRead != nullptr)
        *numBytesRead = n;

    return kResultOk;
}

tresult PLUGIN_API CheckedStateStream::write (void*, int32, int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;

    return kResultFalse;
}

tresult PLUGIN_API CheckedStateStream::seek (int64 pos, int32 mode, int64* result)
{
    const auto base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? position : (int64) bytes.getSize());

    // Any other mode has already taken the end as its base, but it is refused here before the
    // cursor moves.
    if (mode < kIBSeekSet || mode > kIBSeekEnd || base + pos < 0)
        return kInvalidArgument;

    position = base + pos;

    if (result != nullptr)
        *result = position;

    return kResultTrue;
}

tresult PLUGIN_API CheckedStateStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = position;
    return kResultTrue;
}

tresult PLUGIN_API CheckedStateStream::getStreamSize (int64& size)
{
    size = (int64) bytes.getSize();
    return kResultOk;
}

tresult PLUGIN_API CheckedStateStream::setStreamSize (int64)
{
    return kResultFalse;
}

tresult PLUGIN_API CheckedStateStream::queryInterface (const TUID queriedIid, void** obj)
{
    // No reference is added, because addRef counts nothing.
    if (FUnknownPrivate::iidEqual (queriedIid, IBStream::iid) || FUnknownPrivate::iidEqual (queriedIid, FUnknown::iid))
    {
        *obj = static_cast<IBStream*> (this);
        return kResultOk;
    }

    if (FUnknownPrivate::iidEqual (queriedIid, ISizeableStream::iid))
    {
        *obj = static_cast<ISizeableStream*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}
