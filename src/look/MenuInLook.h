#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/** [message] Shows a popup menu asynchronously under the target component,
    drawn by the look the target finds through its parents.

    A menu opens in a window of its own on the desktop, outside the editor,
    so without this it would take the framework's default look: stock
    colours and font whatever the display colour. Its submenus inherit the
    look from their parent window. The result reaches onResult later on the
    message thread (0 when the menu is dismissed). */
void showMenuInLook (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult);
