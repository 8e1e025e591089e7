#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/** Shows the panel's menus, message boxes and file dialogs, each
    asynchronously: the call returns at once and the result reaches the
    callback later on the message thread (0 for a dismissed menu or a box
    closed without a choice, a non-existent File for a cancelled dialog).

    The panel never shows one of these itself, so the dialogs' logic runs the
    same in front of a user and in front of a test that stands in for the
    user by overriding these.
*/
class DialogPresenter
{
public:
    virtual ~DialogPresenter() = default;

    /** [message] A popup menu under the target component, in its look. */
    virtual void showMenu (juce::PopupMenu menu, juce::Component& target,
                           std::function<void (int)> onResult);

    /** [message] A message box built from the options. */
    virtual void showBox (const juce::MessageBoxOptions& options, std::function<void (int)> onResult);

    /** [message] A file dialog with a title, an initial file or folder and
        a pattern ("*.sf2;*.sf3"), opened with the FileBrowserComponent
        flags; the chosen file, or File() when nothing was chosen, goes to
        the callback. The dialog is kept in `holder`, replacing (and so
        closing) the one before. */
    virtual void launchChooser (std::unique_ptr<juce::FileChooser>& holder,
                                const juce::String& title, const juce::File& initial,
                                const juce::String& patterns, int flags,
                                std::function<void (const juce::File&)> onResult);
};
