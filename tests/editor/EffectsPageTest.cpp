/*
 * Tests the effects page against a running processor. The page gets and sets the effect and system
 * settings through the bridge, and the fixture's setters count each write, so a test checks what
 * the page shows, what reached the engine, and whether the page wrote at all. Reverb and chorus
 * types are numbered three ways: the menu item id, the engine's type (here always the id minus
 * one) and the host parameter's choice index. typeInto drives a knob's text entry as a user does,
 * and the cases run in order on one page, so later values replace earlier ones.
 */
#include "editor/EditorBridge.h"
#include "editor/EffectsPage.h"
#include "plugin/ValueTexts.h"
#include "widgets/WidgetEvents.h"

#include <gtest/gtest.h>

#include <optional>

//==============================================================================
/** The tests' view of the page's controls. */
struct EffectsPageInspector
{
    explicit EffectsPageInspector (EffectsPage& p) : page (p) {}

    EffectsPage& page;

    juce::TextButton& reverbOn()        { return page.reverbOnButton; }
    juce::TextButton& chorusOn()        { return page.chorusOnButton; }
    // Dereferenced, so these tests need the page to have created its selectors and knobs.
    LcdSelector& reverbType()           { return *page.reverbTypeSelector; }
    LcdSelector& chorusType()           { return *page.chorusTypeSelector; }
    LcdKnob& time()                     { return *page.timeKnob; }
    LcdKnob& rate()                     { return *page.rateKnob; }
    LcdKnob& depth()                    { return *page.depthKnob; }
    LcdKnob& feedback()                 { return *page.feedbackKnob; }
    LcdKnob& send()                     { return *page.sendKnob; }
    LcdKnob& volume()                   { return *page.volumeKnob; }
    LcdKnob& tune()                     { return *page.tuneKnob; }
    LcdKnob& keyShift()                 { return *page.keyShiftKnob; }

    // The argument is a menu item id: id 9 stores engine reverb type 8, and id 0 stands for a
    // dismissed menu, which writes nothing.
    void chooseReverb (int id)          { page.chooseReverbType (id); }
    void chooseChorus (int id)          { page.chooseChorusType (id); }

    /** The items of a type menu as (id, ticked). */
    static std::vector<std::pair<int, bool>> items (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, bool>> result;

        // Only the menu's own items are listed, each with its tick.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            result.push_back ({ it.getItem().itemID, it.getItem().isTicked });

        return result;
    }

    // The menu is built afresh on each call, so its ticks follow the current settings.
    std::vector<std::pair<int, bool>> reverbMenu() const    { const auto m = page.makeReverbMenu(); return items (m); }
    std::vector<std::pair<int, bool>> chorusMenu() const    { const auto m = page.makeChorusMenu(); return items (m); }
};

namespace
{
    int shown (const LcdKnob& knob)          { return (int) knob.slider.getValue(); }
    int doubleClickValue (const LcdKnob& k)  { return (int) k.slider.getDoubleClickReturnValue(); }

    /** Types a text into the knob's value box, as the user does: double-click
        the box, type, Return. */
    int typeInto (LcdKnob& knob, const juce::String& text)
    {
        // A left double-click at the centre of the value box opens the text entry; if it stays
        // hidden, the text below goes nowhere.
        knob.mouseDoubleClick (mouseEventOn (knob, knob.getValueArea().getCentre(), leftButton, false, 2));
        EXPECT_TRUE (knob.entry.isVisible());
        knob.entry.setText (text, false);
        // The value is read back from the slider, so the result is after parsing and clamping:
        // "200" on volume gives 127.
        knob.entry.onReturnKey();
        return shown (knob);
    }
}

//==============================================================================
class EffectsPageTest  : public testing::Test
{
protected:
    EffectsPageTest()
    {
        // Gives the controls their bounds before any test aims a mouse event at a value box.
        page.setSize (732, 440);
    }

    EditorBridge bridge;
    // Counts only the writes the page makes; the tests' own bridge.setEffects calls bypass these
    // counters.
    int effectWrites = 0, systemWrites = 0;

    EffectsPage page { [this] { return bridge.getEffects(); },
                       [this] (const EffectSettings& e) { ++effectWrites; bridge.setEffects (e); },
                       [this] { return bridge.getSystem(); },
                       [this] (const SystemSettings& s) { ++systemWrites; bridge.setSystem (s); } };

    // Declared after page, so it binds to a page that is already constructed.
    EffectsPageInspector view { page };
};

//==============================================================================
TEST_F (EffectsPageTest, ChoosingPlateLoadsItsTimeAndTheHostParameterFollowsWithinOneTick)
{
    // The engine's default reverb shows as Large Hall, ticked as menu id 5, with the host's time
    // at 64.
    EXPECT_EQ (view.reverbType().getText(), "Large Hall");
    EXPECT_EQ (view.reverbMenu(), (std::vector<std::pair<int, bool>> { { 1, false }, { 2, false }, { 3, false },
                                                                       { 4, false }, { 5, true }, { 9, false } }));
    EXPECT_EQ (bridge.hostValue ("reverbTime"), 64);

    view.chooseReverb (9);

    EXPECT_EQ (bridge.getEffects().reverbType, 8);
    EXPECT_EQ (bridge.getEffects().reverbTime, 50);
    EXPECT_EQ (view.reverbType().getText(), "Plate");
    EXPECT_EQ (shown (view.time()), 50);
    // The double-click value follows the chosen type, so double-clicking returns to 50, not the
    // default type's 64.
    EXPECT_EQ (doubleClickValue (view.time()), 50);     // the type's own time, not 64
    EXPECT_EQ (view.reverbMenu().back(), (std::pair<int, bool> { 9, true }));

    // The processor's own 50 ms timer brings the host there at its next tick.
    EXPECT_TRUE (EditorBridge::pumpMessagesUntil ([this] { return bridge.hostValue ("reverbTime") == 50; }, 2000));
    // Plate is item 9 in the menu, engine type 8, and choice index 5 on the host.
    EXPECT_EQ (bridge.hostValue ("reverbType"), 5);     // the choice's index of Plate

    // The time knob returns to the type's time, and a dismissed menu does nothing.
    view.time().slider.setValue (100, juce::sendNotificationSync);
    EXPECT_EQ (bridge.getEffects().reverbTime, 100);
    view.time().slider.setValue (view.time().slider.getDoubleClickReturnValue(), juce::sendNotificationSync);
    EXPECT_EQ (bridge.getEffects().reverbTime, 50);

    const auto writes = effectWrites;
    // A dismissed menu returns id 0; the write count must stay unchanged.
    view.chooseReverb (0);
    EXPECT_EQ (effectWrites, writes);
}

TEST_F (EffectsPageTest, ChorusTypesLoadTheirDefaults)
{
    struct Case { int id; const char* name; int type, rate, depth, feedback, send; };

    const Case cases[] =
    {
        { 6, "Flanger",   5, 1,  5, 112, 0 },
        { 1, "Chorus 1",  0, 3,  5,   0, 0 },
        { 5, "FB Chorus", 4, 2, 24,  64, 0 },
        { 3, "Chorus 3",  2, 3, 19,   8, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Settings of the user's own, which the type replaces.
        bridge.setEffects ([&] { auto e = bridge.getEffects(); e.chorusRate = 77; e.chorusToReverb = 90; return e; }());
        view.chooseChorus (c.id);

        const auto e = bridge.getEffects();
        EXPECT_EQ (e.chorusType, c.type);
        EXPECT_EQ (e.chorusRate, c.rate);
        EXPECT_EQ (e.chorusDepth, c.depth);
        EXPECT_EQ (e.chorusFeedback, c.feedback);
        EXPECT_EQ (e.chorusToReverb, c.send);
        // Engine reverb type 4 is Large Hall (menu id 5 minus one); choosing a chorus must not
        // change it.
        EXPECT_EQ (e.reverbType, 4);                    // the reverb is left alone

        EXPECT_EQ (view.chorusType().getText(), c.name);
        EXPECT_EQ (shown (view.rate()), c.rate);
        EXPECT_EQ (shown (view.feedback()), c.feedback);
        EXPECT_EQ (doubleClickValue (view.depth()), c.depth);
        EXPECT_EQ (doubleClickValue (view.feedback()), c.feedback);
    }
}

TEST_F (EffectsPageTest, RefreshShowsWhatTheHostAndTheEngineSetWithoutWritingBack)
{
    // The host picks Small Room; the next block applies it and the next
    // refresh shows it.
    auto* typeParameter = [this]
    {
        for (auto& e : bridge.h.processor.getHostParameters().entries)
            if (e.parameter->paramID == "reverbType")
                return e.parameter;

        // Cast so both returns of the lambda have the same type.
        return (juce::RangedAudioParameter*) nullptr;
    }();

    ASSERT_NE (typeParameter, nullptr);
    // Choice index 0 is Small Room; the host change reaches the engine only with the next block.
    typeParameter->setValueNotifyingHost (typeParameter->convertTo0to1 (0.0f));
    bridge.block();

    auto e = bridge.getEffects();
    e.chorusOn = false;
    e.chorusDepth = 100;
    bridge.setEffects (e);
    // In order: master volume 90, master tune 4450, key shift -5.
    bridge.setSystem ({ 90, 4450, -5 });

    // Reset here so only the writes made by refresh are counted.
    effectWrites = systemWrites = 0;
    page.refresh();

    EXPECT_EQ (view.reverbType().getText(), "Small Room");
    EXPECT_EQ (view.reverbMenu().front(), (std::pair<int, bool> { 1, true }));
    EXPECT_FALSE (view.chorusOn().getToggleState());
    EXPECT_TRUE (view.chorusType().isDimmed());
    EXPECT_EQ (shown (view.depth()), 100);
    EXPECT_EQ (shown (view.volume()), 90);
    EXPECT_EQ (shown (view.tune()), 4450);
    EXPECT_EQ (shown (view.keyShift()), -5);
    EXPECT_EQ (effectWrites, 0);
    EXPECT_EQ (systemWrites, 0);

    // A type none of the rows carries shows as the GM2 default type, with
    // its defaults as the double-click values, and ticks nothing.
    e = bridge.getEffects();
    // Neither engine number has a row in its menu, so refresh must fall back to the default type
    // instead of failing.
    e.reverbType = 6;
    e.chorusType = 9;
    bridge.setEffects (e);
    page.refresh();

    EXPECT_EQ (view.reverbType().getText(), "Large Hall");
    EXPECT_EQ (view.chorusType().getText(), "Chorus 3");
    EXPECT_EQ (doubleClickValue (view.time()), 64);
    EXPECT_EQ (doubleClickValue (view.feedback()), 8);

    for (const auto& menu : { view.reverbMenu(), view.chorusMenu() })
        for (const auto& item : menu)
            EXPECT_FALSE (item.second) << item.first;
}

TEST_F (EffectsPageTest, SwitchedOffEffectsDimButStillWork)
{
    // Synchronous, so the toggle's handler has written before the checks.
    view.reverbOn().setToggleState (false, juce::sendNotificationSync);

    EXPECT_FALSE (bridge.getEffects().reverbOn);
    EXPECT_TRUE (bridge.getEffects().chorusOn);
    EXPECT_TRUE (view.reverbType().isDimmed());
    EXPECT_TRUE (view.time().isDimmed());
    EXPECT_FALSE (view.rate().isDimmed());
    EXPECT_FALSE (view.chorusType().isDimmed());

    // A dimmed knob still writes to the engine.
    view.time().slider.setValue (90, juce::sendNotificationSync);
    EXPECT_EQ (bridge.getEffects().reverbTime, 90);

    view.chorusOn().setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (bridge.getEffects().chorusOn);

    for (auto* knob : { &view.rate(), &view.depth(), &view.feedback(), &view.send() })
        EXPECT_TRUE (knob->isDimmed());

    // Switching the effects off never dims the system knobs.
    for (auto* knob : { &view.volume(), &view.tune(), &view.keyShift() })
        EXPECT_FALSE (knob->isDimmed());

    view.reverbOn().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (bridge.getEffects().reverbOn);
    EXPECT_FALSE (view.time().isDimmed());
}

TEST_F (EffectsPageTest, SystemKnobsSetTheSystemWordAndReturnToTheirDefaults)
{
    // The member pointer picks the SystemSettings field that each knob is expected to write.
    struct Case { LcdKnob& knob; int value, defaultValue; int SystemSettings::* field; };

    const Case cases[] =
    {
        { view.volume(),   64,   127,  &SystemSettings::masterVolume },
        { view.tune(),     4153, 4400, &SystemSettings::masterTune },
        { view.keyShift(), -24,  0,    &SystemSettings::keyShift },
        { view.keyShift(), 24,   0,    &SystemSettings::keyShift },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        c.knob.slider.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (bridge.getSystem().*c.field, c.value);
        EXPECT_EQ (doubleClickValue (c.knob), c.defaultValue);
    }

    // The typed "500" case below relies on this maximum: it clamps to 4662.
    EXPECT_EQ (view.tune().slider.getMinimum(), 4153.0);
    EXPECT_EQ (view.tune().slider.getMaximum(), 4662.0);
    EXPECT_TRUE ((bool) view.tune().slider.getProperties()["bipolar"]);
    EXPECT_TRUE ((bool) view.keyShift().slider.getProperties()["bipolar"]);
    EXPECT_FALSE ((bool) view.volume().slider.getProperties()["bipolar"]);

    // The effect settings are untouched by the system knobs.
    EXPECT_EQ (bridge.getEffects(), EffectSettings {});
}

TEST_F (EffectsPageTest, TypedValuesAreAcceptedInEveryDisplayedForm)
{
    // A value typed as the knob shows it comes back showing the same text;
    // numbers in other forms go to the nearest shown value.
    struct Case { const char* what; LcdKnob& knob; juce::String text; std::optional<int> value; juce::String (*shownAs) (int); };

    const Case cases[] =
    {
        { "master tune as shown",   view.tune(),     masterTuneText (4415),   {},   masterTuneText },
        { "master tune, comma",     view.tune(),     "441,5",                 4415, nullptr },
        { "master tune, too high",  view.tune(),     "500",                   4662, nullptr },
        { "key shift with plus",    view.keyShift(), "+12",                   12,   nullptr },
        { "key shift negative",     view.keyShift(), "-5",                    -5,   nullptr },
        { "key shift zero",         view.keyShift(), " 0 ",                   0,    nullptr },
        { "volume beyond range",    view.volume(),   "200",                   127,  nullptr },
        { "reverb time as shown",   view.time(),     reverbTimeText (100),    {},   reverbTimeText },
        { "chorus rate as shown",   view.rate(),     chorusRateText (40),     {},   chorusRateText },
        { "chorus depth as shown",  view.depth(),    chorusDepthText (127),   127,  nullptr },
        { "feedback as shown",      view.feedback(), chorusFeedbackText (64), {},   chorusFeedbackText },
        { "send as shown",          view.send(),     chorusSendText (127),    127,  nullptr },
        { "send, bare number",      view.send(),     "0",                     0,    nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Later cases on the same knob overwrite earlier ones: key shift ends at 0, send at 0,
        // tune at 4662.
        const auto value = typeInto (c.knob, c.text);

        if (c.value.has_value())
            EXPECT_EQ (value, *c.value);
        else
            EXPECT_EQ (c.shownAs (value), c.text);
    }

    // Every typed value went to the engine.
    const auto e = bridge.getEffects();
    const auto s = bridge.getSystem();
    EXPECT_EQ (s.masterTune, 4662);
    EXPECT_EQ (s.keyShift, 0);
    EXPECT_EQ (s.masterVolume, 127);
    // Compared by their text, since a typed text may land on any value that shows the same text.
    EXPECT_EQ (reverbTimeText (e.reverbTime), reverbTimeText (100));
    EXPECT_EQ (chorusRateText (e.chorusRate), chorusRateText (40));
    EXPECT_EQ (chorusFeedbackText (e.chorusFeedback), chorusFeedbackText (64));
    EXPECT_EQ (e.chorusDepth, 127);
    EXPECT_EQ (e.chorusToReverb, 0);

    // Text that is neither a shown value nor a number leaves the value.
    EXPECT_EQ (typeInto (view.keyShift(), "up"), 0);
}
