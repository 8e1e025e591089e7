/*
 * Builds the effects page's controls and keeps them in step with settings it reads and writes
 * through four callbacks. Each control change goes through changeEffects or changeSystem. These
 * read the whole current structure, apply one field, write it back and then refresh, so the
 * controls show what the getters return rather than what was asked for. refresh raises the
 * updating flag while it sets the controls, so any change callbacks those setters fire return at
 * once. The type menus list the GM2 type tables with item ids offset by one, and choosing a type
 * loads that row's defaults. resized lays out three stacked sections and a help line, and paint
 * and captionSlots reuse those rectangles.
 */
#include "editor/EffectsPage.h"

#include "gm2/Gm2ChorusTypes.h"
#include "gm2/Gm2ReverbTypes.h"
#include "lang/Lang.h"
#include "look/LookColours.h"
#include "look/LookFonts.h"
#include "look/MenuInLook.h"
#include "look/PaletteOf.h"
#include "look/Styling.h"
#include "plugin/ValueTexts.h"

namespace
{
    // An unknown type (a code none of the rows carries) shows as the GM2
    // default type, Large Hall or Chorus 3, with that row's defaults.
    const Gm2ReverbType& reverbRow (int code)
    {
        const auto* row = findGm2ReverbType (code);
        return row != nullptr ? *row : gm2ReverbTypes[4];
    }

    const Gm2ChorusType& chorusRow (int code)
    {
        const auto* row = findGm2ChorusType (code);
        return row != nullptr ? *row : gm2ChorusTypes[2];
    }

    // The value text for master volume, which shows the raw number.
    juce::String plainText (int v)      { return juce::String (v); }

    // Sets the value a double-click returns the knob to; with altModifier passed, a plain click
    // with Alt held returns it there too.
    void setDoubleClickValue (LcdKnob& knob, int value)
    {
        knob.slider.setDoubleClickReturnValue (true, (double) value, juce::ModifierKeys::altModifier);
    }
}

//==============================================================================
EffectsPage::EffectsPage (std::function<EffectSettings()> getEffects_,
                          std::function<void (const EffectSettings&)> setEffects_,
                          std::function<SystemSettings()> getSystem_,
                          std::function<void (const SystemSettings&)> setSystem_)
    : getEffects (std::move (getEffects_)), setEffects (std::move (setEffects_)),
      getSystem (std::move (getSystem_)), setSystem (std::move (setSystem_))
{
    // Both on buttons latch: the toggle state flips before onClick runs, so onClick reads the new
    // state.
    for (auto* button : { &reverbOnButton, &chorusOnButton })
    {
        button->setClickingTogglesState (true);
        styleAccentButton (*button);
        addAndMakeVisible (button);
    }

    reverbOnButton.onClick = [this]
    {
        // The new state is captured now, so the lambda that changeEffects runs writes exactly that
        // value.
        changeEffects ([on = reverbOnButton.getToggleState()] (EffectSettings& e) { e.reverbOn = on; });
    };
    chorusOnButton.onClick = [this]
    {
        changeEffects ([on = chorusOnButton.getToggleState()] (EffectSettings& e) { e.chorusOn = on; });
    };

    reverbTypeSelector = std::make_unique<LcdSelector> (15.0f);
    chorusTypeSelector = std::make_unique<LcdSelector> (15.0f);
    // The selectors change nothing themselves; a click only opens the matching type menu.
    reverbTypeSelector->onClick = [this] { showReverbMenu(); };
    chorusTypeSelector->onClick = [this] { showChorusMenu(); };
    addAndMakeVisible (*reverbTypeSelector);
    addAndMakeVisible (*chorusTypeSelector);

    // Makes an effect knob whose change writes the one int field of EffectSettings picked by the
    // member pointer, so all five effect knobs share one write path. These knobs keep LcdKnob's
    // own range, and refresh sets their double-click values per type.
    const auto effectKnob = [this] (const char* title, juce::String (*text) (int), int EffectSettings::* field)
    {
        auto knob = std::make_unique<LcdKnob> (Lang::translate (title), text);
        knob->onChange = [this, field] (int v) { changeEffects ([field, v] (EffectSettings& e) { e.*field = v; }); };
        return knob;
    };

    timeKnob     = effectKnob ("TIME",           reverbTimeText,     &EffectSettings::reverbTime);
    rateKnob     = effectKnob ("RATE",           chorusRateText,     &EffectSettings::chorusRate);
    depthKnob    = effectKnob ("DEPTH",          chorusDepthText,    &EffectSettings::chorusDepth);
    feedbackKnob = effectKnob ("FEEDBACK",       chorusFeedbackText, &EffectSettings::chorusFeedback);
    sendKnob     = effectKnob ("SEND TO REVERB", chorusSendText,     &EffectSettings::chorusToReverb);

    // One row per system knob: range and double-click value are fixed here, unlike the effect
    // knobs, whose defaults depend on the chosen type.
    struct SystemKnob { const char* title; juce::String (*text) (int); int SystemSettings::* field;
                        int minimum, maximum, doubleClickValue; bool bipolar; };

    const SystemKnob systemKnobs[] =
    {
        // title            text             field                            min   max   default bipolar
        { "MASTER VOLUME",  plainText,       &SystemSettings::masterVolume,     0,  127,   127,   false },
        { "MASTER TUNE",    masterTuneText,  &SystemSettings::masterTune,    4153, 4662,  4400,   true  },
        { "KEY SHIFT",      signedText,      &SystemSettings::keyShift,       -24,   24,     0,   true  },
    };

    // Paired with systemKnobs by index, so the two arrays must stay in the same order and length.
    std::unique_ptr<LcdKnob>* systemSlots[] = { &volumeKnob, &tuneKnob, &keyShiftKnob };

    for (size_t i = 0; i < std::size (systemKnobs); ++i)
    {
        const auto& k = systemKnobs[i];
        auto& knob = *systemSlots[i];
        knob = std::make_unique<LcdKnob> (Lang::translate (k.title), k.text);
        knob->slider.setRange ((double) k.minimum, (double) k.maximum, 1.0);
        knob->setBipolar (k.bipolar);
        setDoubleClickValue (*knob, k.doubleClickValue);
        // The field pointer is copied into the lambda because k is gone by the time the knob
        // changes.
        knob->onChange = [this, field = k.field] (int v) { changeSystem ([field, v] (SystemSettings& s) { s.*field = v; }); };
    }

    for (auto* knob : { &timeKnob, &rateKnob, &depthKnob, &feedbackKnob, &sendKnob, &volumeKnob, &tuneKnob, &keyShiftKnob })
        addAndMakeVisible (**knob);

    // The first refresh fills the controls with the current settings before the page is ever
    // shown.
    refresh();
}

EffectsPage::~EffectsPage() = default;

//==============================================================================
void EffectsPage::changeEffects (const std::function<void (EffectSettings&)>& modify)
{
    // A refresh only shows the engine's values: nothing it sets is written back.
    if (updating)
        return;

    // The whole structure is read, modified and written, so fields the lambda leaves alone keep
    // the getter's current values, including ones changed elsewhere since the last refresh.
    auto e = getEffects();
    modify (e);
    setEffects (e);
    // The controls then show what getEffects reports after the write, not the value the control
    // asked for.
    refresh();
}

// Same path as changeEffects, for the system settings.
void EffectsPage::changeSystem (const std::function<void (SystemSettings&)>& modify)
{
    if (updating)
        return;

    auto s = getSystem();
    modify (s);
    setSystem (s);
    refresh();
}

void EffectsPage::refresh()
{
    const auto e = getEffects();
    // ScopedValueSetter keeps updating true until the method returns, then restores it. Any
    // notification from the setters below therefore lands in the guarded change methods and is
    // dropped.
    const juce::ScopedValueSetter<bool> quiet (updating, true);

    reverbOnButton.setToggleState (e.reverbOn, juce::dontSendNotification);
    chorusOnButton.setToggleState (e.chorusOn, juce::dontSendNotification);

    // An unknown code shows the fallback row's name and defaults, while the settings keep the
    // unknown code itself.
    const auto& r = reverbRow (e.reverbType);
    const auto& c = chorusRow (e.chorusType);

    reverbTypeSelector->setText (r.name);
    chorusTypeSelector->setText (c.name);
    reverbTypeSelector->setDimmed (! e.reverbOn);
    chorusTypeSelector->setDimmed (! e.chorusOn);

    timeKnob->setValue (e.reverbTime);
    // The double-click value follows the current type, so it moves whenever the type changes, here
    // or from outside.
    setDoubleClickValue (*timeKnob, r.defaultTime);
    timeKnob->setDimmed (! e.reverbOn);

    // Each entry pairs a knob with its current value and the chosen type's default, so one loop
    // sets all four chorus knobs.
    const std::tuple<LcdKnob*, int, int> chorusKnobs[] =
    {
        { rateKnob.get(),     e.chorusRate,     c.rate },
        { depthKnob.get(),    e.chorusDepth,    c.depth },
        { feedbackKnob.get(), e.chorusFeedback, c.feedback },
        { sendKnob.get(),     e.chorusToReverb, c.sendToReverb },
    };

    for (const auto& [knob, value, typeDefault] : chorusKnobs)
    {
        knob->setValue (value);
        setDoubleClickValue (*knob, typeDefault);
        knob->setDimmed (! e.chorusOn);
    }

    // The system knobs are not dimmed, and their double-click values stay those set in the
    // constructor.
    const auto s = getSystem();
    volumeKnob->setValue (s.masterVolume);
    tuneKnob->setValue (s.masterTune);
    keyShiftKnob->setValue (s.keyShift);

    // The menus tick the type from this copy of the last shown settings, not from a fresh read.
    shown = e;
}

//==============================================================================
// Menu item ids are the type code + 1, so that 0 stays "dismissed".

juce::PopupMenu EffectsPage::makeReverbMenu() const
{
    juce::PopupMenu menu;

    // Example: a row with code 0 becomes item 1, ticked when shown.reverbType is 0.
    for (const auto& row : gm2ReverbTypes)
        menu.addItem (row.code + 1, row.name, true, shown.reverbType == row.code);

    return menu;
}

juce::PopupMenu EffectsPage::makeChorusMenu() const
{
    juce::PopupMenu menu;

    for (const auto& row : gm2ChorusTypes)
        menu.addItem (row.code + 1, row.name, true, shown.chorusType == row.code);

    return menu;
}

void EffectsPage::chooseReverbType (int result)
{
    if (result == 0)
        return;

    // result - 1 undoes the id offset; a code without a row falls back to the default row.
    const auto& row = reverbRow (result - 1);
    // row refers into the type table rather than a local, so the reference capture is still valid
    // when changeEffects runs the lambda.
    changeEffects ([&row] (EffectSettings& e)
    {
        e.reverbType = row.code;
        // Choosing a type resets the time to the type's default, even when the same type is chosen
        // again.
        e.reverbTime = row.defaultTime;
    });
}

void EffectsPage::chooseChorusType (int result)
{
    if (result == 0)
        return;

    const auto& row = chorusRow (result - 1);
    changeEffects ([&row] (EffectSettings& e)
    {
        // All four chorus values are reset to the chosen row's, even when the type is unchanged.
        e.chorusType     = row.code;
        e.chorusRate     = row.rate;
        e.chorusDepth    = row.depth;
        e.chorusFeedback = row.feedback;
        e.chorusToReverb = row.sendToReverb;
    });
}

void EffectsPage::showReverbMenu()
{
    // The callback may run after the page is gone; the SafePointer is null then, and the choice is
    // dropped.
    showMenuInLook (makeReverbMenu(), *reverbTypeSelector,
                    [safeThis = juce::Component::SafePointer<EffectsPage> (this)] (int result)
                    {
                        if (safeThis != nullptr)
                            safeThis->chooseReverbType (result);
                    });
}

void EffectsPage::showChorusMenu()
{
    showMenuInLook (makeChorusMenu(), *chorusTypeSelector,
                    [safeThis = juce::Component::SafePointer<EffectsPage> (this)] (int result)
                    {
                        if (safeThis != nullptr)
                            safeThis->chooseChorusType (result);
                    });
}

//==============================================================================
void EffectsPage::resized()
{
    auto rest = getLocalBounds();
    reverbArea = rest.removeFromTop (124);
    rest.removeFromTop (10);
    chorusArea = rest.removeFromTop (124);
    rest.removeFromTop (10);
    systemArea = rest.removeFromTop (124);
    rest.removeFromTop (4);
    helpArea = rest.removeFromTop (40);
    // The help line spans the page width less 6 on each side.
    helpArea.setX (6);
    helpArea.setWidth (juce::jmax (0, getWidth() - 12));

    // Insets 18 from left and right and 16 from top and bottom, never giving a negative size.
    const auto inner = [] (juce::Rectangle<int> section)
    {
        return juce::Rectangle<int> (section.getX() + 18, section.getY() + 16,
                                     juce::jmax (0, section.getWidth() - 36), juce::jmax (0, section.getHeight() - 32));
    };

    // Knobs side by side from x, each 88 wide or what is left of the inner width.
    const auto placeKnobs = [] (std::initializer_list<LcdKnob*> knobs, int x, int y, int remaining, int height)
    {
        // Each knob takes at most what is left, so the row never passes the inner width. Example:
        // remaining 200 gives widths 88, 88 and 24, then 0 for any further knob.
        for (auto* knob : knobs)
        {
            const auto w = juce::jmin (88, remaining);
            knob->setBounds (x, y + 18, w, height);
            x += w;
            remaining -= w;
        }
    };

    const auto layoutEffect = [&] (juce::Rectangle<int> section, juce::Button& onButton, LcdSelector& selector,
                                   std::initializer_list<LcdKnob*> knobs)
    {
        const auto in = inner (section);
        const auto x = section.getX(), y = section.getY(), iw = in.getWidth(), ih = in.getHeight();

        onButton.setBounds (x + 18, y + 68, 56, juce::jmin (26, juce::jmax (0, ih - 52)));

        // Caption column up to 130, selector up to 190, a gap up to 14, and the rest goes to the
        // knobs. Example: inner width 700 leaves 366 after the gap, so four chorus knobs take 88
        // each and 14 stays empty.
        const auto captionWidth = juce::jmin (130, iw);
        const auto selectorWidth = juce::jmin (190, iw - captionWidth);
        selector.setBounds (x + 18 + captionWidth, y + 36, selectorWidth, juce::jmin (32, juce::jmax (0, ih - 20)));

        auto remaining = iw - captionWidth - selectorWidth;
        const auto gap = juce::jmin (14, remaining);
        remaining -= gap;
        placeKnobs (knobs, x + 18 + captionWidth + selectorWidth + gap, y, remaining, juce::jmax (0, ih - 2));
    };

    layoutEffect (reverbArea, reverbOnButton, *reverbTypeSelector, { timeKnob.get() });
    layoutEffect (chorusArea, chorusOnButton, *chorusTypeSelector,
                  { rateKnob.get(), depthKnob.get(), feedbackKnob.get(), sendKnob.get() });

    const auto in = inner (systemArea);
    // A lead of up to 334, the same as 130 + 190 + 14 in the effect sections, so the system knobs
    // line up with the effect knobs above.
    const auto lead = juce::jmin (334, in.getWidth());
    placeKnobs ({ volumeKnob.get(), tuneKnob.get(), keyShiftKnob.get() }, systemArea.getX() + 18 + lead,
                systemArea.getY(), in.getWidth() - lead, juce::jmax (0, in.getHeight() - 2));
}

void EffectsPage::paint (juce::Graphics& g)
{
    for (const auto& area : { reverbArea, chorusArea, systemArea })
        drawSection (g, area);

    // Section titles, the bold ones, are light; every other text dim.
    for (const auto& slot : captionSlots())
    {
        // The bold check follows the fonts captionSlots chooses, where only the section titles are
        // bold.
        g.setColour (slot.font.isBold() ? LookColours::textLight : LookColours::textDim);
        drawTextSlot (g, slot);
    }
}

std::vector<TextSlot> EffectsPage::captionSlots() const
{
    const auto partSend = [] (const char* controller)
    {
        // The controller name is inserted after translation, so the translated text only has to
        // keep the %1 placeholder.
        return Lang::translate ("PART SEND: %1").replace ("%1", controller);
    };

    std::vector<TextSlot> slots;
    addSectionCaptions (slots, reverbArea, Lang::translate ("REVERB"), partSend ("CC91"), true);
    addSectionCaptions (slots, chorusArea, Lang::translate ("CHORUS"), partSend ("CC93"), true);
    addSectionCaptions (slots, systemArea, Lang::translate ("SYSTEM"), Lang::translate ("ALL PARTS"), false);

    // Like the subtitles, but allowed two lines and squeezed only to 0.9.
    slots.push_back ({ Lang::translate ("Each part sends to the effects with its Reverb and Chorus knobs (Parts page). "
                                        "Choosing a type restores its default settings; double-click a knob to return to it. "
                                        "Key Shift does not transpose drum parts."),
                       helpArea, LookFonts::regular (11.0f), juce::Justification::centredLeft, 2, 0.9f });
    return slots;
}

void EffectsPage::drawSection (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto& palette = paletteOf (*this);
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (palette.rowFill);
    g.fillRoundedRectangle (area.toFloat(), 5.0f);
    g.setColour (palette.outline);
    // The half-pixel offset and one-pixel shrink keep the 1-pixel outline on pixel centres inside
    // the area.
    g.drawRoundedRectangle ((float) x + 0.5f, (float) y + 0.5f, (float) juce::jmax (0, w - 1),
                            (float) juce::jmax (0, h - 1), 5.0f, 1.0f);
}

// The title on one line, cut when too long; the subtitle below it squeezed
// down to 0.8 before it is cut; the type caption above the type selector.
void EffectsPage::addSectionCaptions (std::vector<TextSlot>& slots, juce::Rectangle<int> area, const juce::String& title,
                                      const juce::String& subtitle, bool withTypeCaption)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Title up to 24 high and subtitle up to 16 below it, both within the inner height. Example: a
    // 124-high section has inner height 92, so the title gets 24 and the subtitle 16.
    const auto innerHeight = juce::jmax (0, h - 32);
    const auto t = juce::jmin (24, innerHeight);
    // The same 130 limit as the caption column in resized, so the titles never reach the selector.
    const auto titleWidth = juce::jmin (130, juce::jmax (0, w - 36));

    slots.push_back ({ title, { x + 18, y + 16, titleWidth, t }, LookFonts::bold (17.0f) });
    slots.push_back ({ subtitle, { x + 18, y + 16 + t, titleWidth, juce::jmin (16, innerHeight - t) },
                       LookFonts::regular (10.5f), juce::Justification::centredLeft, 1, 0.8f });

    if (withTypeCaption)
        slots.push_back ({ Lang::translate ("TYPE"), { x + 148, y + 16, 190, 16 }, LookFonts::regular (10.5f) });
}
