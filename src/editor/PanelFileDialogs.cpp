// The panel's message box and its sound-bank and performance dialogs.

#include "Panel.h"

#include "plugin/ORV1Processor.h"
#include "state/PerformanceFile.h"

namespace
{
    using SafePanel = juce::Component::SafePointer<ORV1Editor::Panel>;

    // Remembered for the process, shared by every editor: the folders of the
    // last sound bank and the last performance chosen (empty until then).
    struct ChosenFolders
    {
        juce::File soundFont, performances;
    };

    ChosenFolders& chosenFolders()
    {
        static ChosenFolders folders;
        return folders;
    }

    // The folder of performances: the documents folder's Orvanta/Performances
    // (as the documents folder is now) until a performance file is chosen.
    juce::File performancesFolder()
    {
        const auto& chosen = chosenFolders().performances;

        return chosen != juce::File() ? chosen
                                      : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                            .getChildFile ("Orvanta").getChildFile ("Performances");
    }

    // JUCE's FileBrowserComponent flags. The framework's own browser (used
    // where the desktop offers no dialog) lists and picks only what the
    // flags let it select, so saving selects files too: the user sees the
    // performances there and can pick the one to replace.
    constexpr int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    constexpr int saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                            | juce::FileBrowserComponent::warnAboutOverwriting;
}

//==============================================================================
void ORV1Editor::Panel::forgetChosenFolders()
{
    chosenFolders() = {};
}

void ORV1Editor::Panel::showMessage (const juce::String& title, const juce::String& text)
{
    dialogs->showBox (juce::MessageBoxOptions()
                          .withIconType (juce::MessageBoxIconType::InfoIcon)
                          .withTitle (title)
                          .withMessage (text)
                          .withButton (Lang::translate ("OK"))
                          .withAssociatedComponent (this),
                      [] (int) {});
}

//==============================================================================
void ORV1Editor::Panel::showSoundFontMenu()
{
    auto& engine = processor.getEngine();
    const auto label = engine.getBankLabel();
    const auto path = engine.getSoundBankPath();

    juce::PopupMenu menu;
    menu.addSectionHeader (Lang::translate ("Playing:") + " " + label);
    menu.addItem (1, Lang::translate ("Choose a SoundFont file..."));
    menu.addItem (2, Lang::translate ("Back to GeneralUser GS"), path.isNotEmpty());

    dialogs->showMenu (menu, soundBankButton, [safe = SafePanel (this)] (int result)
    {
        if (safe == nullptr)
            return;

        if (result == 1)
            safe->chooseSoundFont();
        else if (result == 2)
            safe->switchSoundBank ({});
    });
}

void ORV1Editor::Panel::chooseSoundFont()
{
    const auto path = processor.getEngine().getSoundBankPath();
    const auto current = path.isNotEmpty() ? juce::File::getCurrentWorkingDirectory().getChildFile (path)
                                           : juce::File();
    const auto initial = current.existsAsFile() ? current : chosenFolders().soundFont;

    dialogs->launchChooser (chooser, Lang::translate ("Choose a SoundFont"), initial, "*.sf2;*.sf3", openFlags, [safe = SafePanel (this)] (const juce::File& file)
    {
        if (safe == nullptr || ! file.existsAsFile())
            return;

        chosenFolders().soundFont = file.getParentDirectory();
        safe->switchSoundBank (file.getFullPathName());
    });
}

void ORV1Editor::Panel::switchSoundBank (const juce::String& path)
{
    juce::String error;
    {
        // Loading a bank holds the message thread; the audio thread plays
        // silence meanwhile.
        juce::MouseCursor::showWaitCursor();
        error = processor.getEngine().changeSoundBank (path, false);
        juce::MouseCursor::hideWaitCursor();
    }

    updateSoundBankTooltip();

    if (error.isNotEmpty())
        showMessage (Lang::translate ("Sound bank"),
                     translateStatus (error) + "\n\n" + Lang::translate ("The current sound bank is kept."));
}

//==============================================================================
void ORV1Editor::Panel::showPerformanceMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, Lang::translate ("Load performance..."));
    menu.addItem (2, Lang::translate ("Save performance..."));

    dialogs->showMenu (menu, performanceButton, [safe = SafePanel (this)] (int result)
    {
        if (safe != nullptr && (result == 1 || result == 2))
            safe->choosePerformance (result == 2);
    });
}

void ORV1Editor::Panel::choosePerformance (bool save)
{
    const auto folder = performancesFolder();
    juce::File initial;

    if (save)
    {
        folder.createDirectory();   // a failure leaves the dialog to find its own way
        initial = folder.getChildFile (juce::String ("Performance") + performanceExtension);
    }
    else if (folder.isDirectory())
    {
        initial = folder;
    }

    dialogs->launchChooser (chooser, Lang::translate (save ? "Save performance" : "Load performance"),
                            initial, juce::String ("*") + performanceExtension, save ? saveFlags : openFlags,
                            [safe = SafePanel (this), save] (const juce::File& file)
    {
        if (safe != nullptr)
            safe->performanceChosen (save, file);
    });
}

void ORV1Editor::Panel::performanceChosen (bool save, const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    chosenFolders().performances = chosen.getParentDirectory();

    if (save)
    {
        // "Song", "Song.xml" and "Song.orvperf" all write Song.orvperf. The
        // dialog asked about the name as typed only, so another existing
        // file that this would replace ("Live 1.2" writes "Live 1.orvperf")
        // is asked about here.
        const auto file = chosen.withFileExtension (performanceExtension);

        if (file == chosen || ! file.exists())
        {
            savePerformance (file);
            return;
        }

        dialogs->showBox (juce::MessageBoxOptions()
                              .withIconType (juce::MessageBoxIconType::QuestionIcon)
                              .withTitle (Lang::translate ("Save performance"))
                              .withMessage (Lang::translate ("The file \"%1\" already exists. Do you want to replace it?")
                                                .replace ("%1", file.getFileName()))
                              .withButton (Lang::translate ("Replace"))
                              .withButton (Lang::translate ("Cancel"))
                              .withAssociatedComponent (this),
                          [safe = SafePanel (this), file] (int result)
        {
            if (safe != nullptr && result == 1)
                safe->savePerformance (file);
        });

        return;
    }

    if (const auto state = readPerformance (chosen))
        processor.applySettings (state->parts, state->effects, state->system, state->output);
    else
        showMessage (Lang::translate ("Load performance"), Lang::translate ("This file is not a performance of Orvanta."));
}

void ORV1Editor::Panel::savePerformance (const juce::File& file)
{
    if (! writePerformance (processor.getSynthState(), file))
        showMessage (Lang::translate ("Save performance"), Lang::translate ("This file could not be written."));
}
