// The panel's menus and message boxes as a user meets them: real popup
// menus and alert windows on a display (run under Xvfb), answered through
// the keyboard and the boxes' own buttons; and the mouse on widgets whose
// press opens windows of their own.

#include "ScreenOfTheDisplay.h"
#include "WindowTestSupport.h"

#include "editor/PartRowInspector.h"
#include "state/PerformanceFile.h"
#include "support/TemporaryFolder.h"
#include "support/Tts1ProjectWriter.h"
#include "widgets/LcdKnob.h"
#include "widgets/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    // Clicks the first text button of the alert whose text is exactly text. If none is found the
    // failure is recorded without stopping the test.
    void pressButton (juce::AlertWindow& alert, const juce::String& text)
    {
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText() == text)
                {
                    button->triggerClick();
                    return;
                }

        ADD_FAILURE() << "no button " << text;
    }

    // The texts of the alert's text buttons, in the order the alert holds its children.
    juce::StringArray buttonTexts (juce::AlertWindow& alert)
    {
        juce::StringArray texts;

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                texts.add (button->getButtonText());

        return texts;
    }

    // A block for part 0 with the given program and part name, for building test projects.
    Tts1BlockWriter namedBlock (const char* partName, int program)
    {
        Tts1BlockWriter block;
        block.setPart (0, 3, program);
        block.setPartText (0, 319, partName);
        return block;
    }
}

TEST (DialogWindows, TwoTts1OfferAMenuAndTheChosenOneIsImportedAfterTheQuestion)
{
    WindowedEditor e;
    auto& panel = e.panel();
    const auto folder = createTemporaryFolder ("orvanta-windows");
    const auto project = folder.getChildFile ("Two.cwp");

    Tts1ProjectWriter writer;
    // Two records, so the project holds two TTS-1 instances and reading it offers a menu before
    // any question. The padding puts bytes between them.
    writer.record ("Piano Track", namedBlock ("Piano 1", 0)).padding (10).record ("Strings Track", namedBlock ("Strings", 48));
    const auto bytes = writer.toMemoryBlock();
    project.replaceWithData (bytes.getData(), bytes.getSize());

    panel.readProject (project);

    // A Held window compares equal to nullptr once the window has gone; the tests use this to
    // notice a box that closed.
    Held<> menu;
    // runUntil keeps polling, and the assignment inside the lambda keeps the menu that was found.
    ASSERT_TRUE (runUntil ([&] { return (menu = findMenuWindow (e.editor())) != nullptr; })) << "no menu window";

    // The first item is highlighted by the first arrow key; the second by
    // the next.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // The second highlighted item is the "Strings Track" record, whose program is 48.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    Held<juce::AlertWindow> question;
    ASSERT_TRUE (runUntil ([&] { return (question = findAlertWindow()) != nullptr; })) << "no question";
    EXPECT_EQ (question->getName(), "Import TTS-1 settings");
    EXPECT_EQ (buttonTexts (*question), juce::StringArray (std::initializer_list<juce::String> { "Import", "Cancel" }));
    writeSnapshot (snapshot (*question), "dialog-import-question");

    pressButton (*question, "Import");
    Held<juce::AlertWindow> report;
    // The report must be a new alert, not the question still closing.
    ASSERT_TRUE (runUntil ([&] { report = findAlertWindow(); return report != nullptr && report != question; })) << "no report";
    EXPECT_EQ (report->getName(), "Import TTS-1 settings");
    EXPECT_EQ (buttonTexts (*report), juce::StringArray ("OK"));
    writeSnapshot (snapshot (*report), "dialog-import-report");

    // Runs the processor, so the imported settings reach the synth state that is read next.
    e.harness.process();
    EXPECT_EQ (e.harness.processor.getSynthState().parts[0].program, 48);

    // Guards the dereference in pressButton if the report window has already gone.
    ASSERT_NE (report, nullptr) << "the report closed by itself";
    pressButton (*report, "OK");
    // Waits until no alert is left, so the next test starts without one.
    EXPECT_TRUE (runUntil ([] { return findAlertWindow() == nullptr; }));
    folder.deleteRecursively();
}

TEST (DialogWindows, DismissedMenuChangesNothingAndTheHelpMenuNamesAMissingManual)
{
    WindowedEditor e;
    auto& panel = e.panel();

    panel.soundBankButton.triggerClick();
    Held<> menu;
    ASSERT_TRUE (runUntil ([&] { return (menu = findMenuWindow (e.editor())) != nullptr; })) << "no sound bank menu";
    // Escape dismisses the menu without choosing, so no sound bank path may be set and no box may
    // open.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (waitForMenusClosed (e.editor()));
    EXPECT_EQ (findAlertWindow(), nullptr);
    EXPECT_TRUE (e.harness.engine().getSoundBankPath().isEmpty());

    // Help menu, "Open the manual" with no manual installed: the box names
    // the English file.
    panel.openDocument = [] (const juce::File&, std::function<void (bool)> verdict) { verdict (true); };
    panel.helpButton.triggerClick();
    ASSERT_TRUE (runUntil ([&] { return (menu = findMenuWindow (e.editor())) != nullptr; })) << "no help menu";
    // One down key highlights the first item, "Open the manual".
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    Held<juce::AlertWindow> box;
    ASSERT_TRUE (runUntil ([&] { return (box = findAlertWindow()) != nullptr; })) << "no box";
    EXPECT_EQ (box->getName(), "Manual");
    pressButton (*box, "OK");
    EXPECT_TRUE (runUntil ([] { return findAlertWindow() == nullptr; }));
}

// The host closes the editor while its boxes are up: the "Manual" box and
// the TTS-1 question go with it, answered as cancelled, and nothing is
// imported.
TEST (DialogWindows, BoxesOpenWhenTheEditorClosesCloseWithIt)
{
    // Held in a unique_ptr so that its view can be destroyed while its boxes are up, with the
    // harness kept alive.
    auto e = std::make_unique<WindowedEditor>();
    auto& harness = e->harness;

    const auto folder = createTemporaryFolder ("orvanta-windows");
    const auto project = folder.getChildFile ("One.cwp");
    Tts1ProjectWriter writer;
    writer.record ("Strings Track", namedBlock ("Strings", 48));
    const auto bytes = writer.toMemoryBlock();
    project.replaceWithData (bytes.getData(), bytes.getSize());

    // The "Manual" box opens first, so the question is the later box.
    e->panel().showMessage ("Manual", "The manual could not be opened.");
    e->panel().readProject (project);     // one instance: straight to the question

    std::vector<Held<>> boxes;
    // The list is rebuilt on each poll, so it holds exactly the alert windows showing at that
    // moment.
    ASSERT_TRUE (runUntil ([&]
    {
        boxes.clear();
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                if (alert->isShowing())
                    boxes.emplace_back (alert);

        return boxes.size() == 2;
    })) << "the manual's box and the question";

    const auto question = boxes.back();    // the later box, on top of the other
    // Waits until the screen's pixels match the question's own drawing, which means it has really
    // been drawn. The null check ends the wait if the question closed.
    ASSERT_TRUE (runUntil ([&] { return question == nullptr || differingPixels (grabScreen (question->getScreenBounds()), snapshot (*question)) == 0; }))
        << "the question is on the screen";
    ASSERT_NE (question, nullptr) << "the question closed by itself";

    writeSnapshot (grabScreen (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea),
                   "screen-boxes-before-the-editor-closes");

    // Destroys only the editor's view. Both boxes must go with it, answered as cancelled.
    e->view.reset();
    EXPECT_TRUE (runUntil ([&] { return std::all_of (boxes.begin(), boxes.end(), [] (auto& b) { return b == nullptr; }); }))
        << "a box outlived the editor";
    EXPECT_EQ (findAlertWindow(), nullptr);
    writeSnapshot (grabScreen (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea),
                   "screen-boxes-after-the-editor-closed");

    harness.process();
    // Program 0 shows that the cancelled question imported nothing.
    EXPECT_EQ (harness.processor.getSynthState().parts[0].program, 0);

    // The rest of the editor is destroyed before the folder is deleted.
    e.reset();
    folder.deleteRecursively();
}

// Without a dialog of the desktop's the framework's own file browser opens:
// saving lists the performances already there, and the user can pick one
// to replace it.
TEST (DialogWindows, TheSaveDialogListsThePerformancesThereAndPicksOne)
{
    // The test needs the framework's own browser, which opens only when the desktop offers no
    // dialog.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own file dialog would open";

    WindowedEditor e;
    auto& panel = e.panel();
    const auto folder = createTemporaryFolder ("orvanta-windows");
    // A file that is not a performance, so the list is expected to show only the saved
    // performance.
    folder.getChildFile ("notes.txt").replaceWithText ("not a performance");
    // Saving once writes "Live 1.orvperf" and makes the panel remember the folder, so the dialog
    // opens there.
    panel.performanceChosen (true, folder.getChildFile ("Live 1.orvperf"));   // saved once: the folder is remembered
    ASSERT_TRUE (folder.getChildFile ("Live 1.orvperf").existsAsFile());

    panel.choosePerformance (true);

    Held<juce::FileChooserDialogBox> dialog;
    ASSERT_TRUE (runUntil ([&]
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
                if (box->isShowing())
                    dialog = box;

        return dialog != nullptr;
    })) << "no file dialog";

    const Held<juce::FileListComponent> list (findChild<juce::FileListComponent> (*dialog));
    const Held<juce::FileBrowserComponent> browser (findChild<juce::FileBrowserComponent> (*dialog));
    ASSERT_NE (list, nullptr);
    ASSERT_NE (browser, nullptr);

    // -1 while the list has gone, so a failure message still prints a number.
    const auto rows = [&] { return list != nullptr ? list->getModel()->getNumRows() : -1; };
    EXPECT_TRUE (runUntil ([&] { return rows() == 1; })) << "rows listed: " << rows();
    ASSERT_NE (dialog, nullptr) << "the file dialog closed by itself";

    if (rows() == 1)
    {
        // The user clicks the row.
        runUntil ([&] { list->updateContent(); return list->getNumRowsOnScreen() > 0 && list->getComponentForRowNumber (0) != nullptr; });
        ASSERT_NE (dialog, nullptr) << "the file dialog closed by itself";
        // Row 0's centre in the dialog's coordinates, where WindowMouse sends its events.
        const auto row = dialog->getLocalArea (list, list->getRowPosition (0, true)).getCentre();
        WindowMouse mouse (*dialog);
        mouse.press (row);
        mouse.release (row);
        ASSERT_NE (dialog, nullptr) << "the file dialog closed at the click";
        EXPECT_EQ (list->getSelectedFile (0).getFileName(), "Live 1.orvperf");
        EXPECT_EQ (browser->getSelectedFile (0).getFileName(), "Live 1.orvperf");
        EXPECT_TRUE (browser->currentFileIsValid());
    }

    runUntil ([&] { return dialog == nullptr || dialog->isShowing(); });
    ASSERT_NE (dialog, nullptr) << "the file dialog closed by itself";
    writeSnapshot (grabScreen (dialog->getScreenBounds()), "screen-save-dialog");

    // Ends the dialog with result 0, closing it without saving.
    dialog->exitModalState (0);
    // Passes only when no file chooser box is left on the desktop.
    EXPECT_TRUE (runUntil ([&]
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)) != nullptr)
                return false;

        return true;
    }));
    folder.deleteRecursively();
}

TEST (DialogWindows, ASaveOverAnotherExistingFileAsksInABoxOfItsOwnAndWritesOnlyOnReplace)
{
    WindowedEditor e;
    auto& processor = e.harness.processor;
    const auto folder = createTemporaryFolder ("orvanta-windows");
    const auto existing = folder.getChildFile ("Live 1.orvperf");
    existing.replaceWithText ("kept");

    // Program 40 differs from the state before, so a written file can be told apart from one left
    // alone.
    auto state = processor.getSynthState();
    state.parts[0].program = 40;
    processor.applySettings (state.parts, state.effects, state.system, state.output);
    e.harness.process();

    // Cancel comes first, so the file still holds "kept" when Replace is answered.
    for (const auto* answer : { "Cancel", "Replace" })
    {
        SCOPED_TRACE (answer);
        // The expectations show that this save lands on the existing "Live 1.orvperf", so the
        // replace question appears.
        e.panel().performanceChosen (true, folder.getChildFile ("Live 1.2"));

        Held<juce::AlertWindow> question;
        ASSERT_TRUE (runUntil ([&] { return (question = findAlertWindow()) != nullptr; })) << "no question";
        EXPECT_EQ (question->getName(), "Save performance");
        EXPECT_EQ (buttonTexts (*question), juce::StringArray (std::initializer_list<juce::String> { "Replace", "Cancel" }));
        writeSnapshot (snapshot (*question), "dialog-replace-question");

        pressButton (*question, answer);
        ASSERT_TRUE (runUntil ([] { return findAlertWindow() == nullptr; }));

        if (juce::String (answer) == "Cancel")
            EXPECT_EQ (existing.loadFileAsString(), "kept");
    }

    // After Replace the file must read as a performance carrying program 40.
    const auto written = readPerformance (existing);
    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (written->parts[0].program, 40);
    folder.deleteRecursively();
}

TEST (MouseInAWindow, LanguageButtonOpensItsMenuOnAClickButNotAfterADrag)
{
    WindowedEditor e;
    auto& button = e.panel().languageButton;
    // A point on the button's vertical middle at x in the button's coordinates, turned into the
    // editor's coordinates for WindowMouse.
    const auto at = [&] (int x) { return e.editor().getLocalPoint (&button, juce::Point<int> (x, button.getHeight() / 2)); };
    WindowMouse mouse (e.editor());

    // The press, drag and release all stay on the button, so only the drag decides that no menu
    // opens.
    mouse.press (at (3));
    mouse.dragTo (at (button.getWidth() - 3));
    mouse.release (at (button.getWidth() - 3));
    // Checked at once without waiting: a menu opened by the release would have been shown here.
    EXPECT_EQ (findMenuWindow (e.editor()), nullptr) << "released on the button after a drag";

    mouse.press (at (button.getWidth() / 2));
    mouse.release (at (button.getWidth() / 2));
    EXPECT_TRUE (runUntil ([&] { return findMenuWindow (e.editor()) != nullptr; })) << "a plain click opens the menu";
}

TEST (MouseInAWindow, AKnobHeldByTheUserKeepsItsValueThroughARefresh)
{
    // A knob on a desktop window of its own, with no editor around it.
    LcdKnob knob ("LEVEL", [] (int v) { return juce::String (v); });
    knob.setBounds (100, 100, 84, 84);
    knob.addToDesktop (0);
    knob.setVisible (true);
    ASSERT_TRUE (runUntil ([&] { return knob.isShowing(); }));

    knob.setValue (40);
    const auto centre = knob.slider.getBounds().getCentre();
    WindowMouse mouse (knob);

    mouse.press (centre);
    mouse.dragTo (centre - juce::Point<int> (0, 30));
    ASSERT_TRUE (knob.slider.isMouseButtonDown());
    // The value the drag left. A refresh during the drag must keep it.
    const int dragged = (int) knob.slider.getValue();
    ASSERT_NE (dragged, 40) << "the drag moved the knob";

    // Installed after the drag, so only repaints caused by the refreshes below are counted.
    auto& recorder = RepaintRecorder::on (knob);
    knob.setValue (10);
    EXPECT_EQ ((int) knob.slider.getValue(), dragged) << "the refresh leaves the value in the user's hand";
    EXPECT_TRUE (recorder.none()) << "the box already shows the dragged value";

    mouse.release (centre - juce::Point<int> (0, 30));
    recorder.clear();
    knob.setValue (10);
    EXPECT_EQ ((int) knob.slider.getValue(), 10) << "once let go, the refresh sets it";
    // Two partial repaints, the slider and the value box, and no whole repaint.
    EXPECT_EQ (recorder.areas, (std::vector<juce::Rectangle<int>> { knob.slider.getBounds(), knob.getValueArea() }))
        << "the pointer and the value box show the new value";
    EXPECT_EQ (recorder.whole, 0);

    knob.removeFromDesktop();
}

// A knob's value bubble shows inside the editor's window, over the panel,
// not as a desktop window of its own: a part row's knob and an effects
// knob, each dragged by the mouse.
TEST (MouseInAWindow, ValueBubblesShowInsideTheEditor)
{
    WindowedEditor e;
    auto& panel = e.panel();

    // Each entry returns the slider to drag. The effects entry shows its page first so that its
    // knob can be on screen.
    const std::vector<std::pair<const char*, std::function<juce::Slider&()>>> knobs {
        { "part row pan", [&]() -> juce::Slider& { return PartRowInspector::pan (*panel.rows[0]); } },
        { "effects knob", [&]() -> juce::Slider&
          {
              panel.showPage (ORV1Editor::Panel::effectsPageIndex);
              return findChild<LcdKnob> (*panel.effectsPage)->slider;
          } },
    };

    for (const auto& [name, knobOf] : knobs)
    {
        SCOPED_TRACE (name);
        auto& slider = knobOf();
        ASSERT_TRUE (runUntil ([&] { return slider.isShowing(); }));
        // The slider's centre in the editor's coordinates, where the mouse events are sent.
        const auto centre = e.editor().getLocalPoint (&slider, slider.getLocalBounds().getCentre());
        WindowMouse mouse (e.editor());

        mouse.press (centre);
        mouse.dragTo (centre - juce::Point<int> (0, 12));

        Held<juce::BubbleComponent> bubble;
        EXPECT_TRUE (runUntil ([&] { return (bubble = findChild<juce::BubbleComponent> (e.editor())) != nullptr && bubble->isShowing(); }))
            << "no bubble inside the editor";
        // A bubble on a desktop window of its own would make a second desktop component.
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 1) << "only the editor's window is on the desktop";

        if (bubble != nullptr)
        {
            EXPECT_FALSE (bubble->isOnDesktop());
            EXPECT_TRUE (e.editor().getLocalBounds().contains (e.editor().getLocalArea (bubble, bubble->getLocalBounds())))
                << "the bubble lies within the editor";
            // No component is hit at the bubble's centre, so mouse events pass through it to the
            // panel.
            EXPECT_EQ (bubble->getComponentAt (bubble->getLocalBounds().getCentre()), nullptr)
                << "the bubble takes no mouse event";

            // On the screen the bubble's corners, outside its rounded
            // outline, show the editor beneath, not a black rectangle.
            const auto area = bubble->getScreenBounds();
            const auto inEditor = e.editor().getLocalArea (bubble, bubble->getLocalBounds());
            // Up to four differing pixels are accepted between the screen and the editor's own
            // drawing of that area.
            ASSERT_TRUE (runUntil ([&] { return bubble == nullptr || differingPixels (grabScreen (area), e.editor().createComponentSnapshot (inEditor)) <= 4; }))
                << "the screen shows the bubble as the editor draws it";
            ASSERT_NE (bubble, nullptr) << "the bubble went while the knob is held";
            // The top-left pixel lies outside the rounded outline, where the editor beneath must
            // show.
            const auto corner = grabScreen (area).getPixelAt (0, 0);
            EXPECT_NE (corner, juce::Colours::black);
            writeSnapshot (grabScreen (area.expanded (40)), juce::String ("screen-value-bubble-") + (name[0] == 'p' ? "row" : "effects"));
        }

        // Releases at the point the drag ended, so the knob is let go before the next entry.
        mouse.release (centre - juce::Point<int> (0, 12));
    }
}
