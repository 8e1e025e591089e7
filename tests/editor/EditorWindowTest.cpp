#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    float panelScale (ORV1Editor& editor)
    {
        return editor.getPanel().getTransform().mat00;
    }
}

TEST (EditorWindow, OpensAtTheProcessorsScaleClampedToTheRange)
{
    struct Case { double stored; int width, height; double scaleAfter; };
    const Case cases[] = {
        { 1.0,  760,  560, 1.0  },
        { 1.5, 1140,  840, 1.5  },     // applying the resize limits stores 0.75 on the way
        { 0.5,  570,  420, 0.75 },
        { 3.0, 1520, 1120, 2.0  },
        { 0.75, 570,  420, 0.75 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        OpenEditor open (c.stored);

        EXPECT_EQ (open.editor().getWidth(), c.width);
        EXPECT_EQ (open.editor().getHeight(), c.height);
        EXPECT_DOUBLE_EQ (open.harness.processor.uiScale.load(), c.scaleAfter);
        EXPECT_FLOAT_EQ (panelScale (open.editor()), (float) c.scaleAfter);
        EXPECT_EQ (open.panel().getBounds(), juce::Rectangle<int> (0, 0, 760, 560)) << "the panel is scaled, never resized";
    }
}

TEST (EditorWindow, HostResizeScalesThePanelByTheWidthAlone)
{
    OpenEditor open;
    auto& editor = open.editor();

    editor.setSize (988, 728);
    EXPECT_FLOAT_EQ (panelScale (editor), 1.3f);
    EXPECT_DOUBLE_EQ (open.harness.processor.uiScale.load(), 1.3);

    // A host that ignores the aspect ratio: the panel still scales by the
    // width, and the band below it shows the editor's background.
    editor.setSize (988, 800);
    EXPECT_FLOAT_EQ (panelScale (editor), 1.3f);
    const auto image = snapshot (editor);
    writeSnapshot (image, "resize-988x800");
    EXPECT_EQ (image.getPixelAt (500, 770).getARGB(), 0xff17181au);
    EXPECT_EQ (image.getPixelAt (500, 716).getARGB(), 0xff17181au);   // inside the panel's frame
    EXPECT_EQ (editor.getConstrainer()->getFixedAspectRatio(), 760.0 / 560.0);
    EXPECT_EQ (editor.getConstrainer()->getMinimumWidth(), 570);
    EXPECT_EQ (editor.getConstrainer()->getMaximumHeight(), 1120);
}

TEST (EditorWindow, RestoredStateSetsAnOpenEditorsScaleAndColour)
{
    // A state saved by an instance at 1.5 and blue.
    juce::MemoryBlock saved;
    {
        ProcessorHarness source (false);
        source.processor.uiScale.store (1.5);
        source.processor.displayColour.store (2);
        source.processor.getStateInformation (saved);
    }

    OpenEditor open (1.0, 0);
    open.harness.processor.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (open.editor().getWidth(), 1140);
    EXPECT_EQ (open.editor().getLook().getDisplayColour(), 2);
    EXPECT_DOUBLE_EQ (open.harness.processor.uiScale.load(), 1.5);

    // Restored with no editor open: the next editor takes both from the processor.
    open.view.reset();
    open.harness.processor.uiScale.store (1.0);
    open.harness.processor.displayColour.store (0);
    open.harness.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    open.view.reset (open.harness.processor.createEditorIfNeeded());

    EXPECT_EQ (open.editor().getWidth(), 1140);
    EXPECT_EQ (open.editor().getLook().getDisplayColour(), 2);
}
