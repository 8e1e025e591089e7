/*
 * Implements the presenter's asynchronous menus, message boxes and file dialogs. Each box or
 * dialog callback first passes the component it was shown for to repaintWindowOf, then hands on
 * the result. Message boxes this presenter opened are tracked through SafePointers in boxes, so
 * the destructor can delete those still open. Each showBox drops the entries that have gone null
 * before adding a new one, which keeps the list to live boxes.
 */
#include "DialogPresenter.h"

#include "look/MenuInLook.h"

DialogPresenter::DialogPresenter (juce::Component* owner_)
    : owner (owner_)
{
}

DialogPresenter::~DialogPresenter()
{
    // Deleting a modal box ends its modal state with 0; the framework calls
    // its callback later, and the callbacks find their panel gone.
    for (auto& box : boxes)
        box.deleteAndZero();
}

void DialogPresenter::showMenu (juce::PopupMenu menu, juce::Component& target,
                                std::function<void (int)> onResult)
{
    showMenuInLook (std::move (menu), target, std::move (onResult));
}

void DialogPresenter::showBox (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
{
    // The associated component in the options takes priority over the owner. A SafePointer reads
    // null if that component is deleted before the box closes, so the callback never holds a
    // dangling pointer.
    juce::Component::SafePointer<juce::Component> shownFor (options.getAssociatedComponent() != nullptr
                                                                ? options.getAssociatedComponent()
                                                                : owner.getComponent());

    juce::AlertWindow::showAsync (options, [shownFor, onResult = std::move (onResult)] (int result)
    {
        repaintWindowOf (shownFor);

        if (onResult != nullptr)
            onResult (result);
    });

    // The box is made and entered its modal state before showAsync returned.
    boxes.erase (std::remove (boxes.begin(), boxes.end(), nullptr), boxes.end());

    // Only an AlertWindow at the top of the modal stack is recorded, and only once. If showAsync
    // left no AlertWindow there, nothing is tracked and the destructor will not close this box.
    if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        if (std::find (boxes.begin(), boxes.end(), box) == boxes.end())
            boxes.emplace_back (box);
}

void DialogPresenter::launchChooser (std::unique_ptr<juce::FileChooser>& holder,
                                     const juce::String& title, const juce::File& initial,
                                     const juce::String& patterns, int flags,
                                     std::function<void (const juce::File&)> onResult)
{
    // Assigning the new chooser destroys the one held before, after the new one is built.
    holder = std::make_unique<juce::FileChooser> (title, initial, patterns);
    // The owner SafePointer is captured by value, so the repaint follows the owner as it stands
    // when the dialog closes.
    holder->launchAsync (flags, [shownFor = owner, onResult = std::move (onResult)] (const juce::FileChooser& fc)
    {
        repaintWindowOf (shownFor);
        onResult (fc.getResult());
    });
}
