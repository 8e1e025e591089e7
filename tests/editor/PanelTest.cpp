/*
 * Tests for the editor's main panel, each opening its own editor through OpenEditor. They cover
 * the pixel layout at the design size and in two languages, the order children are stacked in, and
 * switching between the parts rows, the effects page and the part-edit page. They also check what
 * a refresh reads from the engine and which areas it repaints, how the status line is translated,
 * the rebuild after a language change, and that clipped paints match a whole paint. Repaints are
 * watched by a RepaintRecorder attached after a first refresh, so only later changes are counted.
 */
#include "EditorTestSupport.h"
#include "PartEditPageInspector.h"
#include "PartRowInspector.h"

#include "editor/AppSettings.h"

#include "editor/LanguageMenu.h"
#include "lang/Lang.h"
#include "support/MidiSequence.h"
#include "widgets/RepaintRecorder.h"

#include <gtest/gtest.h>

using Rect = juce::Rectangle<int>;

// Fixed pixel positions at the design size. The bank button and the bottom buttons get their width
// from their text, so only their minimum width is checked.
TEST (Panel, LayoutAtTheDesignSize)
{
    // Language 0 is the English case in the table below; pinning it keeps widths measured from
    // text the same on every run.
    ScopedLanguage english (0);
    OpenEditor open;
    auto& panel = open.panel();

    EXPECT_EQ (panel.swatches.getBounds(), Rect (262, 31, 70, 15));
    EXPECT_EQ (panel.languageButton.getBounds(), Rect (344, 29, 34, 19));
    EXPECT_EQ (panel.helpButton.getBounds(), Rect (710, 17, 26, 26));

    const auto voices = panel.voiceDisplay.getBounds();
    // The voice display hangs off the help button's left edge at x 710 with a 12 pixel gap, and is
    // as wide as its two counts need.
    EXPECT_EQ (voices.getRight(), 710 - 12);
    EXPECT_EQ (voices.getY(), 8);
    EXPECT_EQ (voices.getHeight(), 44);
    EXPECT_EQ (voices.getWidth(), VoiceDisplay::widthForTwoCounts());

    const auto bank = panel.soundBankButton.getBounds();
    // The bank button's right edge is anchored 12 pixels left of the voice display, so a longer
    // text makes it grow leftwards.
    EXPECT_EQ (bank.getRight(), voices.getX() - 12);
    EXPECT_EQ (bank.getY(), 17);
    EXPECT_EQ (bank.getHeight(), 26);
    EXPECT_GE (bank.getWidth(), 104);

    // Sixteen rows, 26 high on a 27 pixel pitch from y 74. Row 3 sits at y 155 and row 15 ends at
    // 479 + 26 = 505.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (panel.rows[(size_t) i]->getBounds(), Rect (14, 74 + 27 * i, 732, 26)) << "row " << i;

    // Both pages take the same rectangle as the rows, y 66 to 506, so they only work if one layer
    // is visible at a time.
    EXPECT_EQ (panel.effectsPage->getBounds(), Rect (14, 66, 732, 440));
    EXPECT_EQ (panel.partEditPage->getBounds(), Rect (14, 66, 732, 440));

    // The bottom row from the right: panic, reset, page, import, performance,
    // 10 apart, all 28 high at y 518; the status line takes what is left.
    EXPECT_EQ (panel.panicButton.getBounds(), Rect (746 - panel.panicButton.getWidth(), 518, panel.panicButton.getWidth(), 28));
    // Listed right to left; each button must end 10 pixels left of the one before it.
    const juce::TextButton* order[] = { &panel.panicButton, &panel.resetButton, &panel.pageButton,
                                        &panel.importButton, &panel.performanceButton };
    EXPECT_GE (panel.panicButton.getWidth(), 84);
    EXPECT_GE (panel.resetButton.getWidth(), 104);
    EXPECT_GE (panel.pageButton.getWidth(), 90);
    EXPECT_GE (panel.importButton.getWidth(), 118);

    // Starts at 1 because the panic button, the first entry, is anchored to the right edge 746
    // above.
    for (size_t i = 1; i < std::size (order); ++i)
    {
        EXPECT_EQ (order[i]->getRight(), order[i - 1]->getX() - 10) << order[i]->getButtonText();
        EXPECT_EQ (order[i]->getY(), 518);
        EXPECT_EQ (order[i]->getHeight(), 28);
    }

    const auto status = panel.getStatusArea();
    // The status area starts at x 20, is 36 high, and is performance.x − 36 wide. For example, the
    // performance button at x 176 gives width 140, the English statusWidth below.
    EXPECT_EQ (status, Rect (20, 514, panel.performanceButton.getX() - 10 - 14 - 12, 36));
    EXPECT_EQ (status.getRight(), panel.performanceButton.getX() - 16);
}

// The layout fixed per language. Each bottom-row rectangle must end 10 pixels before the next
// starts, and statusWidth follows from the performance button's x.
TEST (Panel, ButtonsAsWideAsTheirTextsInEnglishAndInALongTranslation)
{
    // The panel is laid out before it joins the editor, so its buttons are
    // as wide as the framework's default look measures their texts (at the
    // button's height), + 24, at least their minimums; ORV1Look draws them.
    // Bounds as measured and as the snapshots editor-language-en.png and
    // editor-language-es.png show them.
    struct Case { int language; Rect bank, performance, import, page, reset, panic; int statusWidth; };
    // English traced: panic 662..746, reset 548..652, page 448..538, import 311..438, performance
    // 176..301, status 176 − 36 = 140. The Spanish performance button at 147 gives 111.
    const Case cases[] =
    {
        // English: "Reset GM2", "Effects" and "Panic" at their minimums.
        { 0, { 419, 17, 117, 26 }, { 176, 518, 125, 28 }, { 311, 518, 127, 28 }, { 448, 518, 90, 28 },
             { 548, 518, 104, 28 }, { 662, 518, 84, 28 }, 140 },
        // Spanish: "Banco de sonidos…", "Importar TTS-1…" and "Reiniciar GM2" wider than English.
        { 3, { 392, 17, 150, 26 }, { 147, 518, 125, 28 }, { 282, 518, 141, 28 }, { 433, 518, 90, 28 },
             { 533, 518, 119, 28 }, { 662, 518, 84, 28 }, 111 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        // Each case builds a fresh editor after its language is set, since widths are measured
        // when the panel is laid out.
        ScopedLanguage language (c.language);
        OpenEditor open;
        auto& panel = open.panel();

        EXPECT_EQ (panel.soundBankButton.getBounds(), c.bank);
        EXPECT_EQ (panel.performanceButton.getBounds(), c.performance);
        EXPECT_EQ (panel.importButton.getBounds(), c.import);
        EXPECT_EQ (panel.pageButton.getBounds(), c.page);
        EXPECT_EQ (panel.resetButton.getBounds(), c.reset);
        EXPECT_EQ (panel.panicButton.getBounds(), c.panic);
        EXPECT_EQ (panel.getStatusArea().getWidth(), c.statusWidth);
    }
}

// JUCE keeps children back to front: the rows lie at the bottom, the pages above them, the buttons
// and displays next, and the bubble layer last, on top of everything.
TEST (Panel, ChildrenInTheirStackingOrder)
{
    OpenEditor open;
    auto& panel = open.panel();
    std::vector<juce::Component*> expected;

    for (auto& row : panel.rows)
        expected.push_back (row.get());

    // The casts give the braced list one element type so it can form a single initializer list.
    for (juce::Component* c : { (juce::Component*) panel.effectsPage.get(), (juce::Component*) panel.partEditPage.get(),
                                (juce::Component*) &panel.pageButton, (juce::Component*) &panel.resetButton,
                                (juce::Component*) &panel.panicButton, (juce::Component*) &panel.importButton,
                                (juce::Component*) &panel.performanceButton, (juce::Component*) &panel.soundBankButton,
                                (juce::Component*) &panel.helpButton, (juce::Component*) &panel.swatches,
                                (juce::Component*) &panel.languageButton, (juce::Component*) &panel.voiceDisplay,
                                (juce::Component*) &panel.bubbleLayer })
        expected.push_back (c);

    const auto& children = panel.getChildren();
    EXPECT_EQ (std::vector<juce::Component*> (children.begin(), children.end()), expected);
}

TEST (Panel, PagesShowOneLayerAtATime)
{
    ScopedLanguage english (0);
    OpenEditor open;
    auto& panel = open.panel();

    // Returns the names of the visible layers run together. A pair shown at once gives, for
    // example, "rowseffects" and fails the equality checks. The rows must be all shown or all
    // hidden.
    auto visibleLayer = [&panel]
    {
        const bool rows = std::all_of (panel.rows.begin(), panel.rows.end(), [] (auto& r) { return r->isVisible(); });
        const bool noRows = std::none_of (panel.rows.begin(), panel.rows.end(), [] (auto& r) { return r->isVisible(); });
        EXPECT_TRUE (rows || noRows);
        return juce::String (rows ? "rows" : "") + (panel.effectsPage->isVisible() ? "effects" : "")
             + (panel.partEditPage->isVisible() ? "edit" : "");
    };

    EXPECT_EQ (visibleLayer(), "rows");
    EXPECT_EQ (panel.pageButton.getButtonText(), "Effects");
    const int buttonWidth = panel.pageButton.getWidth();

    // triggerClick posts the click, so pending messages must be dispatched before the page
    // changes.
    panel.pageButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (panel.getPage(), 1);
    EXPECT_EQ (visibleLayer(), "effects");
    EXPECT_EQ (panel.pageButton.getButtonText(), "Parts");
    // The page button's width stays the same when its label changes, so the bottom row does not
    // move between pages.
    EXPECT_EQ (panel.pageButton.getWidth(), buttonWidth) << "the page button fits both labels";

    panel.pageButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (visibleLayer(), "rows");

    // A row's edit button leads to the part-edit page; the page button leads
    // back to the parts page, not to the effects page.
    panel.rows[6]->onEdit();
    EXPECT_EQ (panel.getPage(), 2);
    EXPECT_EQ (panel.getEditedPart(), 6);
    EXPECT_EQ (visibleLayer(), "edit");
    EXPECT_EQ (panel.pageButton.getButtonText(), "Parts");

    panel.pageButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (panel.getPage(), 0);

    // 40 is past the last part, and the panel clamps it to 15.
    panel.editPart (40);
    EXPECT_EQ (panel.getEditedPart(), 15);
}

// A refresh should consume each engine note event once and repaint only the rectangles whose
// content changed.
TEST (Panel, RefreshTakesEachNoteOnceAndRepaintsOnlyWhatChanged)
{
    OpenEditor open;
    auto& panel = open.panel();
    auto& engine = open.harness.engine();

    // Let the engine settle its status and counts, then start from a refresh
    // that has taken everything.
    open.harness.process();
    // This priming refresh takes the settled state, so the recorder attached next sees only later
    // changes.
    panel.refresh();
    auto& recorder = RepaintRecorder::on (panel);

    panel.refresh();
    EXPECT_TRUE (recorder.none()) << "nothing changed, nothing repainted";

    // Note-on on MIDI channel 5, which is row index 4. Its velocity of 100 sets the meter to
    // 100/127.
    open.harness.process (512, MidiSequence().noteOn (5, 60, 100));
    panel.refresh();
    auto& row = *panel.rows[4];
    // The meter rectangle is shifted into panel coordinates, where the recorder stores its areas.
    const auto meter = PartRowInspector::meterArea (row) + row.getPosition();
    EXPECT_NEAR (PartRowInspector::meter (row), 100.0f / 127.0f, 1.0e-6f);
    // The refresh resets the part's activity count to 0, so a later refresh cannot take the same
    // note again.
    EXPECT_EQ (engine.activity[4].load(), 0);
    EXPECT_EQ (panel.voiceDisplay.voices, engine.voicesNow.load());
    EXPECT_GT (panel.voiceDisplay.voices, 0);
    EXPECT_EQ (recorder.whole, 0);
    ASSERT_FALSE (recorder.areas.empty());
    for (const auto& area : recorder.areas)
        EXPECT_TRUE (area == panel.voiceDisplay.getBounds() || area == meter)
            << "only the voice display and the row's meter changed";

    recorder.clear();
    panel.refresh();
    // With no new note the meter decays by 0.82 a refresh: 0.787 × 0.82 ≈ 0.646.
    EXPECT_NEAR (PartRowInspector::meter (row), 100.0f / 127.0f * 0.82f, 1.0e-6f) << "each note-on reaches its row once";
    for (const auto& area : recorder.areas)
        EXPECT_EQ (area, meter) << "only the meter falls";
    EXPECT_EQ (recorder.whole, 0);

    // Let the meter fall to nothing before the status line is watched.
    for (int i = 0; i < 30; ++i)
        panel.refresh();

    recorder.clear();

    // The status line repaints when the text changes, not when it is the same.
    engine.setStatusText ("Sound bank not found: /x/y.sf2");
    // Only the status rectangle is repainted when its text changes.
    panel.refresh();
    EXPECT_EQ (recorder.whole, 0);
    ASSERT_EQ (recorder.areas.size(), 1u);
    EXPECT_EQ (recorder.areas[0], panel.getStatusArea());
    EXPECT_EQ (panel.getShownStatus(), "Sound bank not found: /x/y.sf2");

    recorder.clear();
    // Setting the identical text again must repaint nothing.
    engine.setStatusText ("Sound bank not found: /x/y.sf2");
    panel.refresh();
    EXPECT_TRUE (recorder.none());
}

// A refresh updates only the page on screen; hidden pages keep their old values until they are
// shown.
TEST (Panel, RefreshReachesOnlyTheVisiblePage)
{
    OpenEditor open;
    auto& panel = open.panel();

    // What the effects page's knobs show, depth first.
    const auto effectsKnobs = [&panel]
    {
        std::vector<int> values;
        std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
        {
            if (auto* knob = dynamic_cast<LcdKnob*> (&c))
                values.push_back ((int) knob->slider.getValue());

            for (auto* child : c.getChildren())
                collect (*child);
        };
        collect (*panel.effectsPage);
        return values;
    };
    const auto bendRange = [&panel] { return (int) PartEditPageInspector::bendRange (*panel.partEditPage).slider.getValue(); };

    const auto atStart = effectsKnobs();
    SystemSettings system;
    system.masterVolume = 20;
    // A master volume of 20 gives the effects knobs something new to show once they are refreshed.
    panel.actions.setSystem (system);

    panel.editPart (0);
    // Part 0 is loaded into the part-edit page, and then the parts page is shown, so both pages
    // are hidden.
    panel.showPage (0);
    // The 14-bit value 12 << 7 = 1536 carries 12 in its upper seven bits.
    open.harness.process (512, MidiSequence().rpn (1, 0, 12 << 7));     // bend range 12 on part 1
    ASSERT_EQ (open.harness.engine().getPartState (0).bendRange, 12);

    panel.refresh();
    EXPECT_EQ (effectsKnobs(), atStart) << "a hidden effects page is not refreshed";
    // The knob still shows 2, the value it had before the RPN.
    EXPECT_EQ (bendRange(), 2) << "a hidden part-edit page is not refreshed";

    panel.showPage (1);
    panel.refresh();
    EXPECT_NE (effectsKnobs(), atStart);
    EXPECT_EQ (bendRange(), 2);

    const auto volume20 = effectsKnobs();
    // The system settings are reset while the effects page is about to be hidden, so its knobs
    // must keep the volume-20 values.
    panel.actions.setSystem (SystemSettings());
    panel.showPage (2);
    panel.refresh();
    EXPECT_EQ (bendRange(), 12);
    EXPECT_EQ (effectsKnobs(), volume20) << "nor is it on the part-edit page";
}

TEST (Panel, RowsReceiveMuteSoloSilenceAndOutput)
{
    OpenEditor open;
    auto& panel = open.panel();

    using I = PartRowInspector;
    // A part counts as silenced when its row's instrument label is dimmed.
    const auto silenced = [&] (int i) { return I::instrument (*panel.rows[(size_t) i]).isDimmed(); };

    // Clicks on the toggles, a choice in the output menu.
    I::solo (*panel.rows[2]).setToggleState (true, juce::sendNotificationSync);
    I::mute (*panel.rows[7]).setToggleState (true, juce::sendNotificationSync);
    panel.rows[9]->onOutputChange (3);
    panel.refresh();

    EXPECT_TRUE (I::solo (*panel.rows[2]).getToggleState());
    EXPECT_FALSE (silenced (2));
    EXPECT_TRUE (I::mute (*panel.rows[7]).getToggleState());
    EXPECT_TRUE (silenced (7));
    // Row 0 is neither muted nor soloed, but it is dimmed because row 2 is soloed.
    EXPECT_TRUE (silenced (0)) << "another part is soloed";
    EXPECT_EQ (I::output (*panel.rows[9]).getOutput(), 3);
    // Row index 9 is part 10, which the state marks as the drum part.
    EXPECT_TRUE (I::state (*panel.rows[9]).drum) << "part 10 is the drum part";
}

TEST (Panel, StatusLineTranslatesOnlyTheEnginesPhrases)
{
    struct Case { int language; const char* status; const char* shown; };
    // A status made only of the engine name, bank label and sample rate stays the same in every
    // language. Known phrases are translated and keep their path or number.
    const Case cases[] = {
        { 0, "FluidSynth 2.3.1, " ORVANTA_DEFAULT_BANK_LABEL ", 48000 Hz", "FluidSynth 2.3.1, " ORVANTA_DEFAULT_BANK_LABEL ", 48000 Hz" },
        { 1, "FluidSynth 2.3.1, " ORVANTA_DEFAULT_BANK_LABEL ", 48000 Hz", "FluidSynth 2.3.1, " ORVANTA_DEFAULT_BANK_LABEL ", 48000 Hz" },
        { 5, "FluidSynth 2.3.1, " ORVANTA_DEFAULT_BANK_LABEL ", 48000 Hz", "FluidSynth 2.3.1, " ORVANTA_DEFAULT_BANK_LABEL ", 48000 Hz" },
        { 1, "Sound bank not found: /home/a/b.sf2", "Banque de sons introuvable : /home/a/b.sf2" },
        { 2, "Sample rate not supported: 1000000000 Hz", "Abtastrate nicht unterstützt: 1000000000 Hz" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        ScopedLanguage language (c.language);
        EXPECT_EQ (ORV1Editor::Panel::translateStatus (juce::String::fromUTF8 (c.status)), juce::String::fromUTF8 (c.shown));
    }

    // A fallback note keeps the failed file's name and the default bank's label.
    ScopedLanguage french (1);
    // The fallback note must keep both names and lose the English phrase between them.
    const auto note = ORV1Editor::Panel::translateStatus ("FluidSynth 2.3.1, x.sf2 not found, " ORVANTA_DEFAULT_BANK_LABEL ", 44100 Hz");
    EXPECT_TRUE (note.contains ("x.sf2"));
    EXPECT_TRUE (note.contains (ORVANTA_DEFAULT_BANK_LABEL));
    EXPECT_FALSE (note.contains (" not found, "));
}

TEST (Panel, LanguageChangeRebuildsEveryOpenEditorOnItsPageAndPart)
{
    ScopedLanguage english (0);
    OpenEditor first;
    // The second editor is scaled 1.5; the rebuilt panel must keep that transform and stay
    // parented to the same editor.
    OpenEditor second (1.5);

    first.panel().editPart (7);
    second.panel().showPage (1);
    auto* firstOld = &first.panel();
    auto* secondOld = &second.panel();

    LanguageMenu::choose (3);       // Deutsch
    // The rebuild is posted, so the old panel survives until messages are dispatched.
    EXPECT_EQ (&first.panel(), firstOld) << "the rebuild is posted, not done inside the notification";
    dispatchPendingMessages();

    EXPECT_NE (&first.panel(), firstOld);
    EXPECT_NE (&second.panel(), secondOld);
    // The first editor's panel is rebuilt on its part-edit page, still editing part 7.
    EXPECT_EQ (first.panel().getPage(), 2);
    EXPECT_EQ (first.panel().getEditedPart(), 7);
    EXPECT_EQ (second.panel().getPage(), 1);
    EXPECT_EQ (first.panel().resetButton.getButtonText(), juce::String::fromUTF8 ("GM2-Reset"));
    EXPECT_EQ (first.panel().soundBankButton.getButtonText(), juce::String::fromUTF8 ("Klangbank\xe2\x80\xa6"));
    EXPECT_TRUE (first.panel().soundBankButton.getTooltip().contains (ORVANTA_DEFAULT_BANK_LABEL))
        << "the new panel's first refresh names the build's default bank";
    EXPECT_FLOAT_EQ (second.panel().getTransform().mat00, 1.5f);
    EXPECT_EQ (second.panel().getParentComponent(), &second.editor());
    // The choice is also stored in the settings.
    EXPECT_EQ (readSetting ("language", {}), "de");

    // Choosing the language already shown rebuilds nothing.
    auto* current = &first.panel();
    LanguageMenu::choose (3);
    dispatchPendingMessages();
    EXPECT_EQ (&first.panel(), current);
}

// A rebuild posted before its editor is destroyed must find nothing to do. Reaching SUCCEED shows
// it neither crashed nor touched freed memory.
TEST (Panel, RebuildPostedForAClosedEditorDoesNothing)
{
    ScopedLanguage english (0);
    auto open = std::make_unique<OpenEditor>();
    open->editor().languageChanged();
    open.reset();
    dispatchPendingMessages();
    SUCCEED();
}

TEST (Panel, AnIdlePageRepaintsNothingAtARefresh)
{
    // The refresh hands every control its value 30 times a second; with
    // nothing changing, no page asks for a single pixel.
    for (const auto& page : everyEditorPage)
    {
        SCOPED_TRACE (page.name);
        OpenEditor open;
        auto& panel = open.panel();
        open.harness.process();
        // Each page is shown and primed with one refresh before the recorder starts watching.
        page.showOn (panel);
        panel.refresh();
        auto& recorder = RepaintRecorder::on (panel);

        for (int i = 0; i < 3; ++i)
            panel.refresh();

        EXPECT_EQ (recorder.whole, 0);
        EXPECT_EQ (recorder.areas, std::vector<juce::Rectangle<int>> {});
    }
}

// While a meter falls, a refresh repaints it only on the refreshes where its lit segment count
// changes.
TEST (Panel, AFallingMeterRepaintsOnlyWhenItsLitSegmentsChange)
{
    OpenEditor open;
    auto& panel = open.panel();
    open.harness.process();
    panel.refresh();

    auto& row = *panel.rows[2];
    const auto meter = PartRowInspector::meterArea (row) + row.getPosition();
    auto& recorder = RepaintRecorder::on (panel);

    // A note-off right after the note-on keeps the voice count still, so only
    // the meter can ask for a repaint; it falls for 24 refreshes.
    open.harness.process (512, MidiSequence().noteOn (3, 64, 127).noteOff (3, 64));
    panel.refresh();
    open.harness.process();
    panel.refresh();
    int relit = 0;

    // 30 refreshes cover the 24-refresh fall, and the last few check that a dark meter stays
    // unrepainted.
    for (int i = 0; i < 30; ++i)
    {
        const auto litBefore = PartRowInspector::litSegments (row);
        recorder.clear();
        panel.refresh();
        const auto changed = PartRowInspector::litSegments (row) != litBefore;
        const auto meterRepainted = std::count (recorder.areas.begin(), recorder.areas.end(), meter) > 0;
        EXPECT_EQ (meterRepainted, changed) << "refresh " << i << ", " << litBefore << " segments lit before";
        relit += changed ? 1 : 0;
    }

    EXPECT_EQ (PartRowInspector::meter (row), 0.0f);
    // More than three changes shows the meter stepped down rather than going dark in one jump.
    EXPECT_GT (relit, 3) << "the meter went dark segment by segment";
}

// The panel is opaque: whatever area a repaint clips it to, every pixel there
// is painted, and as the whole panel painted at once has it (frame, screws,
// corners and all). The areas: a meter's strip inside the frame, the frame's
// four rounded corners, a screw, small areas over part of a screw, and thin
// strips on its left and top edges.
TEST (Panel, APartialRepaintPaintsEveryPixelOfItsAreaAsAWholeOneDoes)
{
    ScopedLanguage english (0);
    OpenEditor open;
    auto& panel = open.panel();
    // Opaque means JUCE skips painting what lies behind the panel, so the panel must cover every
    // pixel itself.
    ASSERT_TRUE (panel.isOpaque());

    const auto w = panel.getWidth(), h = panel.getHeight();
    const auto paintClipped = [&] (juce::Rectangle<int> clip)
    {
        // The image is filled with magenta first, so any pixel the panel leaves unpainted stays
        // magenta and differs from the whole paint.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::magenta);     // what an opaque component must cover
        g.reduceClipRegion (clip);
        panel.paintEntireComponent (g, true);
        return image;
    };

    // The renderer may round a pixel at the clip's edge by one step.
    const auto differsFrom = [] (juce::Colour a, juce::Colour b)
    {
        // Each colour channel may differ by up to 2; alpha must match exactly.
        return std::abs (a.getRed() - b.getRed()) > 2 || std::abs (a.getGreen() - b.getGreen()) > 2
            || std::abs (a.getBlue() - b.getBlue()) > 2 || a.getAlpha() != b.getAlpha();
    };

    const auto whole = paintClipped (panel.getLocalBounds());
    // A 6 × 6 square starting at w − 9 ends 3 pixels inside the right edge, matching the square 3
    // pixels from the left.
    const Rect clips[] {
        Rect (20, 80, 60, 16),
        Rect (3, 3, 6, 6), Rect (w - 9, 3, 6, 6), Rect (3, h - 9, 6, 6), Rect (w - 9, h - 9, 6, 6),
        Rect (9, 9, 6, 6),
        Rect (11, 11, 3, 3), Rect (13, 7, 5, 4), Rect (9, 11, 1, 2), Rect (w - 14, h - 14, 2, 2), Rect (7, h - 13, 4, 4),
        Rect (3, 100, 4, 20), Rect (100, 3, 40, 3),
    };

    for (const auto& clip : clips)
    {
        SCOPED_TRACE (clip.toString());
        const auto part = paintClipped (clip);
        int differing = 0;

        for (int y = clip.getY(); y < clip.getBottom(); ++y)
            for (int x = clip.getX(); x < clip.getRight(); ++x)
                differing += differsFrom (part.getPixelAt (x, y), whole.getPixelAt (x, y)) ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}
