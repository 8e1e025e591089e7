#pragma once

#include "Tts1Import.h"

#include <juce_core/juce_core.h>

#include <optional>

//==============================================================================
/** [any] Turns one TTS-1 settings block into parts, effect, system and output
    settings. Nothing unless the block is exactly 304844 bytes long and its
    first field says 304840; within such a block every value is clamped or
    defaulted, never refused, and settings without a counterpart are listed
    in Tts1Import::warnings. */
std::optional<Tts1Import> convertTts1 (const juce::MemoryBlock& block);
