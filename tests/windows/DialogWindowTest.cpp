// The panel's menus and message boxes as a user meets them: real popup
// menus and alert windows on a display (run under Xvfb), answered through
// the keyboard and the boxes' own buttons; and the mouse on widgets whose
// press opens windows of their own.

#include "WindowTestSupport.h"

#include "state/PerformanceFile.h"
#include "support/TemporaryFolder.h"
#include "support/Tts1ProjectWriter.h"
#include "widgets/LcdKnob.h"
#include "widgets/RepaintRecorder.h"

#include <gtest/gtest.h>

namespace
{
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

    juce::StringArray buttonTexts (juce::AlertWindow& alert)
    {
        juce::StringArray texts;

        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                texts.add (button->getButtonText());

        return texts;
    }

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
    writer.record ("Piano Track", namedBlock ("Piano 1", 0)).padding (10).record ("Strings Track", namedBlock ("Strings", 48));
    const auto bytes = writer.toMemoryBlock();
    project.replaceWithData (bytes.getData(), bytes.getSize());

    panel.readProject (project);

    juce::Component* menu = nullptr;
    ASSERT_TRUE (runUntil ([&] { return (menu = findMenuWindow (e.editor())) != nullptr; })) << "no menu window";

    // The first item is highlighted by the first arrow key; the second by
    // the next.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    juce::AlertWindow* question = nullptr;
    ASSERT_TRUE (runUntil ([&] { return (question = findAlertWindow()) != nullptr; })) << "no question";
    EXPECT_EQ (question->getName(), "Import TTS-1 settings");
    EXPECT_EQ (buttonTexts (*question), juce::StringArray (std::initializer_list<juce::String> { "Import", "Cancel" }));
    writeSnapshot (snapshot (*question), "dialog-import-question");

    pressButton (*question, "Import");
    juce::AlertWindow* report = nullptr;
    ASSERT_TRUE (runUntil ([&] { report = findAlertWindow(); return report != nullptr && report != question; }));
    EXPECT_EQ (report->getName(), "Import TTS-1 settings");
    EXPECT_EQ (buttonTexts (*report), juce::StringArray ("OK"));
    writeSnapshot (snapshot (*report), "dialog-import-report");

    e.harness.process();
    EXPECT_EQ (e.harness.processor.getSynthState().parts[0].program, 48);

    pressButton (*report, "OK");
    EXPECT_TRUE (runUntil ([] { return findAlertWindow() == nullptr; }));
    folder.deleteRecursively();
}

TEST (DialogWindows, DismissedMenuChangesNothingAndTheHelpMenuNamesAMissingManual)
{
    WindowedEditor e;
    auto& panel = e.panel();

    panel.soundBankButton.triggerClick();
    juce::Component* menu = nullptr;
    ASSERT_TRUE (runUntil ([&] { return (menu = findMenuWindow (e.editor())) != nullptr; }));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (runUntil ([&] { return findMenuWindow (e.editor()) == nullptr; }));
    EXPECT_EQ (findAlertWindow(), nullptr);
    EXPECT_TRUE (e.harness.engine().getSoundBankPath().isEmpty());

    // Help menu, "Open the manual" with no manual installed: the box names
    // the English file.
    panel.openDocument = [] (const juce::File&, std::function<void (bool)> verdict) { verdict (true); };
    panel.helpButton.triggerClick();
    ASSERT_TRUE (runUntil ([&] { return (menu = findMenuWindow (e.editor())) != nullptr; }));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    juce::AlertWindow* box = nullptr;
    ASSERT_TRUE (runUntil ([&] { return (box = findAlertWindow()) != nullptr; }));
    EXPECT_EQ (box->getName(), "Manual");
    pressButton (*box, "OK");
    EXPECT_TRUE (runUntil ([] { return findAlertWindow() == nullptr; }));
}

TEST (DialogWindows, AnAnswerGivenAfterTheEditorClosedDoesNothing)
{
    auto e = std::make_unique<WindowedEditor>();
    auto& harness = e->harness;

    const auto folder = createTemporaryFolder ("orvanta-windows");
    const auto project = folder.getChildFile ("One.cwp");
    Tts1ProjectWriter writer;
    writer.record ("Strings Track", namedBlock ("Strings", 48));
    const auto bytes = writer.toMemoryBlock();
    project.replaceWithData (bytes.getData(), bytes.getSize());

    e->panel().readProject (project);     // one instance: straight to the question
    juce::AlertWindow* question = nullptr;
    ASSERT_TRUE (runUntil ([&] { return (question = findAlertWindow()) != nullptr; }));

    e->view.reset();                      // the host closes the editor; the box stays up
    pressButton (*question, "Import");
    dispatchPendingMessages();

    EXPECT_EQ (findAlertWindow(), nullptr);
    harness.process();
    EXPECT_EQ (harness.processor.getSynthState().parts[0].program, 0);

    e.reset();
    folder.deleteRecursively();
}

TEST (DialogWindows, ASaveOverAnotherExistingFileAsksInABoxOfItsOwnAndWritesOnlyOnReplace)
{
    WindowedEditor e;
    auto& processor = e.harness.processor;
    const auto folder = createTemporaryFolder ("orvanta-windows");
    const auto existing = folder.getChildFile ("Live 1.orvperf");
    existing.replaceWithText ("kept");

    auto state = processor.getSynthState();
    state.parts[0].program = 40;
    processor.applySettings (state.parts, state.effects, state.system, state.output);
    e.harness.process();

    for (const auto* answer : { "Cancel", "Replace" })
    {
        SCOPED_TRACE (answer);
        e.panel().performanceChosen (true, folder.getChildFile ("Live 1.2"));

        juce::AlertWindow* question = nullptr;
        ASSERT_TRUE (runUntil ([&] { return (question = findAlertWindow()) != nullptr; })) << "no question";
        EXPECT_EQ (question->getName(), "Save performance");
        EXPECT_EQ (buttonTexts (*question), juce::StringArray (std::initializer_list<juce::String> { "Replace", "Cancel" }));
        writeSnapshot (snapshot (*question), "dialog-replace-question");

        pressButton (*question, answer);
        ASSERT_TRUE (runUntil ([] { return findAlertWindow() == nullptr; }));

        if (juce::String (answer) == "Cancel")
            EXPECT_EQ (existing.loadFileAsString(), "kept");
    }

    const auto written = readPerformance (existing);
    ASSERT_TRUE (written.has_value());
    EXPECT_EQ (written->parts[0].program, 40);
    folder.deleteRecursively();
}

TEST (MouseInAWindow, LanguageButtonOpensItsMenuOnAClickButNotAfterADrag)
{
    WindowedEditor e;
    auto& button = e.panel().languageButton;
    const auto at = [&] (int x) { return e.editor().getLocalPoint (&button, juce::Point<int> (x, button.getHeight() / 2)); };
    WindowMouse mouse (e.editor());

    mouse.press (at (3));
    mouse.dragTo (at (button.getWidth() - 3));
    mouse.release (at (button.getWidth() - 3));
    EXPECT_EQ (findMenuWindow (e.editor()), nullptr) << "released on the button after a drag";

    mouse.press (at (button.getWidth() / 2));
    mouse.release (at (button.getWidth() / 2));
    EXPECT_TRUE (runUntil ([&] { return findMenuWindow (e.editor()) != nullptr; })) << "a plain click opens the menu";
}

TEST (MouseInAWindow, AKnobHeldByTheUserKeepsItsValueThroughARefresh)
{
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
    const int dragged = (int) knob.slider.getValue();
    ASSERT_NE (dragged, 40) << "the drag moved the knob";

    auto& recorder = RepaintRecorder::on (knob);
    knob.setValue (10);
    EXPECT_EQ ((int) knob.slider.getValue(), dragged) << "the refresh leaves the value in the user's hand";
    EXPECT_TRUE (recorder.none()) << "the box already shows the dragged value";

    mouse.release (centre - juce::Point<int> (0, 30));
    recorder.clear();
    knob.setValue (10);
    EXPECT_EQ ((int) knob.slider.getValue(), 10) << "once let go, the refresh sets it";
    EXPECT_EQ (recorder.areas, (std::vector<juce::Rectangle<int>> { knob.slider.getBounds(), knob.getValueArea() }))
        << "the pointer and the value box show the new value";
    EXPECT_EQ (recorder.whole, 0);

    knob.removeFromDesktop();
}
