/*
 * Checks the editor panel's sound-bank and performance dialogs by routing its menus, file choosers
 * and message boxes into a DialogRecorder, so a test can read what the panel asked and answer it
 * later through the recorded entry. DialogEditor installs the recorder's presenter as the panel's
 * dialogs before any test body runs, so no real window opens. Each test drives the panel, answers
 * the recorded requests, and then checks the engine, the processor state, files on disk and the
 * number of recorded boxes, where an unchanged count means no failure was reported. The last test
 * answers every request after the view is reset, and checks that those late answers change
 * nothing.
 */
#include "DialogRecorder.h"
#include "EditorTestSupport.h"

#include "state/PerformanceFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr int openFlags = 5;      // open mode + can select files
    constexpr int saveFlags = 134;    // save mode + select files + warn about overwriting

    struct DialogEditor  : OpenEditor
    {
        // Set in the constructor, so every dialog the panel opens in the test body goes to the
        // recorder and waits there for an answer.
        DialogEditor()  { panel().dialogs = user.presenter(); }

        SoundEngine& engine()   { return harness.engine(); }

        // Holds the recorded menus, choosers and boxes in the order they were shown; tests answer
        // or clear them by index.
        DialogRecorder user;
    };
}

//==============================================================================
TEST (SoundBankDialogs, UnreadableBankIsReportedAndKeptOutThenAChosenBankPlaysAndIsRemembered)
{
    DialogEditor e;
    auto& panel = e.panel();

    // The menu starts with the default bank playing, so the header names the default label.
    panel.showSoundFontMenu();
    ASSERT_EQ (e.user.menus.size(), 1u);
    {
        const auto& menu = e.user.menus.back();
        EXPECT_EQ (menu.target, &panel.soundBankButton);
        // texts()[0] is the header; the numbers later given to isEnabled and answer pick the
        // entries after it, 1 choosing a file and 2 going back to the default.
        EXPECT_EQ (menu.texts(), juce::StringArray (std::initializer_list<juce::String> { juce::String ("Playing: ") + ORVANTA_DEFAULT_BANK_LABEL,
                                                      juce::String (juce::CharPointer_UTF8 ("Choose a SoundFont file\xe2\x80\xa6")),
                                                      juce::String ("Back to ") + ORVANTA_DEFAULT_BANK_LABEL }));
        EXPECT_TRUE (menu.isEnabled (1));
        EXPECT_FALSE (menu.isEnabled (2));      // the default bank already plays
    }

    // A text file that only calls itself a SoundFont.
    const auto textFile = e.harness.product.folder().getChildFile ("notes.sf2");
    // The name ends in .sf2 but the content is plain text, so only a check of the content can
    // reject it.
    textFile.replaceWithText ("These are not samples.");

    // Answering 1 opens a chooser limited to sf2 and sf3 files in open mode.
    e.user.menus.back().answer (1);
    ASSERT_EQ (e.user.choosers.size(), 1u);
    EXPECT_EQ (e.user.choosers.back().patterns, "*.sf2;*.sf3");
    EXPECT_EQ (e.user.choosers.back().flags, openFlags);

    e.user.choosers.back().answer (textFile);
    // An empty bank path means the default bank still plays.
    EXPECT_TRUE (e.engine().getSoundBankPath().isEmpty());
    ASSERT_EQ (e.user.boxes.size(), 1u);
    EXPECT_EQ (e.user.boxes.back().title(), "Sound bank");
    EXPECT_EQ (e.user.boxes.back().text(),
               "Sound bank unreadable: " + textFile.getFullPathName() + "\n\nThe current sound bank is kept.");
    // The tooltip still names the default label, since the rejected file was never taken.
    EXPECT_EQ (panel.soundBankButton.getTooltip(),
               juce::String ("Sound bank: ") + ORVANTA_DEFAULT_BANK_LABEL + ". Click to change it.");

    // A cancelled dialog and a folder change nothing and say nothing.
    panel.chooseSoundFont();
    e.user.choosers.back().answer (juce::File());
    panel.chooseSoundFont();
    e.user.choosers.back().answer (e.harness.product.folder());
    // The one box is still the earlier unreadable-file report; the two answers below added none.
    EXPECT_EQ (e.user.boxes.size(), 1u);
    EXPECT_TRUE (e.engine().getSoundBankPath().isEmpty());

    // A real bank plays; the next dialog opens on it, and on its folder once
    // it is gone.
    const auto bank = e.harness.product.writeBank ("Other Bank.sf2");
    panel.chooseSoundFont();
    EXPECT_EQ (e.user.choosers.back().initial, e.harness.product.folder());   // the folder of the last choice
    e.user.choosers.back().answer (bank);
    EXPECT_EQ (e.user.boxes.size(), 1u);
    // A good bank is taken without any box and its full path becomes the engine's bank path.
    EXPECT_EQ (e.engine().getSoundBankPath(), bank.getFullPathName());
    EXPECT_EQ (panel.soundBankButton.getTooltip(), "Sound bank: " + bank.getFullPathName() + ". Click to change it.");

    panel.chooseSoundFont();
    // While the chosen bank exists, the next chooser starts on the file itself.
    EXPECT_EQ (e.user.choosers.back().initial, bank);
    bank.deleteFile();
    panel.chooseSoundFont();
    // Once the file is deleted, the chooser falls back to its parent folder.
    EXPECT_EQ (e.user.choosers.back().initial, bank.getParentDirectory());

    panel.showSoundFontMenu();
    // The header shows the bank's file name without its extension.
    EXPECT_EQ (e.user.menus.back().texts()[0], "Playing: Other Bank");
    // With another bank playing, going back to the default is now enabled.
    EXPECT_TRUE (e.user.menus.back().isEnabled (2));
    e.user.menus.back().answer (2);
    // Answering 2 clears the path back to the default, and the unchanged box count shows that no
    // message was shown for it.
    EXPECT_TRUE (e.engine().getSoundBankPath().isEmpty());
    EXPECT_EQ (e.user.boxes.size(), 1u);
}

TEST (SoundBankDialogs, MenuHeaderFollowsTheUiLanguage)
{
    // Language 1 is switched on for this scope only; the header text follows it while the bank
    // label stays as it is.
    ScopedLanguage french (1);
    DialogEditor e;
    e.panel().showSoundFontMenu();
    EXPECT_EQ (e.user.menus.back().texts()[0],
               juce::String (juce::CharPointer_UTF8 ("En cours : ")) + ORVANTA_DEFAULT_BANK_LABEL);
}

//==============================================================================
TEST (PerformanceDialogs, SavedPerformanceLoadsBackAndLeavesMuteSoloBankScaleAndColourAlone)
{
    DialogEditor e;
    auto& panel = e.panel();
    auto& processor = e.harness.processor;

    // Five values in parts, output, effects and system are set away from their defaults, so a
    // reload can prove each one was saved.
    auto state = processor.getSynthState();
    state.parts[0].program = 40;
    state.parts[3].level = 77;
    state.output[1] = 2;
    state.effects.reverbType = 1;
    state.system.keyShift = 3;
    processor.applySettings (state.parts, state.effects, state.system, state.output);
    // Processing runs before the menu so the applied settings are in place when the save reads the
    // state.
    e.harness.process();

    panel.showPerformanceMenu();
    ASSERT_EQ (e.user.menus.size(), 1u);
    EXPECT_EQ (e.user.menus.back().target, &panel.performanceButton);
    EXPECT_EQ (e.user.menus.back().texts(),
               juce::StringArray (std::initializer_list<juce::String> { juce::String (juce::CharPointer_UTF8 ("Load performance\xe2\x80\xa6")),
                                    juce::String (juce::CharPointer_UTF8 ("Save performance\xe2\x80\xa6")) }));
    // This menu has no header, so answer 2 is the second entry, saving, and answer 1 later is
    // loading.
    e.user.menus.back().answer (2);

    ASSERT_EQ (e.user.choosers.size(), 1u);
    const auto save = e.user.choosers.back();
    EXPECT_EQ (save.title, "Save performance");
    EXPECT_EQ (save.flags, saveFlags);
    EXPECT_EQ (save.patterns, "*.orvperf");
    // The documents folder of this user, whatever editors chose before.
    EXPECT_EQ (save.initial, e.home.folder().getChildFile ("Documents/Orvanta/Performances/Performance.orvperf"));
    // Opening the save dialog creates the documents folder, so the chooser can start inside it.
    EXPECT_TRUE (save.initial.getParentDirectory().isDirectory());

    // A name with another extension writes the performance extension.
    const auto folder = createTemporaryFolder ("orvanta-performances");
    // Answering with Song.xml checks that the extension is swapped rather than appended.
    save.answer (folder.getChildFile ("Song.xml"));
    const auto written = folder.getChildFile ("Song.orvperf");
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Song.xml").exists());

    // Everything a performance leaves alone changes meanwhile.
    auto& engine = e.engine();
    const auto bank = e.harness.product.writeBank ("Mine.sf2");
    // An empty string from changeSoundBank is taken as success, so the bank path below is known
    // before loading.
    ASSERT_TRUE (engine.changeSoundBank (bank.getFullPathName(), false).isEmpty());
    engine.muted[2].store (true);
    engine.soloed[5].store (true);
    processor.displayColour.store (3);
    // The scale is read and not changed, so the load can be checked for leaving it equal.
    const double scale = processor.uiScale.load();
    const auto defaults = SynthState();
    // Resetting the synth state to defaults means the values 40, 77, 2, 1 and 3 checked below can
    // only come from the file.
    processor.applySettings (defaults.parts, defaults.effects, defaults.system, defaults.output);
    e.harness.process();

    panel.showPerformanceMenu();
    e.user.menus.back().answer (1);
    const auto load = e.user.choosers.back();
    EXPECT_EQ (load.title, "Load performance");
    EXPECT_EQ (load.flags, openFlags);
    EXPECT_EQ (load.initial, folder);       // where the last one was saved
    // Answering the load chooser reads the file; the following process call applies the loaded
    // state.
    load.answer (written);
    e.harness.process();

    const auto loaded = processor.getSynthState();
    EXPECT_EQ (loaded.parts[0].program, 40);
    EXPECT_EQ (loaded.parts[3].level, 77);
    EXPECT_EQ (loaded.output[1], 2);
    EXPECT_EQ (loaded.effects.reverbType, 1);
    EXPECT_EQ (loaded.system.keyShift, 3);
    EXPECT_TRUE (engine.muted[2].load());
    EXPECT_TRUE (engine.soloed[5].load());
    EXPECT_EQ (engine.getSoundBankPath(), bank.getFullPathName());
    EXPECT_EQ (processor.displayColour.load(), 3);
    EXPECT_EQ (processor.uiScale.load(), scale);
    // No box at all means neither the save nor the load reported a failure.
    EXPECT_TRUE (e.user.boxes.empty());

    folder.deleteRecursively();
}

TEST (PerformanceDialogs, RefusalsAreReportedAndChangeNothing)
{
    DialogEditor e;
    auto& panel = e.panel();
    const auto folder = createTemporaryFolder ("orvanta-performances");
    const auto before = e.harness.processor.getSynthState();

    struct Case { const char* name; const char* text; };
    // Four kinds of bad file: empty, not XML, XML with another root element, and the expected root
    // with a version attribute of 2; each gives the same message.
    const Case broken[] {
        { "Empty.orvperf",   "" },
        { "Text.orvperf",    "not XML at all" },
        { "Other.orvperf",   "<?xml version=\"1.0\"?><PRESET/>" },
        { "Newer.orvperf",   "<?xml version=\"1.0\"?><ORV1 version=\"2\"/>" },
    };

    for (const auto& c : broken)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        file.replaceWithText (c.text);
        // Cleared on each pass so the size check counts only this case's box.
        e.user.boxes.clear();
        // performanceChosen is the chooser's callback called directly; false selects loading.
        panel.performanceChosen (false, file);
        ASSERT_EQ (e.user.boxes.size(), 1u);
        EXPECT_EQ (e.user.boxes.back().title(), "Load performance");
        EXPECT_EQ (e.user.boxes.back().text(), "This file is not a performance of Orvanta.");
    }

    e.harness.process();
    // After processing, the parts equal the state taken before, so no broken file changed
    // anything.
    EXPECT_EQ (e.harness.processor.getSynthState().parts, before.parts);

    // A target inside a plain file cannot be written.
    const auto blocker = folder.getChildFile ("blocker");
    blocker.replaceWithText ("x");
    e.user.boxes.clear();
    // The target's parent is a plain file, so no file can be created there and the save reports
    // it.
    panel.performanceChosen (true, blocker.getChildFile ("Song"));
    ASSERT_EQ (e.user.boxes.size(), 1u);
    EXPECT_EQ (e.user.boxes.back().title(), "Save performance");
    EXPECT_EQ (e.user.boxes.back().text(), "This file could not be written.");

    // A dialog closed without a choice: nothing at all.
    e.user.boxes.clear();
    // An empty File is what a closed chooser gives; neither loading nor saving reports anything
    // for it.
    panel.performanceChosen (false, juce::File());
    panel.performanceChosen (true, juce::File());
    EXPECT_TRUE (e.user.boxes.empty());

    folder.deleteRecursively();
}

TEST (PerformanceDialogs, ASaveThatWouldReplaceAnotherFileThanTheChosenOneAsksFirst)
{
    DialogEditor e;
    auto& panel = e.panel();
    auto& processor = e.harness.processor;
    const auto folder = createTemporaryFolder ("orvanta-performances");

    auto older = processor.getSynthState();
    older.parts[0].program = 11;
    auto newer = older;
    newer.parts[0].program = 40;
    processor.applySettings (newer.parts, newer.effects, newer.system, newer.output);
    e.harness.process();

    // Returns -1 when readPerformance gives no state, so a missing or broken file never matches 11
    // or 40.
    const auto programIn = [] (const juce::File& f) { const auto s = readPerformance (f); return s ? s->parts[0].program : -1; };

    // The dialog asked about the typed name only; the file written is
    // another, existing one.
    struct Case { const char* typed; const char* written; int answer; int program; };
    // The extension is swapped, so "Live 1.2" is written as "Live 1.orvperf" and "Song" as
    // "Song.orvperf"; answer 0 is Cancel and 1 Replace, while getButtonText lists Replace at
    // position 0.
    const Case cases[] {
        { "Live 1.2", "Live 1.orvperf", 0, 11 },       // "Cancel": nothing written
        { "Live 1.2", "Live 1.orvperf", 1, 40 },       // "Replace"
        { "Song",     "Song.orvperf",   0, 11 },
        { "Song",     "Song.orvperf",   1, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.typed) + ", answer " + juce::String (c.answer));
        const auto target = folder.getChildFile (c.written);
        // The target exists with program 11 before each case, so a replace shows as 40.
        ASSERT_TRUE (writePerformance (older, target));
        e.user.boxes.clear();

        panel.performanceChosen (true, folder.getChildFile (c.typed));
        // The question is asked before any writing; the file still holds 11 until it is answered.
        EXPECT_EQ (programIn (target), 11);      // nothing before the answer

        ASSERT_EQ (e.user.boxes.size(), 1u);
        const auto& options = e.user.boxes.back().options;
        EXPECT_EQ (options.getIconType(), juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (options.getTitle(), "Save performance");
        EXPECT_EQ (options.getMessage(), juce::String ("The file \"") + c.written + "\" already exists. Do you want to replace it?");
        ASSERT_EQ (options.getNumButtons(), 2);
        EXPECT_EQ (options.getButtonText (0), "Replace");
        EXPECT_EQ (options.getButtonText (1), "Cancel");

        e.user.boxes.back().answer (c.answer);
        EXPECT_EQ (programIn (target), c.program);
        // The typed name itself is never created, whatever the answer.
        EXPECT_FALSE (folder.getChildFile (c.typed).exists());
        // The one box is the question; a failed write would have added a second.
        EXPECT_EQ (e.user.boxes.size(), 1u);      // no failure reported
    }

    // No other file in the way: written at once, as the dialog already asked
    // about the typed name ("Song.orvperf") or nothing exists ("Show v1.2").
    for (const auto* typed : { "Song.orvperf", "Show v1.2" })
    {
        SCOPED_TRACE (typed);
        e.user.boxes.clear();
        // Rewritten with the old state on each pass, so reading 40 afterwards proves a new write.
        ASSERT_TRUE (writePerformance (older, folder.getChildFile ("Song.orvperf")));
        panel.performanceChosen (true, folder.getChildFile (typed));
        EXPECT_TRUE (e.user.boxes.empty());
        // withFileExtension turns "Show v1.2" into "Show v1.orvperf", which does not exist yet,
        // and leaves "Song.orvperf" as it is.
        EXPECT_EQ (programIn (folder.getChildFile (typed).withFileExtension (".orvperf")), 40);
    }

    // The question in the UI language.
    ScopedLanguage inFrench (1);
    e.user.boxes.clear();
    // "Song.orvperf" exists from the loop above, so typing "Song" asks again, now in the scoped
    // language.
    panel.performanceChosen (true, folder.getChildFile ("Song"));
    ASSERT_EQ (e.user.boxes.size(), 1u);
    EXPECT_EQ (e.user.boxes.back().text(),
               juce::String (juce::CharPointer_UTF8 ("Le fichier \xc2\xab Song.orvperf \xc2\xbb existe d\xc3\xa9j\xc3\xa0. Veux-tu le remplacer ?")));
    EXPECT_EQ (e.user.boxes.back().options.getButtonText (0), "Remplacer");

    folder.deleteRecursively();
}

// Saving over a private performance, or over one through a link typed as
// "Link" or chosen as "Link.orvperf": the link stays, the file it names is
// replaced and keeps its permissions.
TEST (PerformanceDialogs, ASaveKeepsTheFilesPlaceAndPermissions)
{
    DialogEditor e;
    auto& panel = e.panel();
    auto& processor = e.harness.processor;
    const auto folder = createTemporaryFolder ("orvanta-performances");
    // The real file lives in a subfolder; the link beside it points there by a relative path.
    const auto stored = folder.getChildFile ("store").getChildFile ("Live.orvperf");
    const auto link = folder.getChildFile ("Link.orvperf");
    ASSERT_TRUE (stored.getParentDirectory().createDirectory());

    auto older = processor.getSynthState();
    older.parts[0].program = 11;
    auto newer = older;
    newer.parts[0].program = 40;
    processor.applySettings (newer.parts, newer.effects, newer.system, newer.output);
    e.harness.process();

    for (const auto* chosen : { "store/Live.orvperf", "Link.orvperf", "Link" })
    {
        SCOPED_TRACE (chosen);
        ASSERT_TRUE (writePerformance (older, stored));
        // The mode is reset to 0600 on each pass, so the check below shows whether the write kept
        // it.
        ASSERT_EQ (chmod (stored.getFullPathName().toRawUTF8(), 0600), 0);
        link.deleteFile();
        // The relative target is resolved from the link's own folder, which is the test folder.
        ASSERT_EQ (symlink ("store/Live.orvperf", link.getFullPathName().toRawUTF8()), 0);
        e.user.boxes.clear();

        panel.performanceChosen (true, folder.getChildFile (chosen));

        // Only the typed name "Link" becomes another existing file, Link.orvperf, so only that
        // case asks; the others write at once.
        if (! e.user.boxes.empty())
            e.user.boxes.back().answer (1);     // "Replace"

        const auto state = readPerformance (stored);
        ASSERT_TRUE (state.has_value());
        EXPECT_EQ (state->parts[0].program, 40);
        // The link is still a link, so the write went to the file it names instead of replacing
        // the link.
        EXPECT_TRUE (link.isSymbolicLink());

        struct stat info {};
        ASSERT_EQ (stat (stored.getFullPathName().toRawUTF8(), &info), 0);
        // Masking with 07777 keeps the permission bits alone, including setuid, setgid and sticky,
        // so only 0600 passes.
        EXPECT_EQ (info.st_mode & 07777, 0600u);
        // For "Link" the one box is the replace question; any other box would be a reported
        // failure.
        EXPECT_EQ (e.user.boxes.size(), juce::String (chosen) == "Link" ? 1u : 0u);   // no failure reported
    }

    folder.deleteRecursively();
}

//==============================================================================
TEST (DialogSafety, AnswersArrivingAfterTheEditorClosedDoNothing)
{
    DialogEditor e;
    auto& panel = e.panel();
    const auto bank = e.harness.product.writeBank ("Late.sf2");
    const auto performance = e.harness.product.folder().getChildFile ("Late.orvperf");
    auto state = e.harness.processor.getSynthState();
    state.parts[0].program = 50;
    ASSERT_TRUE (writePerformance (state, performance));

    // Opens three menus, three choosers (sound font, performance load, project) and two boxes
    // (update result and message) before the editor closes.
    panel.showSoundFontMenu();
    panel.chooseSoundFont();
    panel.showPerformanceMenu();
    panel.choosePerformance (false);
    panel.chooseProject();
    panel.showHelpMenu();
    panel.showUpdateResult ("9.9");
    panel.showMessage ("Title", "Text");

    // Resetting the view destroys the editor while every recorded request still waits for its
    // answer.
    e.view.reset();     // the host closes the editor

    // Answer 1 on each menu would open something new if the panel were alive; the counts below
    // show that nothing was opened.
    for (auto& menu : e.user.menus)
        menu.answer (1);

    e.user.choosers[0].answer (bank);
    e.user.choosers[1].answer (performance);
    // The third chooser is the project chooser, answered here with the performance file.
    e.user.choosers[2].answer (performance);

    for (auto& box : e.user.boxes)
        box.answer (0);

    e.harness.process();
    // The bank path stays empty and program stays 0, not the 50 in the file, so neither late
    // answer was acted on.
    EXPECT_TRUE (e.engine().getSoundBankPath().isEmpty());
    EXPECT_EQ (e.harness.processor.getSynthState().parts[0].program, 0);
    EXPECT_EQ (e.user.boxes.size(), 2u);
    // The counts equal the requests made before closing: two boxes and three choosers, with none
    // added by the late answers.
    EXPECT_EQ (e.user.choosers.size(), 3u);
}
