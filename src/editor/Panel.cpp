/*
 * Builds the whole panel, keeps it in step with the engine and lays it out. The constructor
 * creates every child and wires it to a function of `actions`, so the widgets reach the processor
 * only through those. `showPage` and `editPart` choose which of the three pages is visible.
 * `refresh`, called on each editor timer tick, pulls the live part, voice and status values and
 * repaints the status line only when the engine's text changes. `resized` places the header, rows
 * and pages, and `layOutBottomRow` then fixes `statusArea`. That area stays empty until the first
 * layout, so a refresh before it repaints nothing.
 */
#include "Panel.h"

#include "editor/AppSettings.h"
#include "editor/VersionNumber.h"
#include "look/LookColours.h"
#include "look/LookFonts.h"
#include "look/PaletteOf.h"
#include "look/Styling.h"
#include "widgets/ValueBubbles.h"
#include "plugin/ORV1Processor.h"

#include <array>

namespace
{
    constexpr int numRows = 16;
    constexpr int rowTop = 74;
    constexpr int rowPitch = 27;
    constexpr int bottomButtonHeight = 28;
    constexpr int soundBankButtonHeight = 26;

    // The status line opens with the version: "v1.2.1  ·  ".
    juce::String versionPrefix()
    {
        return "v" + juce::String (currentVersion) + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  "));
    }

    // The engine's fixed phrases, translated wherever they stand in its status.
    constexpr std::array<const char*, 9> statusPhrases {
        "Sound engine not started", "FluidSynth not found: ", "FluidSynth could not start",
        "Sound bank unreadable: ", "Sound bank not found: ", " not found, ", " unreadable, ",
        " (velocity filter not removed)", "Sample rate not supported: " };

    // Column heads of the parts page: text, x, width, centred.
    struct ColumnHead
    {
        const char* text;
        int x, width;
        bool centred;
    };

    // Measured in the font the button's look gives for this height; before
    // the panel is in the editor that is the framework's default look.
    int textWidth (juce::TextButton& button, int height)
    {
        const auto font = button.getLookAndFeel().getTextButtonFont (button, height);
        return juce::roundToInt (font.getStringWidthFloat (button.getButtonText()));
    }
}

//==============================================================================
ORV1Editor::Panel::Panel (ORV1Processor& p)
    : actions (p),
      processor (p)
{
    // The panel fills all of itself, so the small repaints of a refresh do
    // not draw the editor's background beneath it first.
    setOpaque (true);

    pageButton.setButtonText (Lang::translate ("Effects"));
    resetButton.setButtonText (Lang::translate ("Reset GM2"));
    panicButton.setButtonText (Lang::translate ("Panic"));
    helpButton.setButtonText ("?");

    for (int i = 0; i < numRows; ++i)
    {
        // Every row shares the send, group-send and program-name functions, but gets mute and solo
        // functions bound to its own part index.
        auto row = std::make_unique<PartRow> (i, actions.send, actions.sendGroup, actions.programName,
                                              actions.muteFor (i), actions.soloFor (i));
        // `i` is captured by value, so each row's edit button opens its own part.
        row->onEdit = [this, i] { editPart (i); };
        row->onOutputChange = actions.outputFor (i);
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }

    // Both pages are added hidden; only `showPage` makes one of them visible.
    effectsPage = std::make_unique<EffectsPage> (actions.getEffects, actions.setEffects,
                                                 actions.getSystem, actions.setSystem);
    addChildComponent (*effectsPage);
    partEditPage = std::make_unique<PartEditPage> (actions.getPart, actions.send, actions.sendGroup,
                                                   actions.programName);
    addChildComponent (*partEditPage);

    // From the part-edit page, `page` is not the parts page, so the button leads back to the parts
    // page.
    pageButton.onClick = [this] { showPage (page == partsPageIndex ? effectsPageIndex : partsPageIndex); };
    addAndMakeVisible (pageButton);
    resetButton.onClick = actions.requestReset;
    addAndMakeVisible (resetButton);
    panicButton.onClick = actions.panic;
    addAndMakeVisible (panicButton);

    importButton.setButtonText (Lang::translate ("Import TTS-1..."));
    importButton.onClick = [this] { chooseProject(); };
    addAndMakeVisible (importButton);
    performanceButton.setButtonText (Lang::translate ("Performance..."));
    performanceButton.onClick = [this] { showPerformanceMenu(); };
    addAndMakeVisible (performanceButton);
    soundBankButton.setButtonText (Lang::translate ("Sound bank..."));
    soundBankButton.onClick = [this] { showSoundFontMenu(); };
    addAndMakeVisible (soundBankButton);
    helpButton.setTooltip (Lang::translate ("Manual and updates"));
    helpButton.onClick = [this] { showHelpMenu(); };
    // The update check answers later, possibly after this panel is gone; the SafePointer turns
    // that late answer into nothing.
    updateCheck.onResult = [safe = juce::Component::SafePointer<Panel> (this)] (const juce::String& latest)
    {
        if (safe != nullptr)
            safe->showUpdateResult (latest);
    };
    // By default, documents and web pages go through `launcher`; tests replace these two
    // functions.
    openDocument = [this] (const juce::File& file, std::function<void (bool)> onVerdict)
    {
        launcher.open (file.getFullPathName(), std::move (onVerdict));
    };
    openWebPage = [this] (const juce::URL& address) { launcher.open (address.toString (true), {}); };
    addAndMakeVisible (helpButton);

    swatches.onChange = [this] (int colour) { chooseDisplayColour (colour); };
    addAndMakeVisible (swatches);
    addAndMakeVisible (languageButton);

    voiceDisplay.onDoubleClick = actions.resetPeak;
    voiceDisplay.setTooltip (Lang::translate ("Voices sounding now and the peak. Double-click to reset the peak."));
    addAndMakeVisible (voiceDisplay);

    // Added last, the layer is frontmost among the children, so bubbles draw over rows and pages.
    // Its bounds are set in `paint`.
    ValueBubbles::makeLayer (bubbleLayer);
    addAndMakeVisible (bubbleLayer);
}

ORV1Editor::Panel::~Panel() = default;

//==============================================================================
void ORV1Editor::Panel::showPage (int newPage)
{
    // The page number is not checked: any value other than 0..2 hides both pages and all rows.
    page = newPage;
    effectsPage->setVisible (page == effectsPageIndex);
    partEditPage->setVisible (page == partEditPageIndex);

    for (auto& row : rows)
        row->setVisible (page == partsPageIndex);

    // The button names the page it leads to: "Effects" on the parts page, "Parts" on the other
    // two.
    pageButton.setButtonText (Lang::translate (page == partsPageIndex ? "Effects" : "Parts"));
    repaint();
}

void ORV1Editor::Panel::editPart (int part)
{
    // The clamped part is what `getEditedPart` returns, and the editor uses it to reopen the same
    // part after a language change.
    partEditPage->part = juce::jlimit (0, numRows - 1, part);
    // The page is refreshed and repainted for the new part before it is made visible.
    partEditPage->refresh();
    partEditPage->repaint();
    showPage (partEditPageIndex);
}

void ORV1Editor::Panel::refresh()
{
    // Only the visible page pulls its values; the rows below are updated whatever the page.
    if (page == effectsPageIndex)
        effectsPage->refresh();
    else if (page == partEditPageIndex)
        partEditPage->refresh();

    auto& engine = processor.getEngine();

    // Every row, whatever page shows: the activity is taken and cleared, so
    // each note-on reaches its meter exactly once.
    for (int p = 0; p < numRows; ++p)
    {
        const auto i = (size_t) p;
        const int output = engine.partOutput[i].load();
        const bool silenced = engine.isPartSilenced (p);
        const bool solo = engine.soloed[i].load();
        const bool mute = engine.muted[i].load();
        const int activity = engine.activity[i].exchange (0);
        rows[i]->update (processor.getPartState (p), activity, mute, solo, silenced, output);
    }

    voiceDisplay.setCounts (engine.voicesNow.load(), engine.voicePeak.load());

    const auto status = engine.getStatusText();

    // Compared untranslated, as the engine wrote it. Intersecting with the bounds makes the area
    // empty before the first layout, so nothing is repainted then.
    if (status != shownStatus)
    {
        shownStatus = status;
        const auto area = statusArea.getIntersection (getLocalBounds());

        if (! area.isEmpty())
            repaint (area);

        // The tooltip is rebuilt only when the status text changes, not on every tick.
        updateSoundBankTooltip();
    }
}

void ORV1Editor::Panel::updateSoundBankTooltip()
{
    auto& engine = processor.getEngine();
    auto bank = engine.getSoundBankPath();

    // The default bank has no path: it is named by the label the engine gave it.
    if (bank.isEmpty())
        bank = engine.getBankLabel();

    // "%1" is replaced by the bank's path, or by the engine's label for the default bank.
    soundBankButton.setTooltip (Lang::translate ("Sound bank: %1. Click to change it.").replace ("%1", bank));
}

juce::String ORV1Editor::Panel::translateStatus (const juce::String& status)
{
    // Only the nine phrases in `statusPhrases` are replaced; the rest of the text is kept as it
    // stands.
    return Lang::translatePhrases (status, statusPhrases);
}

//==============================================================================
void ORV1Editor::Panel::chooseDisplayColour (int colour)
{
    // Clamped to 0..3 and stored in the processor, which the editor reads when it opens.
    const int c = juce::jlimit (0, 3, colour);
    processor.displayColour.exchange (c);
    writeDisplayColourSetting (c);     // for instances created later; a failed write changes nothing here

    // When the panel is not inside an editor, the colour is only stored and written, and nothing
    // is recoloured.
    if (auto* editor = findParentComponentOfClass<ORV1Editor>())
        editor->setDisplayColour (colour);
}

//==============================================================================
void ORV1Editor::Panel::paint (juce::Graphics& g)
{
    const auto& palette = paletteOf (*this);
    const int w = getWidth();
    const int h = getHeight();

    // The bubble layer is kept covering the whole panel on every paint.
    bubbleLayer.setBounds (getLocalBounds());

    g.fillAll (palette.background);

    // Frame and its four screws, 12 px in from each outer edge. The small
    // repaints of a refresh (meters, counts) lie inside the frame and miss
    // the screws, so neither is stroked or filled for them.
    const auto clip = g.getClipBounds().toFloat();
    // The frame is inset 3 px. `jmax` keeps its size from going negative for a panel under 6 px.
    const juce::Rectangle<float> frame (3.0f, 3.0f, (float) juce::jmax (w - 6, 0), (float) juce::jmax (h - 6, 0));

    // The outline is stroked only when the clip reaches within 2 px of the frame's edge.
    if (! frame.reduced (2.0f).contains (clip))
    {
        g.setColour (palette.outline);
        g.drawRoundedRectangle (frame, 6.0f, 1.0f);
    }

    g.setColour (juce::Colour (0xff2a2b2e));

    for (auto corner : { frame.getTopLeft(), frame.getTopRight(), frame.getBottomLeft(), frame.getBottomRight() })
    {
        // Each screw is centred 9 px inside its frame corner. The top-left corner (3, 3) gives the
        // rectangle (9, 9, 6, 6), centred at (12, 12).
        const float dx = corner.x < frame.getCentreX() ? 9.0f : -9.0f;
        const float dy = corner.y < frame.getCentreY() ? 9.0f : -9.0f;
        const juce::Rectangle<float> screw (corner.x + dx - 3.0f, corner.y + dy - 3.0f, 6.0f, 6.0f);

        // A screw is filled only when the clip touches it, grown by 1 px.
        if (clip.intersects (screw.expanded (1.0f)))
            g.fillEllipse (screw);
    }

    // Title and subtitle are the product's name: never translated.
    const int titleWidth = juce::jmin (w - 48, 238);
    g.setColour (LookColours::textLight);
    g.setFont (LookFonts::bold (22.0f));
    g.drawText ("ORVANTA", juce::Rectangle<float> (24.0f, 8.0f, (float) titleWidth, 44.0f),
                juce::Justification::centredLeft, true);

    g.setColour (palette.accent);
    g.setFont (LookFonts::regular (11.5f));
    g.drawText ("GM2 SOUND MODULE", juce::Rectangle<float> ((float) (24 + titleWidth), 13.0f, 160.0f, 16.0f),
                juce::Justification::centredLeft, true);

    // The divider under the header is drawn only when the panel is wider than 28 px.
    if (w - 14 > 14)
    {
        g.setColour (palette.outline);
        g.fillRect (14, 52, w - 28, 1);
    }

    g.setColour (LookColours::textDim);
    g.setFont (LookFonts::regular (11.0f));
    // The version stays untranslated; the status is translated at draw time, on at most two lines.
    g.drawFittedText (versionPrefix() + translateStatus (shownStatus),
                      statusArea, juce::Justification::centredLeft, 2);

    // The column heads belong to the parts page only.
    if (page != partsPageIndex)
        return;

    g.setColour (LookColours::textDim);

    for (const auto& head : columnHeadSlots())
        drawTextSlot (g, head);
}

std::vector<TextSlot> ORV1Editor::Panel::columnHeadSlots() const
{
    // At width 760 this is (760 − 629) / 3 = 43, so PAN, REVERB and CHORUS start at 609, 652 and
    // 695, and the last ends at 738.
    const int y = (getWidth() - 629) / 3;    // width of each knob column
    const ColumnHead heads[] = {
        { "PART",       20,         40,  false },
        { "ACTIVITY",   63,         60,  false },
        { "INSTRUMENT", 205,        200, false },
        { "OUT",        439,        48,  true  },
        { "LEVEL",      485,        114, false },
        { "PAN",        609,        y,   true  },
        { "REVERB",     609 + y,    y,   true  },
        { "CHORUS",     609 + 2 * y, y,  true  },
    };

    std::vector<TextSlot> slots;

    // The heads are translated anew on each call, in the current UI language.
    for (const auto& head : heads)
        slots.push_back ({ Lang::translate (head.text), { head.x, 55, head.width, 16 }, LookFonts::regular (10.5f),
                           head.centred ? juce::Justification::centred : juce::Justification::centredLeft, 1, 0.8f });

    return slots;
}

void ORV1Editor::Panel::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    swatches.setBounds (262, 31, 70, 15);
    languageButton.setBounds (swatches.getRight() + 12, 29, 34, 19);
    helpButton.setBounds (w - 50, 17, 26, 26);

    // The voice display sits 12 px left of the help button; the sound-bank button sits 12 px left
    // of the display.
    const int voiceWidth = VoiceDisplay::widthForTwoCounts();
    voiceDisplay.setBounds (helpButton.getX() - voiceWidth - 12, 8, voiceWidth, 44);

    // The sound-bank button gives way first when long translations crowd
    // the header: it may shrink to nothing.
    int bankWidth = juce::jmax (textWidth (soundBankButton, soundBankButtonHeight) + 24, 104);
    // The limit is the gap between the language button (right edge 378) and the voice display,
    // less 26 px; when that gap is negative, the width becomes 0.
    bankWidth = juce::jlimit (0, juce::jmax (0, voiceDisplay.getX() - languageButton.getRight() - 26), bankWidth);
    soundBankButton.setBounds (voiceDisplay.getX() - bankWidth - 12, 17, bankWidth, soundBankButtonHeight);

    // Rows are 26 px high at a 27 px pitch: row 0 at y 74, row 15 at 479, ending at 505.
    for (int i = 0; i < numRows; ++i)
        rows[(size_t) i]->setBounds (14, rowTop + rowPitch * i, w - 28, 26);

    // Here d = 74 + 27 × 16 = 506, so both pages span y 66..506 and overlap the rows' area.
    const int d = rowTop + rowPitch * numRows;
    effectsPage->setBounds (14, 66, w - 28, d - 66);
    partEditPage->setBounds (effectsPage->getBounds());

    // At height 560 the strip starts at y 514 and is 560 − 506 − 18 = 36 px high.
    layOutBottomRow ({ 14, d + 8, w - 28, h - d - 18 });
}

void ORV1Editor::Panel::layOutBottomRow (juce::Rectangle<int> strip)
{
    const int h = getHeight();
    const int d = strip.getY() - 8;
    // At height 560: 506 + 8 + (560 − 506 − 46) / 2 = 518, so the 28 px buttons end at 546.
    const int buttonY = d + 8 + (h - d - 46) / 2;
    auto rest = strip;

    // Each button keeps its wanted width even when its slice is narrower:
    // it is centred on what is left rather than squeezed.
    auto place = [&] (juce::TextButton& button, int wanted)
    {
        const auto slice = rest.removeFromRight (juce::jmin (wanted, rest.getWidth()));
        // When `wanted` exceeds the slice, the offset is negative, and the button overhangs its
        // slice equally on both sides.
        button.setBounds (slice.getX() + (slice.getWidth() - wanted) / 2, buttonY, wanted, bottomButtonHeight);
        rest.removeFromRight (juce::jmin (10, rest.getWidth()));
    };

    // Buttons are placed from the right: panic, reset, page, import, then performance, with 10 px
    // between them.
    place (panicButton, juce::jmax (textWidth (panicButton, bottomButtonHeight) + 24, 84));
    place (resetButton, juce::jmax (textWidth (resetButton, bottomButtonHeight) + 24, 104));
    // The label the button shows now is passed alongside the other one it can show.
    place (pageButton, textButtonWidth (pageButton, bottomButtonHeight, 90,
                                        Lang::translate (page == partsPageIndex ? "Parts" : "Effects")));
    place (importButton, juce::jmax (textWidth (importButton, bottomButtonHeight) + 24, 118));
    place (performanceButton, juce::jmax (textWidth (performanceButton, bottomButtonHeight) + 24, 118));

    // The status line takes what is left of the strip, from x 20, ending 6 px before the
    // leftover's right edge.
    statusArea = { 20, strip.getY(), juce::jmax (rest.getWidth() - 12, 0), strip.getHeight() };
}
