#include "support/FluidProbe.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

// The editor's queue while no block drains it (audio stopped, the editor in
// use): edits fill it, and whatever ends a note must still get in.
namespace
{
    juce::MidiMessage level (int value)     { return juce::MidiMessage::controllerEvent (1, 7, value); }

    /** Queues level changes until the queue refuses one; returns how many went in. */
    int fill (ORV1Processor& processor)
    {
        int added = 0;

        for (int before = -1; before != processor.getNumQueuedMessages(); ++added)
        {
            before = processor.getNumQueuedMessages();
            processor.queueMidi (level (1 + added % 100));
        }

        return added - 1;
    }

    juce::MidiBuffer panicGroup()
    {
        juce::MidiBuffer messages;

        for (int channel = 1; channel <= 16; ++channel)
        {
            messages.addEvent (juce::MidiMessage::controllerEvent (channel, 123, 0), 0);
            messages.addEvent (juce::MidiMessage::controllerEvent (channel, 120, 0), 0);
        }

        return messages;
    }

    int voicesOf (ProcessorHarness& h)
    {
        const FluidProbe probe;
        int voices = 0;

        for (int channel = 0; channel < 16; ++channel)
            voices += (int) probe.voices (h.engine().synth, channel).size();

        return voices;
    }
}

TEST (EditorQueueRoom, EveryQueuedNoteGetsItsNoteOffThroughAFullQueue)
{
    // Preview notes of every part went in before the queue filled up; their
    // note-offs (note-off and note-on at velocity 0 alike) come after.
    ProcessorHarness h;

    for (int part = 1; part <= 16; ++part)
        for (int key = 60; key < 68; ++key)
            h.processor.queueMidi (juce::MidiMessage::noteOn (part, key, (juce::uint8) 100));

    fill (h.processor);
    const auto full = h.processor.getNumQueuedMessages();

    h.processor.queueMidi (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 100));
    EXPECT_EQ (h.processor.getNumQueuedMessages(), full) << "a new note finds the queue full";

    for (int part = 1; part <= 16; ++part)
        for (int key = 60; key < 68; ++key)
            h.processor.queueMidi (part % 2 == 0 ? juce::MidiMessage::noteOff (part, key)
                                                 : juce::MidiMessage::noteOn (part, key, (juce::uint8) 0));

    EXPECT_EQ (h.processor.getNumQueuedMessages(), full + 128);

    h.processor.queueMidi (juce::MidiMessage::noteOff (3, 61));
    EXPECT_EQ (h.processor.getNumQueuedMessages(), full + 128) << "a key already ended keeps no room";

    h.drain();
    h.process (19200);
    EXPECT_EQ (voicesOf (h), 0);
}

TEST (EditorQueueRoom, APanicGetsIntoAFullQueueWhole)
{
    struct Case { const char* name; bool notesFirst; bool secondPanic; };
    const Case cases[] = {
        { "a full queue",                                 false, false },
        { "a full queue whose notes hold their room",     true,  false },
        { "a second panic right behind the first",        true,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness h;

        juce::MidiBuffer notes;
        for (int part = 1; part <= 16; ++part)
            notes.addEvent (juce::MidiMessage::noteOn (part, 60, (juce::uint8) 100), 0);

        if (c.notesFirst)
            for (const auto event : notes)
                h.processor.queueMidi (event.getMessage());
        else
            h.process (512, notes);

        if (! c.notesFirst)
            ASSERT_EQ (voicesOf (h), 16);

        fill (h.processor);
        const auto full = h.processor.getNumQueuedMessages();

        h.processor.queueMidiGroup (panicGroup());
        EXPECT_EQ (h.processor.getNumQueuedMessages(), full + 32);

        if (c.secondPanic)
        {
            // The queue has no room left, and needs none: nothing was
            // queued behind the first panic.
            h.processor.queueMidiGroup (panicGroup());
            h.processor.queueMidi (level (5));
        }

        h.drain();
        h.process();
        EXPECT_EQ (voicesOf (h), 0);

        // Drained, the queue takes notes and edits again, and keeps its room.
        h.processor.queueMidi (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100));
        EXPECT_EQ (fill (h.processor), ORV1Processor::editRoom - 2);
    }
}
