// The panel's dialogs around a TTS-1 import: the project dialog, the choice
// among several instances, the question and the report.

#include "Panel.h"

#include "import/Tts1Converter.h"
#include "import/Tts1Scanner.h"
#include "plugin/ORV1Processor.h"

namespace
{
    using SafePanel = juce::Component::SafePointer<ORV1Editor::Panel>;

    // Untranslated key: each use passes it through Lang::translate, so it follows the current UI
    // language.
    const char* const importTitle = "Import TTS-1 settings";

    // The fixed English openings of the import's warnings; the rest of each
    // warning (numbers, TTS-1 terms) stays as it is.
    const std::initializer_list<const char*> warningPhrases {
        "Part ", "Unknown reverb type ", "Unknown chorus type ", "Polyphony limit " };
}

//==============================================================================
void ORV1Editor::Panel::chooseProject()
{
    // No initial folder is given, so the chooser starts from its own default; only .cwp files are
    // offered.
    dialogs->launchChooser (chooser, Lang::translate ("Import TTS-1 settings from a Sonar project"), juce::File(), "*.cwp",
                            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                            [safe = SafePanel (this)] (const juce::File& file)
    {
        // An empty or vanished file is ignored.
        if (safe != nullptr && file.existsAsFile())
            safe->readProject (file);
    });
}

void ORV1Editor::Panel::readProject (const juce::File& project)
{
    juce::MemoryBlock bytes;
    const auto size = project.getSize();
    bool read = false;

    // The read counts only when the whole file arrives. Both the bytes read and the block size
    // must equal the size taken before opening, so a file that changed size meanwhile is refused.
    if (project.existsAsFile())
        if (juce::FileInputStream in (project); in.openedOk())
            read = in.readIntoMemoryBlock (bytes) == (size_t) size && bytes.getSize() == (size_t) size;

    if (! read)
    {
        showMessage (Lang::translate (importTitle), Lang::translate ("This file could not be read."));
        return;
    }

    // Kept on the panel so that the later menu answer indexes the same list.
    tts1Instances = findTts1Instances (bytes);

    if (tts1Instances.empty())
    {
        showMessage (Lang::translate (importTitle), Lang::translate ("No TTS-1 was found in this project."));
        return;
    }

    // A single instance skips the choice and goes straight to the question.
    if (tts1Instances.size() == 1)
    {
        confirmImport (0);
        return;
    }

    // Names and summaries come from the file: shown as they are.
    juce::PopupMenu menu;
    menu.addSectionHeader (Lang::translate ("This project has several TTS-1"));

    for (size_t j = 0; j < tts1Instances.size(); ++j)
    {
        const auto& instance = tts1Instances[j];
        // Menu ids start at 1 because JUCE's popup menu returns 0 when it is dismissed; id j + 1
        // maps back to instance j.
        menu.addItem ((int) j + 1, juce::String ((int) j + 1) + ". " + instance.name
                                       + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 "))
                                       + instance.summary + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")));
    }

    dialogs->showMenu (menu, importButton, [safe = SafePanel (this)] (int result)
    {
        // The id is checked against the list as it stands when the answer arrives, since a later
        // read may have replaced the list.
        if (safe != nullptr && result > 0 && (size_t) result <= safe->tts1Instances.size())
            safe->confirmImport ((size_t) result - 1);
    });
}

void ORV1Editor::Panel::confirmImport (size_t index)
{
    if (index >= tts1Instances.size())
        return;

    const auto& instance = tts1Instances[index];
    // Converted before asking, so a project whose data cannot be converted never reaches the
    // question.
    auto converted = convertTts1 (instance.data);

    if (! converted.has_value())
    {
        showMessage (Lang::translate (importTitle), Lang::translate ("The settings of this TTS-1 could not be read."));
        return;
    }

    const auto question = Lang::translate ("The settings of \"%1\" will replace those of the 16 parts and the effects.")
                              .replace ("%1", instance.name);

    // The answer applies this copy, whatever happens to the list meanwhile.
    dialogs->showBox (juce::MessageBoxOptions()
                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                          .withTitle (Lang::translate (importTitle))
                          .withMessage (question)
                          .withButton (Lang::translate ("Import"))
                          .withButton (Lang::translate ("Cancel"))
                          .withAssociatedComponent (this),
                      [safe = SafePanel (this), settings = std::move (*converted)] (int result)
    {
        // Result 1 is the Import button. Any other answer, or a closed panel, drops the converted
        // settings.
        if (safe == nullptr || result != 1)
            return;

        // Parts, effects, system settings and outputs are replaced in one call.
        safe->processor.applySettings (settings.parts, settings.effects, settings.system, settings.outputs);

        if (settings.warnings.isEmpty())
        {
            safe->showMessage (Lang::translate (importTitle), Lang::translate ("All settings were imported."));
            return;
        }

        juce::StringArray lines;

        // In each warning only the fixed English opening is translated and the rest is kept; the
        // warnings are then listed one per dashed line.
        for (const auto& warning : settings.warnings)
            lines.add (Lang::translatePhrases (warning, warningPhrases));

        safe->showMessage (Lang::translate (importTitle),
                           Lang::translate ("Settings imported. Not available in Orvanta:") + "\n\n- " + lines.joinIntoString ("\n- "));
    });
}
