#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** A mouse event on a component, built by hand: the tests run without a
    display, so no real mouse reaches a widget. Positions are relative to the
    component. */
inline juce::MouseEvent mouseEventOn (juce::Component& component, juce::Point<int> position,
                                      juce::ModifierKeys mods, bool dragged, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             position.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position.toFloat(), now, clicks, dragged);
}

inline const juce::ModifierKeys leftButton  { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
