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
    message thread (0 when the menu is dismissed), after the target's window
    has been marked to be drawn again. */
void showMenuInLook (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult);

/** [message] Marks the whole top-level window of the component (the
    editor) to be drawn again; does nothing for null. A window that closed
    over it leaves no image behind, whatever the display does with the
    exposure. */
void repaintWindowOf (juce::Component* component);
