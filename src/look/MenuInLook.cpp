#include "MenuInLook.h"

void repaintWindowOf (juce::Component* component)
{
    if (component != nullptr)
        component->getTopLevelComponent()->repaint();
}

void showMenuInLook (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
{
    // The menu holds the look by weak reference, so it never dangles; an
    // editor that closes closes its open menu too.
    menu.setLookAndFeel (&target.getLookAndFeel());

    // The target was blocked by the menu while it was open, so it missed the
    // mouse leaving it (its hover outline would stay) and the window under
    // the menu may still show the menu's image: both are drawn again.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target),
                        [safeTarget = juce::Component::SafePointer<juce::Component> (&target),
                         onResult = std::move (onResult)] (int result)
    {
        repaintWindowOf (safeTarget);

        if (onResult != nullptr)
            onResult (result);
    });
}
