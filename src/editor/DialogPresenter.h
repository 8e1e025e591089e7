#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

//==============================================================================
/** Shows the panel's menus, message boxes and file dialogs, each
    asynchronously: the call returns at once and the result reaches the
    callback later on the message thread (0 for a dismissed menu or a box
    closed without a choice, a non-existent File for a cancelled dialog).

    The panel never shows one of these itself, so the dialogs' logic runs the
    same in front of a user and in front of a test that stands in for the
    user by overriding these.

    When a menu, box or dialog closes, the window of the component it was
    shown for (the owner for a file dialog) is drawn again at once: on a
    desktop without a compositor the closed window's image would otherwise
    stay on the editor until the display's next input reaches the plug-in.
    The boxes still open when the presenter goes (with its editor) close,
    as cancelled.
*/
class DialogPresenter
{
public:
    /** The owner is the component the dialogs are shown for; it may be null. */
    explicit DialogPresenter (juce::Component* owner = nullptr);

    /** [message] Closes the boxes this presenter opened that are still open;
        their callbacks get 0 later, as for a box closed without a choice. */
    virtual ~DialogPresenter();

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

private:
    juce::Component::SafePointer<juce::Component> owner;
    std::vector<juce::Component::SafePointer<juce::Component>> boxes;

    JUCE_DECLARE_NON_COPYABLE (DialogPresenter)
};
