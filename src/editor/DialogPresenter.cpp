#include "DialogPresenter.h"

#include "look/MenuInLook.h"

void DialogPresenter::showMenu (juce::PopupMenu menu, juce::Component& target,
                                std::function<void (int)> onResult)
{
    showMenuInLook (std::move (menu), target, std::move (onResult));
}

void DialogPresenter::showBox (const juce::MessageBoxOptions& options, std::function<void (int)> onResult)
{
    juce::AlertWindow::showAsync (options, std::move (onResult));
}

void DialogPresenter::launchChooser (std::unique_ptr<juce::FileChooser>& holder,
                                     const juce::String& title, const juce::File& initial,
                                     const juce::String& patterns, int flags,
                                     std::function<void (const juce::File&)> onResult)
{
    holder = std::make_unique<juce::FileChooser> (title, initial, patterns);
    holder->launchAsync (flags, [onResult = std::move (onResult)] (const juce::FileChooser& fc)
    {
        onResult (fc.getResult());
    });
}
