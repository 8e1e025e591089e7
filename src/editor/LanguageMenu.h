#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** The menu of the six UI languages, opened by the language button. A choice
    is stored in the settings file at once and, when it is a new language,
    told to every open editor of the process, each of which then rebuilds its
    panel (Lang::chooseLanguage). */
namespace LanguageMenu
{
    /** [message] The six languages in their own names as items 1..6, the
        current language ticked. */
    juce::PopupMenu build();

    /** [message] Opens the menu on a component. The choice is handled even
        when the component is gone by then. */
    void show (juce::Component& target);

    /** [message] What choosing menu item 1..6 does; 0 (dismissed) does
        nothing. */
    void choose (int itemId);
}
