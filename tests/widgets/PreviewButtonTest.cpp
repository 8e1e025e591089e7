/*
 * Checks how a PreviewButton turns button states into MIDI. Entering the down state sends a
 * note-on with velocity 100, and leaving it, or destroying the button, sends a note-off with
 * velocity 0. Channel and note are asked for through callbacks at the press. The channel is
 * clamped to 1 to 16 and the note is kept to seven bits. The Preview fixture wires the three
 * callbacks to its own fields, so a test changes what the owner answers by assigning channel or
 * note. With any callback missing, nothing is sent or held.
 */
#include "widgets/PreviewButton.h"

#include <gtest/gtest.h>

namespace
{
    /** A preview button wired as a page wires it, recording what it sends. */
    struct Preview
    {
        // The button's label does not matter to these tests.
        PreviewButton button { "" };
        std::vector<std::vector<juce::uint8>> sent;
        int channel = 1, note = 60;

        Preview()
        {
            button.sendMessage = [this] (const juce::MidiMessage& m)
            {
                // Copies the message's raw bytes, so the sent list can be compared by value after
                // the message is gone.
                sent.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
            };
            // The callbacks read the fields each time they are called, so changing channel or note
            // after a press shows which values the button kept.
            button.getChannel = [this] { return channel; };
            button.getNote = [this] { return note; };
        }

        // Drives the button through setState directly, with no mouse, as a page's button would
        // change state.
        void press()      { button.setState (juce::Button::buttonDown); }
        void release()    { button.setState (juce::Button::buttonNormal); }
    };

    using Bytes = std::vector<juce::uint8>;
}

TEST (PreviewButton, PlaysWhileHeldOnTheClampedChannel)
{
    // on and off are the expected status bytes, 0x90 and 0x80 plus the channel minus one. For
    // channel 10 that gives 0x99 and 0x89. For 200 the note byte is 200 & 0x7F, which is 72.
    struct Case { int channel, note; juce::uint8 on, off, data1; };
    const Case cases[] = {
        {  1,  60, 0x90, 0x80,  60 },
        { 10,  38, 0x99, 0x89,  38 },
        {  0,  60, 0x90, 0x80,  60 },     // below 1: channel 1
        { 17,  60, 0x9F, 0x8F,  60 },     // above 16: channel 16
        {  5, 200, 0x94, 0x84, 200 & 0x7F },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channel) + "/" + juce::String (c.note));
        Preview p;
        p.channel = c.channel;
        p.note = c.note;

        p.press();
        p.release();
        // A note-on with velocity 100 and then a note-off with velocity 0, both on the same
        // channel and note.
        EXPECT_EQ (p.sent, (std::vector<Bytes> { { c.on, c.data1, 100 }, { c.off, c.data1, 0 } }));
        // -1 means no note is held once the button is released.
        EXPECT_EQ (p.button.getHeldNote(), -1);
    }
}

TEST (PreviewButton, NoteOffGoesWhereItsNoteOnWent)
{
    Preview p;
    p.channel = 3;
    p.note = 40;
    // Channel 3 and note 40, so the note-on is 0x92, 40.
    p.press();

    // The owner moves to another part and note while the button is held;
    // another "down" (the mouse dragged back on) starts nothing new.
    p.channel = 7;
    p.note = 70;
    // The button is already down, so this press sends nothing and the new channel and note are not
    // read yet.
    p.press();
    p.release();
    EXPECT_EQ (p.sent, (std::vector<Bytes> { { 0x92, 40, 100 }, { 0x82, 40, 0 } }));

    // Dragged off while pressed (over state) ends the note; back on starts anew.
    p.sent.clear();
    p.press();
    // Going from down to over ends the held note on channel 7, so the note-off is 0x86. The next
    // press starts a new note-on.
    p.button.setState (juce::Button::buttonOver);
    p.press();
    p.release();
    EXPECT_EQ (p.sent, (std::vector<Bytes> { { 0x96, 70, 100 }, { 0x86, 70, 0 },
                                             { 0x96, 70, 100 }, { 0x86, 70, 0 } }));
}

TEST (PreviewButton, DestroyingAHeldButtonEndsItsNote)
{
    std::vector<Bytes> sent;

    {
        PreviewButton button ("Preview");
        // Keeps exactly three bytes, which is enough for a note-on or note-off.
        button.sendMessage = [&] (const juce::MidiMessage& m) { sent.emplace_back (m.getRawData(), m.getRawData() + 3); };
        button.getChannel = [] { return 2; };
        button.getNote = [] { return 60; };
        // Leaves the button held when it goes out of scope at the closing brace, so the note-off
        // on channel 2 (0x81) must come from destruction.
        button.setState (juce::Button::buttonDown);
    }

    EXPECT_EQ (sent, (std::vector<Bytes> { { 0x91, 60, 100 }, { 0x81, 60, 0 } }));
}

TEST (PreviewButton, UnwiredButtonSendsAndHoldsNothing)
{
    // Each entry clears a different one of the three callbacks; the loop tries each of them on a
    // fully wired button.
    const std::function<void (PreviewButton&)> unwire[] = {
        [] (PreviewButton& b) { b.getChannel = nullptr; },
        [] (PreviewButton& b) { b.getNote = nullptr; },
        [] (PreviewButton& b) { b.sendMessage = nullptr; },
    };

    for (const auto& u : unwire)
    {
        Preview p;
        u (p.button);
        p.press();
        // With any one callback missing, the press holds no note, so the release has nothing to
        // end.
        EXPECT_EQ (p.button.getHeldNote(), -1);
        p.release();
        EXPECT_TRUE (p.sent.empty());
    }
}

TEST (PreviewButton, ANoteOutsideMidiStillEnds)
{
    // Whatever note the owner answers, the note-off matches the note-on.
    Preview p;
    // A note below MIDI's range. The expected bytes show the same seven-bit masking as the 200
    // case: -1 & 0x7F is 127.
    p.note = -1;
    p.press();
    p.release();
    EXPECT_EQ (p.sent, (std::vector<Bytes> { { 0x90, 127, 100 }, { 0x80, 127, 0 } }));
}
