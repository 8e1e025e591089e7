#include "MenuInLook.h"

void showMenuInLook (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
{
    // The menu holds the look by weak reference, so it never dangles; an
    // editor that closes closes its open menu too.
    menu.setLookAndFeel (&target.getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), std::move (onResult));
}
