/*
 * Shared helpers for the editor tests: a scoped switch of the UI language, an editor opened on its
 * own processor at a chosen scale and display colour, a bounded message pump, whole-editor
 * snapshots with pixel probing and PNG output, and the table of pages to visit. OpenEditor stores
 * scale and colour on the processor before the editor is created, so the editor opens with them.
 * forEachSnapshotLook opens a fresh editor for each of its four looks (two colours by two
 * languages) with that look's language in force.
 */
#include "EditorTestSupport.h"

#include "lang/Lang.h"
#include "look/DisplayColours.h"

#include <gtest/gtest.h>

namespace juce
{
    // The framework's own step of its message loop: delivers one pending
    // message, or returns false when none is waiting.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

ScopedLanguage::ScopedLanguage (int language)
    : previous (Lang::currentLanguage())
{
    // The language stays set until the destructor puts the previous one back, so a test's choice
    // never leaks into the next test.
    Lang::currentLanguage() = language;
}

ScopedLanguage::~ScopedLanguage()
{
    Lang::currentLanguage() = previous;
}

OpenEditor::OpenEditor (double scale, int colour)
{
    // Dialogs remember the folders chosen for the whole process: each test
    // starts from none, whatever ran before it.
    ORV1Editor::Panel::forgetChosenFolders();
    harness.processor.uiScale.store (scale);
    harness.processor.displayColour.store (colour);
    // The view takes ownership of the editor the processor creates and deletes it when reset or
    // destroyed; the tests cast it back to ORV1Editor.
    view.reset (harness.processor.createEditorIfNeeded());
}

void dispatchPendingMessages()
{
    // Stops when the queue is empty or after 1000 messages, so a message that keeps posting new
    // ones cannot hang the test.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {}
}

juce::Image snapshot (juce::Component& c)
{
    // The image has the component's own size; an editor at scale 2 gives a 1520 by 1120 image.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

bool anyPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // Alpha is ignored and each channel is compared on its own: with tolerance 24, a pixel (100,
    // 110, 120) matches (120, 100, 130); with tolerance 0 only an exact RGB match counts.
    const auto near = [tolerance] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    };

    // Stops at the first match; an empty area finds nothing and returns false.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour))
                return true;

    return false;
}

bool writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (ORVANTA_SNAPSHOT_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // A JUCE FileOutputStream writes at the end of an existing file, so the previous run's image
    // is deleted first rather than appended to.
    file.deleteFile();

    juce::FileOutputStream out (file);
    // False when the stream could not open or the PNG could not be written.
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

void forEachSnapshotLook (const std::function<void (OpenEditor&, int colour, const juce::String& name)>& body)
{
    for (const int colour : { 0, 2 })
    {
        for (const auto& [language, code] : { std::pair { 0, "en" }, std::pair { 1, "fr" } })
        {
            const auto name = juce::String (displayColours[(size_t) colour].key) + "-" + code;
            SCOPED_TRACE (name);
            ScopedLanguage scoped (language);
            OpenEditor open (1.0, colour);
            body (open, colour, name);
        }
    }
}

// The part field is used only on the part-edit page: part 0 is the melodic case and part 9 the
// drum part.
const std::array<EditorPage, 4> everyEditorPage {{
    { "parts",           ORV1Editor::Panel::partsPageIndex,    0 },
    { "effects",         ORV1Editor::Panel::effectsPageIndex,  0 },
    { "part edit",       ORV1Editor::Panel::partEditPageIndex, 0 },
    { "part edit (kit)", ORV1Editor::Panel::partEditPageIndex, 9 },
}};

void EditorPage::showOn (ORV1Editor::Panel& panel) const
{
    // The part-edit page is reached through editPart so it opens on the given part; every other
    // page is shown by its index.
    if (page == ORV1Editor::Panel::partEditPageIndex)
        panel.editPart (part);
    else
        panel.showPage (page);
}
