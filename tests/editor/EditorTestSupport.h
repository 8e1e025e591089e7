#pragma once

#include "editor/ORV1Editor.h"
#include "editor/Panel.h"
#include "support/ProcessorHarness.h"
#include "support/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

//==============================================================================
/** Sets the process's UI language for the test's lifetime. */
class ScopedLanguage
{
public:
    explicit ScopedLanguage (int language);
    ~ScopedLanguage();

private:
    int previous;
};

/** A processor on the test bank with its editor open, as a host opens it. */
struct OpenEditor
{
    explicit OpenEditor (double scale = 1.0, int colour = 0);

    ORV1Editor& editor()                        { return *dynamic_cast<ORV1Editor*> (view.get()); }
    ORV1Editor::Panel& panel()                  { return editor().getPanel(); }

    TemporaryHome home;
    ProcessorHarness harness;
    std::unique_ptr<juce::AudioProcessorEditor> view;
};

/** Runs the messages posted so far (and those they post) on this thread. */
void dispatchPendingMessages();

/** The whole editor drawn as the host would show it. */
juce::Image snapshot (juce::Component&);

/** Whether any pixel of the area is within tolerance (in each of red, green
    and blue) of the colour: small antialiased text seldom hits its exact
    colour. */
bool anyPixel (const juce::Image&, juce::Rectangle<int> area, juce::Colour, int tolerance = 24);

/** Writes an image as <name>.png into the snapshot folder of the build;
    false when the file could not be written. */
bool writeSnapshot (const juce::Image&, const juce::String& name);

/** Runs the body once for each look the snapshots are written in: the
    display colours amber and blue, each in English and in French, with the
    language set and an editor open in that colour. name is the snapshot's
    suffix, "<colour key>-<en|fr>". */
void forEachSnapshotLook (const std::function<void (OpenEditor&, int colour, const juce::String& name)>& body);

/** A page of the panel as a user reaches it: the parts page, the effects
    page, and the part-edit page of a melodic part and of the drum part. */
struct EditorPage
{
    const char* name;
    int page;
    int part;

    /** Shows this page on the panel, as the page button or a row's edit
        button would. */
    void showOn (ORV1Editor::Panel&) const;
};

extern const std::array<EditorPage, 4> everyEditorPage;
