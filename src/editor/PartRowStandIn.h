#pragma once

#include "state/PartState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/** Holds a part row's place on the parts page until the real row exists:
    it draws nothing and keeps what the panel's refresh last gave it, with
    the row's update signature. */
class PartRowStandIn  : public juce::Component
{
public:
    explicit PartRowStandIn (int index) : partIndex (index)    { setInterceptsMouseClicks (false, false); }

    /** [message] */
    void update (const PartState& newState, int newActivity, bool newMute, bool newSolo,
                 bool newSilenced, int newOutput)
    {
        state = newState;
        activity = newActivity;
        mute = newMute;
        solo = newSolo;
        silenced = newSilenced;
        output = newOutput;
    }

    // The row's functions, as the panel wires them for the real row.
    std::function<void (bool)> onMute, onSolo;
    std::function<void()> onEdit;
    std::function<void (int)> onOutputChange;

    const int partIndex;
    PartState state;
    int activity = 0;
    bool mute = false, solo = false, silenced = false;
    int output = 0;
};
