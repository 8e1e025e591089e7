#pragma once

#include <cstdint>

//==============================================================================
/** A small seeded generator whose sequence is fixed by its definition, unlike
    the standard library's distributions, which differ between library
    vendors: the songs come out the same on every machine. */
struct SplitMix
{
    uint64_t state = 0;

    uint64_t next() noexcept
    {
        auto z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    /** A whole number from low to high, both included. */
    int between (int low, int high) noexcept
    {
        return low + (int) (next() % (uint64_t) (high - low + 1));
    }

    /** True about `percent` times in a hundred. */
    bool chance (int percent) noexcept
    {
        return between (0, 99) < percent;
    }
};
