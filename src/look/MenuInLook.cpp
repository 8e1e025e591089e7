#include "MenuInLook.h"

void showMenuInLook (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
{
    // The menu holds the look by weak reference: an editor closed while its
    // menu is open leaves the menu in the default look, never dangling.
    menu.setLookAndFeel (&target.getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), std::move (onResult));
}
