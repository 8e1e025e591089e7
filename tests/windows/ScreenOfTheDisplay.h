#pragma once

// The display itself, as a user sees and drives it: its pixels read back
// from the X server (without a compositor, what the server holds is what
// is on the screen) and the pointer moved and clicked through the XTEST
// extension, as a real mouse would. Each call opens its own connection to
// $DISPLAY, so nothing here feeds the events of the process's windows.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The screen's pixels in the area (screen coordinates); an invalid image
    when the display cannot be read. */
juce::Image grabScreen (juce::Rectangle<int> area);

/** How many pixels of two images of the same size differ by more than the
    tolerance in any of red, green and blue (every pixel of a missing or
    mismatched image counts). */
int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 16);

/** Moves the pointer to a screen point. */
void movePointerTo (juce::Point<int> at);

/** Puts the display's input back as a fresh display has it: the pointer in
    the middle of the screen and the keyboard focus following the pointer.
    Windows of this process opened later get the focus as they did before a
    test drove the pointer (a menu of a process without the focus closes at
    once). */
void handBackInput();

/** Hands the display's input back when it goes. */
struct InputHandedBackAfterwards
{
    InputHandedBackAfterwards() = default;
    ~InputHandedBackAfterwards()     { handBackInput(); }
};

/** Lets this process handle every event that the display has sent it so
    far (the window is one of the process's on the display): the late
    report of a window's own placement, handled while a menu is open, reads
    as the user dragging the window and closes the menu. */
void handleWhatTheDisplaySent (juce::Component& window);

/** Moves the pointer to a screen point, and presses and releases the left
    button there. */
void clickOnScreen (juce::Point<int> at);

/** Presses and releases a key of the keyboard, named as the X keysyms are
    ("Return", "Escape"); it goes to the window that holds the display's
    keyboard focus. */
void pressKeyOnScreen (const char* keyName);

/** The screen areas of the mapped windows directly on the root window. */
std::vector<juce::Rectangle<int>> mappedTopLevelWindows();
