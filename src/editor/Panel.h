#pragma once

#include "editor/DialogPresenter.h"
#include "editor/EffectsPage.h"
#include "editor/LanguageButton.h"
#include "editor/ORV1Editor.h"
#include "editor/PanelActions.h"
#include "editor/PartEditPage.h"
#include "editor/PartRow.h"
#include "editor/ThemeSwatches.h"
#include "editor/UpdateCheck.h"
#include "editor/VoiceDisplay.h"
#include "import/Tts1Instance.h"
#include "platform/DefaultApplication.h"

#include <memory>
#include <vector>

//==============================================================================
/** The whole user interface at its design size of 760 x 560: the header
    (title, colour swatches, language button, voice display, sound-bank and
    help buttons), the three pages over one area (the 16 part rows, the
    effects page, the part-edit page), the bottom row of buttons and the
    status line. The editor scales it; it is laid out once, when it receives
    its bounds.

    The widgets reach the processor only through the function objects of
    `actions`.
*/
class ORV1Editor::Panel  : public juce::Component
{
public:
    enum PageIndex { partsPageIndex = 0, effectsPageIndex = 1, partEditPageIndex = 2 };

    /** [message] Builds every child; sets no size of its own. */
    explicit Panel (ORV1Processor&);
    ~Panel() override;

    /** [message] Shows exactly one of the three pages: 0 parts, 1 effects,
        2 part edit. */
    void showPage (int newPage);

    /** [message] Shows the part-edit page for part 0..15 (clamped). */
    void editPart (int part);

    /** [message] The 33 ms work: pulls the parts, the voice counts and the
        engine status, and repaints only what changed. */
    void refresh();

    void paint (juce::Graphics&) override;

    /** [message] The column heads of the parts page, drawn while it shows. */
    std::vector<TextSlot> columnHeadSlots() const;
    void resized() override;

    /** [message] The engine status with its fixed phrases in the UI
        language; file names, versions and numbers stay as they are. */
    static juce::String translateStatus (const juce::String& status);

    /** [message] Names the sound bank in the button's tooltip. */
    void updateSoundBankTooltip();

    //==============================================================================
    // Menus and dialogs. All asynchronous: each result reaches its callback
    // later, and a callback whose panel has gone does nothing.

    /** [message] An information box with one "OK"; title and text come
        translated. */
    void showMessage (const juce::String& title, const juce::String& text);

    /** [message] Sound bank: the menu (current bank, choose a file, back to
        the default bank), the file dialog, and the change itself (an empty
        path is the default bank), which reports a bank that failed. */
    void showSoundFontMenu();
    void chooseSoundFont();
    void switchSoundBank (const juce::String& path);

    /** [message] Forgets the folders of the last sound bank and the last
        performance chosen, which every editor of the process shares: the
        next dialogs open as in a fresh process. */
    static void forgetChosenFolders();

    /** [message] Performances: the menu, and the dialog that saves or loads
        one; performanceChosen handles the dialog's answer (asking first when
        a save would replace another existing file than the one chosen), and
        savePerformance writes the current state to the file. */
    void showPerformanceMenu();
    void choosePerformance (bool save);
    void performanceChosen (bool save, const juce::File& file);
    void savePerformance (const juce::File& file);

    /** [message] TTS-1 import: the project dialog, reading and scanning the
        chosen project, and the question and import for one instance. */
    void chooseProject();
    void readProject (const juce::File& project);
    void confirmImport (size_t index);

    /** [message] Help: the menu (manual, update check), the manual in the UI
        language (a missing file or a failed launcher reported by
        reportManualNotOpened), and the answer of the update check. */
    void showHelpMenu();
    void openManual();
    void reportManualNotOpened (const juce::File& file);
    void showUpdateResult (const juce::String& latest);

    /** Over every other child: the knobs' value bubbles show in it. */
    juce::Component bubbleLayer;

    /** Shows menus, boxes and file dialogs; tests put their own in its place. */
    std::unique_ptr<DialogPresenter> dialogs = std::make_unique<DialogPresenter> (this);

    /** Opens a document with the system's default application and returns
        at once; the verdict (false when that failed) comes later on the
        message thread, never after the panel is gone. Tests put their own in
        its place. */
    std::function<void (const juce::File&, std::function<void (bool opened)>)> openDocument;

    /** Opens a web page in the default browser. Tests put their own in its
        place. */
    std::function<void (const juce::URL&)> openWebPage;

    int getPage() const noexcept                            { return page; }
    int getEditedPart() const noexcept                      { return partEditPage->part; }
    juce::Rectangle<int> getStatusArea() const noexcept     { return statusArea; }
    const juce::String& getShownStatus() const noexcept     { return shownStatus; }

    // The panel's parts, reachable by the menus and pages that will live in
    // it. Members are destroyed in reverse order: the header displays first,
    // the bridge last, after every widget that holds one of its functions.
    PanelActions actions;
    std::vector<std::unique_ptr<PartRow>> rows;
    std::unique_ptr<EffectsPage> effectsPage;
    std::unique_ptr<PartEditPage> partEditPage;
    juce::TextButton pageButton, resetButton, panicButton, importButton,
                     performanceButton, soundBankButton, helpButton;
    VoiceDisplay voiceDisplay;
    ThemeSwatches swatches;
    LanguageButton languageButton;

    std::unique_ptr<juce::FileChooser> chooser;     // the one file dialog open at a time
    DefaultApplication launcher;                    // behind openDocument and openWebPage
    UpdateCheck updateCheck;
    std::vector<Tts1Instance> tts1Instances;        // of the last project read

private:
    void layOutBottomRow (juce::Rectangle<int> strip);
    void chooseDisplayColour (int colour);

    ORV1Processor& processor;
    int page = partsPageIndex;
    juce::Rectangle<int> statusArea;            // empty until the first layout
    juce::String shownStatus;                   // untranslated, as the engine wrote it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
