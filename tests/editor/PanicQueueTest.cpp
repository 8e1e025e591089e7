#include "EditorTestSupport.h"

#include "support/FluidProbe.h"
#include "support/MidiSequence.h"

#include <gtest/gtest.h>

TEST (PanicQueue, ThePanelsPanicReachesEveryPartThroughAFullQueue)
{
    // Audio stopped while the editor was used: its edits filled the queue.
    // The panic still goes in whole, and reaches all 16 parts.
    ProcessorHarness h;
    PanelActions actions (h.processor);

    MidiSequence notes;
    for (int part = 1; part <= 16; ++part)
        notes.noteOn (part, 60, 100);

    h.process (512, notes);

    for (int before = -1; before != h.processor.getNumQueuedMessages();)
    {
        before = h.processor.getNumQueuedMessages();
        actions.send (juce::MidiMessage::controllerEvent (1, 7, 100));
    }

    const auto full = h.processor.getNumQueuedMessages();
    actions.panic();
    EXPECT_EQ (h.processor.getNumQueuedMessages(), full + 32);

    h.drain();
    h.process();

    FluidProbe probe;
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_TRUE (probe.voices (h.engine().synth, channel).empty()) << "channel " << channel + 1;
}
