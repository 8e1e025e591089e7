// The panel's help menu: the manual in the UI language and the update check.

#include "Panel.h"

#include "editor/ManualFile.h"
#include "editor/VersionNumber.h"
#include "platform/ProductFolder.h"

namespace
{
    using SafePanel = juce::Component::SafePointer<ORV1Editor::Panel>;
}

//==============================================================================
void ORV1Editor::Panel::showHelpMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, Lang::translate ("Open the manual"));
    // Greyed out while a check is running, so the menu cannot ask for a second one.
    menu.addItem (2, Lang::translate ("Check for updates..."), ! updateCheck.isThreadRunning());

    dialogs->showMenu (menu, helpButton, [safe = SafePanel (this)] (int result)
    {
        if (safe == nullptr)
            return;

        if (result == 1)
            safe->openManual();
        else if (result == 2 && ! safe->updateCheck.isThreadRunning())
            safe->updateCheck.startThread();
    });
}

void ORV1Editor::Panel::openManual()
{
    // The manual's file depends on the current UI language; manualFile looks for it in the product
    // data folder.
    const auto file = manualFile (productDataFolder(), Lang::currentLanguage());

    // openDocument is an optional function. When it is empty, or the file is missing, the failure
    // is reported at once instead of waiting for a launcher's answer.
    if (! file.existsAsFile() || ! openDocument)
    {
        reportManualNotOpened (file);
        return;
    }

    // The launcher's verdict comes later; a panel closed meanwhile hears nothing.
    openDocument (file, [safe = SafePanel (this), file] (bool opened)
    {
        if (safe != nullptr && ! opened)
            safe->reportManualNotOpened (file);
    });
}

void ORV1Editor::Panel::reportManualNotOpened (const juce::File& file)
{
    showMessage (Lang::translate ("Manual"),
                 Lang::translate ("The manual could not be opened:") + "\n" + file.getFullPathName());
}

// Receives the outcome of the update check. An empty string means no version could be read;
// otherwise the latest version is compared with currentVersion through isNewerVersion.
void ORV1Editor::Panel::showUpdateResult (const juce::String& latest)
{
    if (latest.isEmpty())
    {
        showMessage (Lang::translate ("Updates"),
                     Lang::translate ("The latest version number could not be read. Check the internet connection, or visit "
                                      ORVANTA_WEB_SITE "."));
        return;
    }

    if (! isNewerVersion (latest, currentVersion))
    {
        showMessage (Lang::translate ("Updates"),
                     Lang::translate ("You have the latest version (%1).").replace ("%1", currentVersion));
        return;
    }

    // Only a newer version offers the download page, and result 1 is taken as its first button.
    dialogs->showBox (juce::MessageBoxOptions()
                          .withIconType (juce::MessageBoxIconType::InfoIcon)
                          .withTitle (Lang::translate ("Updates"))
                          .withMessage (Lang::translate ("Version %1 is available. You have version %2.")
                                            .replace ("%1", latest).replace ("%2", currentVersion))
                          .withButton (Lang::translate ("Open the download page"))
                          .withButton (Lang::translate ("Later"))
                          .withAssociatedComponent (this),
                      [safe = SafePanel (this)] (int result)
    {
        // Nothing opens when the panel has gone, when Later was chosen, or when no openWebPage
        // function was supplied.
        if (safe == nullptr || result != 1 || ! safe->openWebPage)
            return;

        // The French site is the root; every other language reads the
        // English pages.
        safe->openWebPage (juce::URL (juce::String ("https://") + ORVANTA_WEB_SITE
                                      + (Lang::currentLanguage() == 1 ? "/" : "/index_eng.php")));
    });
}
