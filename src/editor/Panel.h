#pragma once

#include "editor/LanguageButton.h"
#include "editor/ORV1Editor.h"
#include "editor/PageStandIn.h"
#include "editor/PanelActions.h"
#include "editor/PartRowStandIn.h"
#include "editor/ThemeSwatches.h"
#include "editor/VoiceDisplay.h"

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
    `actions`. The pages that are not built yet are stand-ins of the same
    size and place.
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
    void resized() override;

    /** [message] The engine status with its fixed phrases in the UI
        language; file names, versions and numbers stay as they are. */
    static juce::String translateStatus (const juce::String& status);

    /** [message] Names the sound bank in the button's tooltip. */
    void updateSoundBankTooltip();

    int getPage() const noexcept                            { return page; }
    int getEditedPart() const noexcept                      { return partEditPage->part; }
    juce::Rectangle<int> getStatusArea() const noexcept     { return statusArea; }
    const juce::String& getShownStatus() const noexcept     { return shownStatus; }

    // The panel's parts, reachable by the menus and pages that will live in
    // it. Members are destroyed in reverse order: the header displays first,
    // the bridge last, after every widget that holds one of its functions.
    PanelActions actions;
    std::vector<std::unique_ptr<PartRowStandIn>> rows;
    std::unique_ptr<PageStandIn> effectsPage;
    std::unique_ptr<PageStandIn> partEditPage;
    juce::TextButton pageButton, resetButton, panicButton, importButton,
                     performanceButton, soundBankButton, helpButton;
    VoiceDisplay voiceDisplay;
    ThemeSwatches swatches;
    LanguageButton languageButton;

private:
    void layOutBottomRow (juce::Rectangle<int> strip);
    void chooseDisplayColour (int colour);

    ORV1Processor& processor;
    int page = partsPageIndex;
    juce::Rectangle<int> statusArea;            // empty until the first layout
    juce::String shownStatus;                   // untranslated, as the engine wrote it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};
