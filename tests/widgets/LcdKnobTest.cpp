#include "RepaintRecorder.h"
#include "WidgetEvents.h"

#include "widgets/LcdKnob.h"

#include <gtest/gtest.h>

namespace
{
    juce::String offsetText (int v)   { return v > 64 ? "+" + juce::String (v - 64) : juce::String (v - 64); }

    /** A knob as a page builds it, counting what it reports. */
    struct Knob
    {
        LcdKnob knob { "CUTOFF", offsetText };
        std::vector<int> changes;

        Knob()
        {
            knob.setBounds (0, 0, 80, 84);
            knob.onChange = [this] (int v) { changes.push_back (v); };
        }

        /** Types over the value and ends with Return or Escape. The text
            editor delivers its keys and focus changes through the message
            queue, which these tests do not run; they call the callbacks the
            framework would call. */
        void type (const juce::String& text, bool confirm)
        {
            knob.entry.beginEdit (knob.getValueArea(), knob.entry.getText());
            knob.entry.setText (text, false);

            if (confirm)
                knob.entry.onReturnKey();
            else
                knob.entry.onEscapeKey();
        }
    };

    constexpr bool returnKey = true, escapeKey = false;
}

TEST (LcdKnob, LayoutFollowsTheHeight)
{
    struct Case { int w, h; juce::Rectangle<int> title, value, knob; };
    const Case cases[] = {
        { 90, 84, { 0, 0, 90, 16 }, { 6, 64, 78, 20 },  { 23, 16, 44, 44 } },   // 84 - 16 - 20 - 4 = 44
        { 60, 84, { 0, 0, 60, 16 }, { 2, 64, 56, 20 },  {  8, 16, 44, 44 } },   // narrower box, same knob
        { 80, 30, { 0, 0, 80, 16 }, { 2, 13, 76, 20 },  { 40, 16,  0,  0 } },   // box overhangs, no room for a knob
        { 80, 10, { 0, 0, 80, 10 }, { 2,  0, 76, 20 },  { 40, 10,  0,  0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        LcdKnob knob ("T", offsetText);
        knob.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (knob.getTitleArea(), c.title);
        EXPECT_EQ (knob.getValueArea(), c.value);
        EXPECT_EQ (knob.slider.getBounds(), c.knob);
    }
}

TEST (LcdKnob, DefaultsAsBuilt)
{
    Knob k;
    EXPECT_EQ (k.knob.slider.getMinimum(), 0.0);
    EXPECT_EQ (k.knob.slider.getMaximum(), 127.0);
    EXPECT_EQ (k.knob.slider.getInterval(), 1.0);
    EXPECT_EQ (k.knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_TRUE (k.knob.slider.isVisible());
    EXPECT_FALSE (k.knob.entry.isVisible());

    // The bubble shows the knob's own text, the value truncated.
    EXPECT_EQ (k.knob.slider.getTextFromValue (70.9), "+6");

    k.knob.setBipolar (true);
    EXPECT_TRUE ((bool) k.knob.slider.getProperties()["bipolar"]);
    k.knob.setBipolar (false);
    EXPECT_FALSE ((bool) k.knob.slider.getProperties()["bipolar"]);

    k.knob.setDimmed (true);
    EXPECT_NEAR (k.knob.slider.getAlpha(), 0.45f, 0.005f);     // kept in 8 bits
    k.knob.setDimmed (false);
    EXPECT_FLOAT_EQ (k.knob.slider.getAlpha(), 1.0f);
}

TEST (LcdKnob, OnlyTheUserChangesReport)
{
    Knob k;

    // The engine's refresh: shown, not reported.
    k.knob.setValue (70);
    EXPECT_EQ (k.knob.slider.getValue(), 70.0);
    EXPECT_TRUE (k.changes.empty());

    // A drag (or the double-click return) goes through the slider: reported.
    k.knob.slider.setValue (80, juce::sendNotificationSync);
    EXPECT_EQ (k.changes, std::vector<int> { 80 });
}

TEST (LcdKnob, TypedValueCommitsOnceOnReturn)
{
    struct Case { const char* typed; bool confirm; int value; bool reported; };
    const Case cases[] = {
        { "+12",       returnKey, 76, true  },
        { "-100",      returnKey, 16, true  },     // snaps to the range the owner set
        { "0",         returnKey, 64, true  },
        { "+6",        returnKey, 70, false },     // unchanged: nothing to report
        { "+12",       escapeKey, 70, false },     // cancelled
        { "loud",      returnKey, 70, false },     // nonsense leaves the value alone
        { "",          returnKey, 70, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        Knob k;
        k.knob.slider.setRange (16, 112, 1);
        k.knob.setValue (70);

        k.type (c.typed, c.confirm);
        EXPECT_FALSE (k.knob.entry.isVisible());
        EXPECT_EQ (k.knob.slider.getValue(), (double) c.value);
        EXPECT_EQ (k.changes, c.reported ? std::vector<int> { c.value } : std::vector<int> {});

        // Hiding takes the focus away, which commits again: nothing more.
        k.knob.entry.setText ("+40", false);
        k.knob.entry.onFocusLost();
        EXPECT_EQ (k.knob.slider.getValue(), (double) c.value);
    }
}

TEST (LcdKnob, EntryOpensOnARightClickOrADoubleClickOnTheValue)
{
    struct Case { const char* what; bool onSlider; bool doubleClick; juce::ModifierKeys mods; bool dragged; bool opens; };
    const Case cases[] = {
        { "right click on the knob",        true,  false, rightButton, false, true  },
        { "right drag on the knob",         true,  false, rightButton, true,  false },
        { "left click on the knob",         true,  false, leftButton,  false, false },
        { "double-click on the knob",       true,  true,  leftButton,  false, false },
        { "double-click on the value",      false, true,  leftButton,  false, true  },
        { "right click on the value",       false, false, rightButton, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Knob k;
        k.knob.setValue (76);

        auto& target = c.onSlider ? (juce::Component&) k.knob.slider : (juce::Component&) k.knob;
        const auto position = c.onSlider ? k.knob.slider.getLocalBounds().getCentre()
                                         : k.knob.getValueArea().getCentre();
        const auto e = mouseEventOn (target, position, c.mods, c.dragged, c.doubleClick ? 2 : 1);

        // The knob listens to its slider's events as well as its own.
        if (c.doubleClick)
            k.knob.mouseDoubleClick (e);
        else
            k.knob.mouseUp (e);

        EXPECT_EQ (k.knob.entry.isVisible(), c.opens);

        if (c.opens)
        {
            EXPECT_EQ (k.knob.entry.getBounds(), k.knob.getValueArea());
            EXPECT_EQ (k.knob.entry.getText(), "+12");
        }
    }
}

TEST (LcdKnob, DoubleClickOutsideTheValueBoxDoesNothing)
{
    Knob k;
    k.knob.mouseDoubleClick (mouseEventOn (k.knob, { 2, 4 }, leftButton, false, 2));
    EXPECT_FALSE (k.knob.entry.isVisible());
}

TEST (LcdKnob, RefreshRepaintsTheValueBoxOnlyWhenItsTextChangesAndTheWholeKnobOnlyWhenDimmingChanges)
{
    Knob k;
    k.knob.setValue (64);
    auto& repaints = RepaintRecorder::on (k.knob);

    // The page's refresh hands every knob its value 30 times a second: an
    // unchanged value draws nothing, a new one its value box only.
    k.knob.setValue (64);
    EXPECT_TRUE (repaints.none());

    // A new value: the value box, and the slider, whose pointer moved.
    k.knob.setValue (70);
    EXPECT_EQ (repaints.whole, 0);
    EXPECT_EQ (repaints.areas, (std::vector<juce::Rectangle<int>> { k.knob.slider.getBounds(), k.knob.getValueArea() }));

    repaints.clear();
    k.knob.setDimmed (false);
    EXPECT_TRUE (repaints.none());

    k.knob.setDimmed (true);
    EXPECT_EQ (repaints.whole, 1);

    repaints.clear();
    k.knob.setDimmed (true);
    EXPECT_TRUE (repaints.none());
}

TEST (LcdKnob, AValueThatShowsTheSameTextDoesNotRepaint)
{
    // Ten values share each text: the slider's pointer moves with every
    // value, the value box is drawn again only for a new text.
    LcdKnob knob ("TIME", [] (int v) { return juce::String (v / 10) + " s"; });
    knob.setBounds (0, 0, 80, 84);
    knob.setValue (40);
    auto& repaints = RepaintRecorder::on (knob);

    knob.setValue (45);
    EXPECT_EQ (repaints.areas, std::vector<juce::Rectangle<int>> { knob.slider.getBounds() });

    repaints.clear();
    knob.setValue (50);
    EXPECT_EQ (repaints.areas, (std::vector<juce::Rectangle<int>> { knob.slider.getBounds(), knob.getValueArea() }));
}
