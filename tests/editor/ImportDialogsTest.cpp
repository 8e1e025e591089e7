/*
 * Tests for importing TTS-1 settings from a Sonar .cwp project through the panel's dialogs.
 * ImportEditor writes a project built by Tts1ProjectWriter into a temporary folder and sends the
 * panel's dialogs to a DialogRecorder. Its state() runs one block before reading the processor's
 * state, so that queued import messages are applied. The tests answer the chooser, the instance
 * menu and the question box in turn. They compare the imported state with convertTts1 run on the
 * same block, and read the final report box.
 */
#include "DialogRecorder.h"
#include "EditorTestSupport.h"

#include "import/Tts1Converter.h"
#include "support/TemporaryFolder.h"
#include "support/Tts1ProjectWriter.h"

#include <gtest/gtest.h>

namespace
{
    // The question and the report share this title.
    const juce::String title ("Import TTS-1 settings");

    struct ImportEditor  : OpenEditor
    {
        ImportEditor()  { panel().dialogs = user.presenter(); }
        ~ImportEditor() { folder.deleteRecursively(); }

        // Always writes Song.cwp, so each call overwrites the last; a test that needs two files
        // has to move the first one aside.
        juce::File writeProject (const Tts1ProjectWriter& project)
        {
            const auto file = folder.getChildFile ("Song.cwp");
            const auto bytes = project.toMemoryBlock();
            file.replaceWithData (bytes.getData(), bytes.getSize());
            return file;
        }

        // One block is processed first, so that edits queued by an import are in the returned
        // state.
        SynthState state()      { harness.process(); return harness.processor.getSynthState(); }

        DialogRecorder user;
        juce::File folder = createTemporaryFolder ("orvanta-import");
    };

    // A plain piano block and one with a Character value on part 1 and a
    // polyphony of 32: two warnings.
    Tts1BlockWriter pianoBlock()
    {
        Tts1BlockWriter block;
        // The part name is padded with spaces to twelve characters, and an instance's summary
        // starts with it.
        block.setPartText (0, 319, "Piano 1     ");
        return block;
    }

    Tts1BlockWriter stringsBlock()
    {
        Tts1BlockWriter block;
        block.setPart (0, 3, 48);           // program 49, Strings
        block.setPart (0, 11, 5);           // Character +5
        block.set (49, 32);                 // polyphony limit
        block.setPartText (0, 319, "Strings     ");
        return block;
    }
}

TEST (ImportDialogs, SeveralInstancesOfferAChoiceAndTheChosenOneIsImportedWithItsWarnings)
{
    ImportEditor e;
    auto& panel = e.panel();

    Tts1ProjectWriter project;
    // Padding before and between the records means each instance is found away from the start of
    // the file. Two records give two instances, so a menu is offered.
    project.padding (100).record ("Piano Track", pianoBlock()).padding (37).record ("Strings Track", stringsBlock());
    const auto file = e.writeProject (project);

    panel.chooseProject();
    ASSERT_EQ (e.user.choosers.size(), 1u);
    EXPECT_EQ (e.user.choosers.back().title, "Import TTS-1 settings from a Sonar project");
    EXPECT_EQ (e.user.choosers.back().patterns, "*.cwp");
    EXPECT_EQ (e.user.choosers.back().flags, 5);
    EXPECT_EQ (e.user.choosers.back().initial, juce::File());
    // Answering the chooser makes the panel read the file, which opens the instance menu.
    e.user.choosers.back().answer (file);

    ASSERT_EQ (e.user.menus.size(), 1u);
    const auto& menu = e.user.menus.back();
    EXPECT_EQ (menu.target, &panel.importButton);
    const auto texts = menu.texts();
    // The menu holds a heading line and then one item per instance, numbered from 1: track name,
    // em dash, summary, ellipsis.
    ASSERT_EQ (texts.size(), 3);
    EXPECT_EQ (texts[0], "This project has several TTS-1");
    const auto emDash = juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 "));
    const auto ellipsis = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    EXPECT_EQ (texts[1], "1. Piano Track" + emDash + panel.tts1Instances[0].summary + ellipsis);
    EXPECT_EQ (texts[2], "2. Strings Track" + emDash + panel.tts1Instances[1].summary + ellipsis);
    EXPECT_TRUE (panel.tts1Instances[1].summary.startsWith ("Strings"));

    // The question names the chosen instance; "Cancel" changes nothing.
    menu.answer (2);
    ASSERT_EQ (e.user.boxes.size(), 1u);
    {
        const auto& question = e.user.boxes.back();
        EXPECT_EQ (question.title(), title);
        EXPECT_EQ (question.text(), "The settings of \"Strings Track\" will replace those of the 16 parts and the effects.");
        EXPECT_EQ (question.options.getIconType(), juce::MessageBoxIconType::QuestionIcon);
        ASSERT_EQ (question.options.getNumButtons(), 2);
        EXPECT_EQ (question.options.getButtonText (0), "Import");
        EXPECT_EQ (question.options.getButtonText (1), "Cancel");
    }

    // answer takes a result code, not a button index: 0 acts as Cancel here and 1 as Import, as
    // the state checks show.
    e.user.boxes.back().answer (0);
    EXPECT_EQ (e.state().parts[0].program, 0);
    // Cancelling opens no report box.
    EXPECT_EQ (e.user.boxes.size(), 1u);

    // Answering the same recorded menu again opens a second question, which is then accepted.
    e.user.menus.back().answer (2);
    e.user.boxes.back().answer (1);

    // The expected parts and outputs come from converting the same block directly.
    const auto imported = convertTts1 (stringsBlock().toMemoryBlock());
    ASSERT_TRUE (imported.has_value());
    const auto after = e.state();
    EXPECT_EQ (after.parts[0].program, 48);
    EXPECT_EQ (after.parts, imported->parts);
    EXPECT_EQ (after.output, imported->outputs);

    // Three boxes: the cancelled question, the accepted one and the report, which lists each
    // setting Orvanta lacks on its own line.
    ASSERT_EQ (e.user.boxes.size(), 3u);
    EXPECT_EQ (e.user.boxes.back().title(), title);
    EXPECT_EQ (e.user.boxes.back().text(),
               "Settings imported. Not available in Orvanta:\n\n- Part 1: Character +5\n- Polyphony limit 32");
}

// With language 1 (French), only the fixed phrases of the report change, while setting names such
// as Character stay as they are.
TEST (ImportDialogs, ReportTranslatesTheLeadingPhrasesOnly)
{
    ScopedLanguage french (1);
    ImportEditor e;

    Tts1ProjectWriter project;
    project.record ("Strings Track", stringsBlock());
    // readProject is called directly, so no chooser is recorded.
    e.panel().readProject (e.writeProject (project));

    // One instance: straight to the question, no menu.
    EXPECT_TRUE (e.user.menus.empty());
    ASSERT_EQ (e.user.boxes.size(), 1u);
    e.user.boxes.back().answer (1);

    ASSERT_EQ (e.user.boxes.size(), 2u);
    EXPECT_EQ (e.user.boxes.back().text(),
               juce::String (juce::CharPointer_UTF8 ("Réglages importés. Non disponible dans Orvanta :\n\n"
                                                     "- Partie 1: Character +5\n- Limite de polyphonie 32")));
}

TEST (ImportDialogs, ProjectsThatGiveNothingToImportAreReported)
{
    ImportEditor e;
    auto& panel = e.panel();

    Tts1ProjectWriter clean;
    clean.record ("Piano Track", pianoBlock());

    Tts1ProjectWriter none;
    // A project with padding and no record holds no TTS-1 instance.
    none.padding (4096);

    struct Case { const char* name; juce::File file; const char* text; };
    // The "none" case leaves its file empty; the loop replaces that with noneFile. "Gone.cwp" is
    // never written.
    const Case cases[] {
        { "clean",   e.writeProject (clean).getSiblingFile ("Clean.cwp"), "All settings were imported." },
        { "none",    {},                                                   "No TTS-1 was found in this project." },
        { "missing", e.folder.getChildFile ("Gone.cwp"),                   "This file could not be read." },
    };

    // Each case gets its own file.
    e.writeProject (clean).moveFileTo (cases[0].file);
    // After the move, Clean.cwp holds the clean project and Song.cwp holds the empty one.
    const auto noneFile = e.writeProject (none);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        e.user.boxes.clear();
        panel.readProject (c.file == juce::File() ? noneFile : c.file);

        // Only the import question has two buttons; answering 1 imports, so that the report
        // follows. The other cases go straight to their report.
        if (! e.user.boxes.empty() && e.user.boxes.back().options.getNumButtons() == 2)
            e.user.boxes.back().answer (1);

        // The last box must be the report, whose text ends the case.
        ASSERT_FALSE (e.user.boxes.empty());
        EXPECT_EQ (e.user.boxes.back().title(), title);
        EXPECT_EQ (e.user.boxes.back().text(), juce::String (c.text));
    }
}
