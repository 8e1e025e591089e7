/*
 * Builds, shows and handles the language menu, whose item ids are language indices plus one.
 */
#include "LanguageMenu.h"

#include "lang/Lang.h"
#include "look/MenuInLook.h"

juce::PopupMenu LanguageMenu::build()
{
    juce::PopupMenu menu;
    const int current = Lang::currentLanguage();

    // Items are 1..6 so that 0 still means the menu was dismissed.
    for (int i = 0; i < 6; ++i)
        menu.addItem (i + 1, juce::String (juce::CharPointer_UTF8 (Lang::languageNames[(size_t) i])),
                      true, i == current);

    return menu;
}

void LanguageMenu::show (juce::Component& target)
{
    showMenuInLook (build(), target, [] (int result) { choose (result); });
}

void LanguageMenu::choose (int itemId)
{
    // itemId - 1 undoes the offset made in build.
    if (itemId > 0)
        Lang::chooseLanguage (itemId - 1);
}
