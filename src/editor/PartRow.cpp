/*
 * Builds one mixer row for a part and turns its edits into MIDI on the part's channel. Every knob
 * or level change sends a control change through send, while update, called at each refresh,
 * copies the reported PartState into the controls with the updating flag set, so that nothing is
 * echoed back. update also decays the ten-segment activity meter. The static menu helpers encode
 * an instrument choice in a menu id and decode it into bank select and program change, sent as one
 * group. A right click on a knob, or a double click on the level number, opens a typed entry.
 */
#include "editor/PartRow.h"

#include "editor/PartRowInstrumentDisplay.h"
#include "editor/PartRowOutputDisplay.h"
#include "editor/StripCutter.h"
#include "gm2/Gm2DrumSets.h"
#include "gm2/Gm2Sounds.h"
#include "gm2/GmFamilyNames.h"
#include "gm2/GmProgramNames.h"
#include "lang/Lang.h"
#include "look/CategoryColours.h"
#include "look/LookColours.h"
#include "look/LookFonts.h"
#include "look/MenuInLook.h"
#include "look/PaletteOf.h"
#include "widgets/TypedValue.h"
#include "widgets/ValueBubbles.h"

namespace
{
    // Instrument menu ids: a GM2 sound is 1000 + 16 x program + variation
    // (the capital sound has variation 0), a drum set 5000 + its program.
    constexpr int firstSoundId = 1000;
    // Drum set ids start here, and sendInstrumentChoice treats any result from this value up as a
    // drum set.
    constexpr int firstDrumSetId = 5000;

    // Below this change the meter level is not stored; the eye sees none.
    constexpr float meterEpsilon = 0.001f;
    // Each update multiplies the held level by this, so a full meter of 1.0 falls to about 0.55
    // after three refreshes with no new activity.
    constexpr float meterDecay = 0.82f;

    // Lit segments 0..10 for a level of 0..1, rounded: 0.44 lights 4 and 0.46 lights 5.
    int litSegments (float meter)     { return juce::roundToInt (meter * 10.0f); }

    // Pan text for the row's knob: "C" at 64, else L or R with the distance from 64, so 40 gives
    // "L24" and 127 gives "R63"; any fraction of the value is dropped.
    juce::String panText (double value)
    {
        const auto v = (int) value;

        if (v == 64) return "C";
        if (v < 64)  return "L" + juce::String (64 - v);
        return "R" + juce::String (v - 64);
    }
}

//==============================================================================
PartRow::PartRow (int index_, SendFunction send_, SendGroupFunction sendGroup_, ProgramNameFunction programName_,
                  std::function<void (bool)> onMute, std::function<void (bool)> onSolo)
    : index (index_), send (std::move (send_)), sendGroup (std::move (sendGroup_)), programName (std::move (programName_))
{
    // Index 9, which is MIDI channel 10, starts as a drum part on bank MSB 120 with its drum notes
    // reset, so the first update already shows a kit.
    if (index == 9)
    {
        state.drum = true;
        state.bankMsb = 120;
        state.resetDrumNotes();
    }

    instrumentDisplay = std::make_unique<InstrumentDisplay> (*this);
    addAndMakeVisible (*instrumentDisplay);
    outputDisplay = std::make_unique<OutputDisplay> (*this);
    addAndMakeVisible (*outputDisplay);

    setupToggle (muteButton, muteOnColour, std::move (onMute));
    setupToggle (soloButton, soloOnColour, std::move (onSolo));
    muteButton.setTooltip (Lang::translate ("Mute"));
    soloButton.setTooltip (Lang::translate ("Solo"));

    editButton.setColour (juce::TextButton::textColourOffId, LookColours::textDim);
    editButton.setTooltip (Lang::translate ("Edit part"));
    editButton.onClick = [this] { if (onEdit != nullptr) onEdit(); };
    addAndMakeVisible (editButton);

    previewButton.setTooltip (Lang::translate ("Preview (hold)"));
    // The preview lambdas read index and state only when they are called, so a later switch to a
    // drum part changes the note from 60 to 38.
    previewButton.sendMessage = send;
    previewButton.getChannel = [this] { return index + 1; };
    previewButton.getNote = [this] { return state.drum ? 38 : 60; };
    addAndMakeVisible (previewButton);

    levelSlider.setSliderStyle (juce::Slider::LinearBar);
    levelSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    levelSlider.setRange (0.0, 127.0, 1.0);
    // Alt double-click returns the level to 100.
    levelSlider.setDoubleClickReturnValue (true, 100.0, juce::ModifierKeys::altModifier);
    // Any level change, whether dragged or committed from the entry, sends CC 7 unless update is
    // running, and repaints the number beside the bar.
    levelSlider.onValueChange = [this]
    {
        sendController (7, (int) levelSlider.getValue());
        repaint (levelTextArea);
    };
    addAndMakeVisible (levelSlider);

    // Pan rests at 64 and is drawn bipolar; on alt double-click, reverb (CC 91) returns to 40 and
    // chorus (CC 93) to 0.
    setupKnob (panKnob, 10, 64, true);
    setupKnob (reverbKnob, 91, 40, false);
    setupKnob (chorusKnob, 93, 0, false);
    panKnob.textFromValueFunction = panText;

    // Added last, so an open entry lies over the knob or text beneath it.
    levelEntry.onCommit = [this] (const juce::String& text) { commitLevel (text); };
    addChildComponent (levelEntry);
    knobEntry.onCommit = [this] (const juce::String& text) { commitKnob (text); };
    addChildComponent (knobEntry);

    // The first update runs against the row's own default state; initialised is still false, so
    // the equality shortcut is skipped and the controls, colour and instrument text are all set.
    update (state, 0, false, false, false, 0);
}

PartRow::~PartRow()
{
    // setupKnob registered the row as a mouse listener on each knob, and it is removed here before
    // the row goes away.
    for (auto* knob : { &panKnob, &reverbKnob, &chorusKnob })
        knob->removeMouseListener (this);
}

void PartRow::parentHierarchyChanged()
{
    // Value bubbles are enabled again each time the row's parent chain changes, in addition to the
    // call made in setupKnob.
    for (auto* knob : { &panKnob, &reverbKnob, &chorusKnob })
        ValueBubbles::enable (*knob);
}

void PartRow::setupToggle (juce::TextButton& button, juce::uint32 onColour, std::function<void (bool)> callback)
{
    // A click flips the toggle before onClick runs, so the callback receives the new state; update
    // sets the state later without notification.
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));
    button.setColour (juce::TextButton::textColourOnId, LookColours::textDark);
    button.setColour (juce::TextButton::textColourOffId, LookColours::textDim);
    button.onClick = [&button, callback = std::move (callback)]
    {
        if (callback != nullptr)
            callback (button.getToggleState());
    };
    addAndMakeVisible (button);
}

void PartRow::setupKnob (juce::Slider& slider, int controller, int defaultValue, bool bipolar)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 127.0, 1.0);
    slider.setDoubleClickReturnValue (true, (double) defaultValue, juce::ModifierKeys::altModifier);
    ValueBubbles::enable (slider);
    slider.getProperties().set ("bipolar", bipolar);
    slider.onValueChange = [this, &slider, controller] { sendController (controller, (int) slider.getValue()); };
    // The row listens to the knob's mouse so that mouseUp can open the typed entry on a right
    // click.
    slider.addMouseListener (this, false);
    addAndMakeVisible (slider);
}

void PartRow::sendController (int controller, int value)
{
    // Nothing is sent while update writes the engine's values into the controls, so a refresh
    // never comes back as MIDI.
    if (updating || send == nullptr)
        return;

    // The status is 0xB0 plus the index clamped to 0..15; controller and value are masked to 7
    // bits, so a value of 130 would send 2.
    send (juce::MidiMessage ((juce::uint8) (0xB0 + juce::jlimit (0, 15, index)),
                             (juce::uint8) (controller & 0x7f),
                             (juce::uint8) (value & 0x7f)));
}

//==============================================================================
void PartRow::update (const PartState& ps, int activity, bool mute, bool solo, bool silenced, int output)
{
    outputDisplay->setOutput (output);

    muteButton.setToggleState (mute, juce::dontSendNotification);
    soloButton.setToggleState (solo, juce::dontSendNotification);

    // The displays are told only when the silenced state flips.
    if (silenced != dimmed)
    {
        dimmed = silenced;
        instrumentDisplay->setDimmed (dimmed);
        outputDisplay->setDimmed (dimmed);
    }

    // The held level decays first, and anything below 0.01 snaps to zero so the meter ends instead
    // of shrinking forever; the larger of that and the new activity (0..127 scaled to 0..1) is
    // kept. For example, 0.5 with no activity becomes 0.41.
    auto decayed = meter * meterDecay;

    if (decayed < 0.01f)
        decayed = 0.0f;

    const auto level = juce::jmax (decayed, (float) activity / 127.0f);

    // The level falls at every refresh, but the meter shows it in ten
    // segments: only a change of the lit count is drawn.
    if (std::abs (level - meter) > meterEpsilon)
    {
        // Falling from 0.5 to 0.41 takes the lit count from 5 to 4, so only the meter area
        // repaints.
        const bool relit = litSegments (level) != litSegments (meter);
        meter = level;

        if (relit)
            repaint (meterArea);
    }

    // An unchanged state leaves the controls alone; the first call always goes on.
    if (initialised && ps == state)
        return;

    initialised = true;
    // A bank, program or drum change alters the swatch colour, so the whole row repaints; any
    // other change repaints only the level number.
    const bool big = ps.bankMsb != state.bankMsb || ps.bankLsb != state.bankLsb
                  || ps.program != state.program || ps.drum != state.drum;
    state = ps;

    // updating stays true until the function returns, so sendController sends nothing during it.
    const juce::ScopedValueSetter<bool> quiet (updating, true);

    const std::pair<juce::Slider*, int> values[] =
    {
        { &levelSlider, ps.level }, { &panKnob, ps.pan }, { &reverbKnob, ps.reverb }, { &chorusKnob, ps.chorus },
    };

    // A value the user is dragging is not pulled back by the engine's.
    for (const auto& [slider, value] : values)
        if (! slider->isMouseButtonDown())
            slider->setValue ((double) value, juce::dontSendNotification);

    categoryColour = ::categoryColour (ps);
    levelSlider.setColour (juce::Slider::trackColourId, juce::Colour (categoryColour));

    instrumentDisplay->setText (instrumentName (ps, programName));

    if (big)
        repaint();
    else
        repaint (levelTextArea);
}

//==============================================================================
juce::PopupMenu PartRow::makeInstrumentMenu (const PartState& ps, const ProgramNameFunction& programName)
{
    // Only bank MSB 121 carries a variation in its LSB; under any other MSB, variation counts as 0
    // and the capital sound is ticked.
    const int variation = ps.bankMsb == 121 ? ps.bankLsb : 0;
    const auto melodicProgram = [&ps] (int program) { return ! ps.drum && ps.program == program; };

    juce::PopupMenu menu;

    for (int family = 0; family < numGmFamilies; ++family)
    {
        juce::PopupMenu sub;
        bool anyTicked = false;

        for (int program = family * 8; program < family * 8 + 8; ++program)
        {
            // The capital sound is also ticked when the chosen variation has no GM2 sound for this
            // program.
            const bool capitalTicked = melodicProgram (program)
                                    && (variation == 0 || findGm2Sound (program, variation) == nullptr);
            // The id is 1000 + 16 x program, so program 24 gives 1384 and its variation 2 gives
            // 1386.
            sub.addItem (firstSoundId + 16 * program,
                         programNumberText (program) + "  " + gmProgramNames[(size_t) program],
                         true, capitalTicked);
            anyTicked = anyTicked || capitalTicked;

            for (const auto& sound : gm2Sounds)
            {
                if (sound.program != program)
                    continue;

                const bool ticked = melodicProgram (program) && variation == sound.variation;
                sub.addItem (firstSoundId + 16 * program + sound.variation,
                             juce::String::repeatedString (" ", 9) + gm2SoundName (sound, programName),
                             true, ticked);
                anyTicked = anyTicked || ticked;
            }
        }

        // A family's submenu is ticked when any of its entries is.
        menu.addSubMenu (Lang::translate (gmFamilyNames[(size_t) family]), sub, true, nullptr, anyTicked);
    }

    menu.addSeparator();

    juce::PopupMenu kits;

    for (const auto& set : gm2DrumSets)
        kits.addItem (firstDrumSetId + set.program, set.name, true, ps.drum && ps.program == set.program);

    menu.addSubMenu (Lang::translate ("Drum Kits"), kits, true, nullptr, ps.drum);
    return menu;
}

void PartRow::sendInstrumentChoice (int result, int part, const SendGroupFunction& sendGroup)
{
    // A dismissed menu returns 0, which is below firstSoundId, so nothing is sent.
    if (sendGroup == nullptr || result < firstSoundId)
        return;

    const auto channelIndex = juce::jlimit (0, 15, part);
    juce::MidiBuffer choice;
    const auto cc = [&] (int controller, int value)
    {
        choice.addEvent (juce::MidiMessage ((juce::uint8) (0xB0 + channelIndex), (juce::uint8) controller, (juce::uint8) (value & 0x7f)), 0);
    };

    int msb, lsb, program;

    if (result < firstDrumSetId)
    {
        // Decoding: 1386 gives n 386, LSB 386 % 16 = 2 and program 386 / 16 = 24, sent under bank
        // MSB 121.
        const auto n = result - firstSoundId;
        msb = 121;
        lsb = n % 16;
        program = n / 16;
    }
    else
    {
        msb = 120;
        lsb = 0;
        // The % 128 keeps the program of a drum set id within 0..127.
        program = (result - firstDrumSetId) % 128;
    }

    // Bank MSB, then LSB, then program change, all three handed to sendGroup as one buffer at time
    // 0.
    cc (0, msb);
    cc (32, lsb);
    choice.addEvent (juce::MidiMessage ((juce::uint8) (0xC0 + channelIndex), (juce::uint8) (program & 0x7f)), 0);
    sendGroup (choice);
}

void PartRow::showInstrumentMenu (juce::Component& target, int part, const PartState& ps,
                                  const ProgramNameFunction& programName, const SendGroupFunction& sendGroup)
{
    // The handler keeps its own copies: the row or page that opened the menu
    // may be gone (a language change rebuilds the panel) when it returns.
    showMenuInLook (makeInstrumentMenu (ps, programName), target,
                    [sendGroup, part] (int result) { sendInstrumentChoice (result, part, sendGroup); });
}

//==============================================================================
void PartRow::commitLevel (const juce::String& text)
{
    // An entry that cannot be parsed or converted within 0..127 leaves the level unchanged; a
    // successful set notifies synchronously, so onValueChange sends CC 7.
    if (const auto typed = parseTypedValue (text))
        if (const auto level = typedValueToInt (*typed, 0, 127))
            levelSlider.setValue ((double) *level, juce::sendNotificationSync);

    // The repaint happens either way, so the number shows the current level once the entry closes.
    repaint (levelTextArea);
}

void PartRow::commitKnob (const juce::String& text)
{
    if (editedKnob == nullptr)
        return;

    auto* knob = editedKnob;
    // findValueForText looks for the value over the knob's own range, using the knob's own value
    // texts.
    const auto found = findValueForText (text, (int) knob->getMinimum(), (int) knob->getMaximum(),
                                         [knob] (int v) { return knob->getTextFromValue ((double) v); });

    if (found.has_value())
        knob->setValue ((double) *found, juce::sendNotificationSync);
}

void PartRow::mouseUp (const juce::MouseEvent& e)
{
    auto* knob = dynamic_cast<juce::Slider*> (e.eventComponent);

    // Only a right click released without a drag on pan, reverb or chorus opens the entry; the
    // level bar uses a double click on its number instead.
    if (knob == nullptr || knob == &levelSlider || ! e.mods.isRightButtonDown() || e.mouseWasDraggedSinceMouseDown())
        return;

    editedKnob = knob;
    const auto b = knob->getBounds();
    // The 46 by 20 entry is centred on the knob: a 24 by 24 knob at x 400, y 0 gives an entry at x
    // 389, y 2.
    knobEntry.beginEdit ({ b.getX() + (b.getWidth() - 46) / 2, b.getY() + (b.getHeight() - 20) / 2, 46, 20 },
                         knob->getTextFromValue (knob->getValue()));
}

void PartRow::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Only a double click on the row itself, inside the level number's area, starts an edit.
    if (e.eventComponent != this || ! levelTextArea.contains (e.getPosition()))
        return;

    const auto& a = levelTextArea;
    levelEntry.beginEdit ({ a.getX(), a.getY() + (a.getHeight() - 20) / 2, a.getWidth(), 20 },
                          juce::String ((int) levelSlider.getValue()));
}

//==============================================================================
void PartRow::paint (juce::Graphics& g)
{
    const auto& palette = paletteOf (*this);

    // Even and odd rows alternate fills.
    g.setColour (index % 2 == 0 ? palette.rowFill : palette.rowFillAlt);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    g.setColour (LookColours::textDim);
    g.setFont (LookFonts::regular (12.5f));
    g.drawText (juce::String (index + 1), numberArea, juce::Justification::centredRight, true);

    g.setColour (juce::Colour (categoryColour));
    g.fillRoundedRectangle (swatchArea.toFloat(), 2.0f);

    const auto lit = litSegments (meter);
    const auto m = meterArea.toFloat();
    // Ten segments with nine 2-pixel gaps: a width of 37 gives (37 - 18) / 10 = 1.9 pixels per
    // segment.
    const auto f = (m.getWidth() - 18.0f) / 10.0f;

    for (int i = 0; i < 10; ++i)
    {
        g.setColour (juce::Colour (i < lit ? meterSegmentColours[(size_t) i] : meterUnlitColour));
        g.fillRoundedRectangle (m.getX() + (float) i * (f + 2.0f), m.getY(), f, m.getHeight(), 1.0f);
    }

    g.setColour (LookColours::textLight);
    g.setFont (LookFonts::monospaced (12.5f));
    g.drawText (juce::String ((int) levelSlider.getValue()), levelTextArea, juce::Justification::centredRight, true);
}

void PartRow::resized()
{
    // Widths and heights are clamped at 0 so that a collapsed row never yields negative bounds.
    const auto hp = juce::jmax (getHeight(), 0);
    // The strip starts at x 6 and leaves 6 pixels free at each end.
    StripCutter row { 6, juce::jmax (getWidth() - 12, 0) };

    const auto place = [&] (int size, auto&& bounds)
    {
        const auto slot = row.take (size);
        bounds (slot.getStart(), slot.getLength());
    };
    const auto gap = [&] (int size) { row.take (size); };
    const auto centred = [hp] (juce::Component& c, int w, int h)
    {
        // Places a w by h control centred in its slot and vertically in the row.
        return [&c, w, h, hp] (int x, int slot) { c.setBounds (x + (slot - w) / 2, (hp - h) / 2, w, h); };
    };
    const auto lcd = [hp] (juce::Component& c)
    {
        // The displays fill their slot, with 3 pixels above and below.
        return [&c, hp] (int x, int slot) { c.setBounds (x, 3, slot, juce::jmax (hp - 6, 0)); };
    };

    place (20, [&] (int x, int slot) { numberArea = { x, 0, slot, hp }; });
    gap (8);
    place (5, [&] (int x, int slot) { swatchArea = { x + (slot - 5) / 2, (hp - 16) / 2, 5, 16 }; });
    gap (10);
    place (37, [&] (int x, int slot) { meterArea = { x + (slot - 37) / 2, (hp - 10) / 2, 37, 10 }; });
    gap (8);
    place (20, centred (muteButton, 20, 18));
    gap (3);
    place (20, centred (soloButton, 20, 18));
    gap (3);
    place (20, centred (editButton, 20, 18));
    gap (3);
    place (20, centred (previewButton, 20, 18));
    gap (8);
    place (240, lcd (*instrumentDisplay));
    gap (6);
    place (24, lcd (*outputDisplay));
    gap (10);
    place (84, [&] (int x, int slot) { levelSlider.setBounds (x, 0, slot, hp); });
    place (30, [&] (int x, int slot) { levelTextArea = { x, 0, slot, hp }; });
    gap (10);

    // The width left after the fixed slots is split into three equal slots, each with a 24 by 24
    // knob centred in it; the integer division can leave up to 2 pixels unused.
    const auto knobSlot = row.free / 3;

    for (auto* knob : { &panKnob, &reverbKnob, &chorusKnob })
        place (knobSlot, centred (*knob, 24, 24));
}
