/*
 * Checks three things about the selector: a mouse release calls onClick unless it ended a drag, a
 * new selector has empty text, is not dimmed and shows a pointing-hand cursor, and a repaint is
 * asked for only when the text or the dimming really changes. Mouse events come from the
 * hand-built mouseEventOn helper. Repaints are counted by a RepaintRecorder installed as the
 * selector's cached image. The tests need no window.
 */
#include "RepaintRecorder.h"
#include "WidgetEvents.h"

#include "widgets/LcdSelector.h"

#include <gtest/gtest.h>

TEST (LcdSelector, AClickThatWasNotADragCallsOnClick)
{
    // dragged goes into the event's dragged flag, so a release that ends a drag is expected to
    // give no click even with the left button.
    struct Case { const char* what; juce::ModifierKeys mods; bool dragged; int clicks; };
    const Case cases[] = {
        { "left click",  leftButton,  false, 1 },
        { "right click", rightButton, false, 1 },     // any button opens the menu
        { "left drag",   leftButton,  true,  0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh selector and counter for each case, so clicks from one case never count in the
        // next.
        LcdSelector selector (14.0f);
        selector.setBounds (0, 0, 200, 24);
        int clicks = 0;
        selector.onClick = [&] { ++clicks; };

        // Only the release is sent, with no press before it, so the result depends on the release
        // event alone.
        selector.mouseUp (mouseEventOn (selector, { 50, 12 }, c.mods, c.dragged));
        EXPECT_EQ (clicks, c.clicks);
    }

    // Without onClick a click does nothing at all.
    LcdSelector bare (15.0f);
    // Nothing is expected here: the call must simply return with onClick left empty.
    bare.mouseUp (mouseEventOn (bare, { 1, 1 }, leftButton, false));
}

TEST (LcdSelector, StartsEmptyAndUndimmedWithAPointingHand)
{
    LcdSelector selector (15.0f);
    EXPECT_TRUE (selector.getText().isEmpty());
    EXPECT_FALSE (selector.isDimmed());
    EXPECT_EQ (selector.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    selector.setText ("Large Hall");
    selector.setDimmed (true);
    EXPECT_EQ (selector.getText(), "Large Hall");
    EXPECT_TRUE (selector.isDimmed());
}

TEST (LcdSelector, RepaintsOnlyWhenTextOrDimmingChanges)
{
    // The pages set both 30 times a second.
    LcdSelector selector (14.0f);
    selector.setBounds (0, 0, 200, 24);
    // The recorder makes the selector visible and clears the repaint that installing it causes, so
    // the first step starts from zero.
    auto& repaints = RepaintRecorder::on (selector);

    struct Step { const char* what; std::function<void()> act; bool repaints; };
    // The steps run in order on one selector, and each one's expectation depends on the state the
    // earlier steps left. "ROOM 1" after "Room 1" repaints, so the text comparison is
    // case-sensitive.
    const Step steps[] = {
        { "new text",          [&] { selector.setText ("Room 1"); },  true  },
        { "same text",         [&] { selector.setText ("Room 1"); },  false },
        { "other case",        [&] { selector.setText ("ROOM 1"); },  true  },
        { "still undimmed",    [&] { selector.setDimmed (false); },   false },
        { "dimmed",            [&] { selector.setDimmed (true); },    true  },
        { "still dimmed",      [&] { selector.setDimmed (true); },    false },
        { "mouse enters",      [&] { selector.mouseEnter (mouseEventOn (selector, { 5, 5 }, {}, false)); }, true },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        // Counts are cleared before each step so that every expectation covers that step alone.
        repaints.clear();
        s.act();
        EXPECT_EQ (repaints.whole, s.repaints ? 1 : 0);
        // The selector always repaints itself as a whole, never a part of itself.
        EXPECT_TRUE (repaints.areas.empty());
    }
}
