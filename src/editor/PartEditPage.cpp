/*
 * Shows and edits one part, 0..15, of the instrument. refresh() pulls a PartState through getPart
 * and loads it into the knobs, toggles and header. Each widget turns a user change into MIDI:
 * single control changes and notes go through send, while RPN, NRPN and reset sequences go through
 * sendGroup as one buffer. A drum part switches the page to kit mode, which replaces the melodic
 * groups with a note list and per-note NRPN knobs addressed by selectedNote. The groups hold
 * non-owning pointers to widgets owned by the page, and some widgets appear in both layouts, so
 * setKitMode switches their visibility. resized() computes the group areas and their widgets'
 * bounds, and paint() draws the frames and captions from those same areas.
 */
#include "PartEditPage.h"

#include "editor/DrumNoteNames.h"
#include "editor/DrumNotesEqual.h"
#include "editor/PartEditMessages.h"
#include "editor/PartEditPageNavButton.h"
#include "editor/PartEditTexts.h"
#include "editor/PartRow.h"
#include "editor/StripCutter.h"
#include "lang/Lang.h"
#include "look/CategoryColours.h"
#include "look/LookColours.h"
#include "look/LookFonts.h"
#include "look/PaletteOf.h"
#include "look/Styling.h"
#include "plugin/ParameterMessages.h"

#include <algorithm>

namespace
{
    // Titles of soundKnobs, in controller order: knob i sends CC 71 + i.
    constexpr std::array<const char*, PartState::numSoundControllers> soundControllerLabels
    {
        "RESONANCE", "RELEASE", "ATTACK", "CUTOFF", "DECAY", "RATE", "DEPTH", "DELAY"
    };

    // Indices into soundControllerLabels.
    enum SoundController { resonance, release, attack, cutoff, decay, rate, depth, delay };

    // Titles of eqKnobs: knob i sends NRPN LSB eqBandNrpn[i] under eqNrpnMsb.
    constexpr std::array<const char*, PartState::numEqBands> eqBandLabels { "BASS", "MID", "TREBLE" };

    // The note knobs: what each shows of a DrumNote and the NRPN MSB it sends.
    struct NoteKnobSpec
    {
        const char* title;
        int minimum, maximum, defaultValue;
        bool bipolar;
        int nrpnMsb;
    };

    // Row i must match NoteKnob i and field i of drumNoteFields. Knob i shows that field of the
    // selected note and sends the row's MSB, with the note number as the LSB.
    constexpr std::array<NoteKnobSpec, 6> noteKnobSpecs
    {{
        // title      min  max  default  bipolar  MSB
        { "LEVEL",     0, 127,  127,     false,   26 },
        { "PAN",       1, 127,   64,     true,    28 },
        { "COARSE",   16, 112,   64,     true,    24 },
        { "FINE",     14, 114,   64,     true,    25 },
        { "REVERB",    0, 127,  127,     false,   29 },
        { "CHORUS",    0, 127,  127,     false,   30 },
    }};

    enum NoteKnob { levelKnob, panKnob, coarseNoteKnob, fineNoteKnob, reverbKnob, chorusKnob };

    // A melodic part previews middle C; a kit previews selectedNote instead.
    constexpr int previewNoteMelodic = 60;
    // Chosen on entering a kit when that kit lists it; otherwise the first listed note is chosen.
    constexpr int defaultSelectedNote = 38;
    // Time between a played note's note-on and its note-off.
    constexpr int playNoteMilliseconds = 400;

    // Horizontal inset of a group's content. groupTitleStrip is taken off the body height below
    // the title.
    constexpr int groupInset = 14;
    constexpr int groupTitleStrip = 22;

    juce::String decimalText (int value)    { return juce::String (value); }
    juce::String eqGainText (int value)     { return offsetText (value) + " dB"; }

    // Points at field i of a note, in NoteKnob order; i must be 0..5.
    const int* drumNoteFields (const DrumNote& n, int i)
    {
        const int* fields[] = { &n.level, &n.pan, &n.coarse, &n.fine, &n.reverb, &n.chorus };
        return fields[i];
    }
}

//==============================================================================
PartEditPage::PartEditPage (std::function<PartState (int)> getPart_, SendFunction send_,
                            SendGroupFunction sendGroup_, ProgramNameFunction programName_)
    : getPart (std::move (getPart_)), send (std::move (send_)), sendGroup (std::move (sendGroup_)),
      programName (std::move (programName_)),
      previewButton (Lang::translate ("Preview"))
{
    // The plain members.
    resetButton.setButtonText ("Reset part");
    eqOnButton.setButtonText ("ON");
    polyButton.setButtonText (Lang::translate ("POLY"));
    portamentoButton.setButtonText ("PORTAMENTO");
    noteList.setName ("Notes");
    noteList.setModel (this);
    playButton.setButtonText (Lang::translate ("Play"));

    // Header.
    prevButton = makeNavButton (true);
    nextButton = makeNavButton (false);
    // 15 steps back by one with wrap-around: (0 + 15) % 16 = 15.
    prevButton->onClick = [this] { stepPart (15); };
    nextButton->onClick = [this] { stepPart (1); };
    addAndMakeVisible (*prevButton);
    addAndMakeVisible (*nextButton);

    instrumentSelector.onClick = [this]
    {
        // The menu works on the part and state stored by the last refresh.
        PartRow::showInstrumentMenu (instrumentSelector, part, state, programName, sendGroup);
    };
    resetButton.onClick = [this] { resetPart(); };
    addAndMakeVisible (instrumentSelector);
    addAndMakeVisible (resetButton);

    previewButton.setTooltip (Lang::translate ("Hold to hear the part"));
    // The preview reads the channel and note at press time, so it follows part changes and kit
    // selection.
    previewButton.sendMessage = send;
    previewButton.getChannel = [this] { return part + 1; };
    previewButton.getNote = [this] { return kitMode ? selectedNote : previewNoteMelodic; };
    addAndMakeVisible (previewButton);

    // Sound controllers: offsets from the sound's own setting.
    for (size_t i = 0; i < soundKnobs.size(); ++i)
    {
        // Sound controllers keep the knob's own range. A double-click, or an Alt-click, returns to
        // 64, which shows as no offset from the sound.
        auto knob = std::make_unique<LcdKnob> (Lang::translate (soundControllerLabels[i]), offsetText);
        knob->setBipolar (true);
        knob->slider.setDoubleClickReturnValue (true, 64.0, juce::ModifierKeys::altModifier);
        // Index i is captured by value, so knob i always sends CC 71 + i.
        knob->onChange = [this, i] (int v) { sendSoundController ((int) i, v); };
        addAndMakeVisible (*knob);
        soundKnobs[i] = std::move (knob);
    }

    // Equaliser.
    setupToggle (eqOnButton, [this] { sendPartNrpn (eqOnNrpn, eqOnButton.getToggleState() ? 127 : 0); });

    // Gains run from 52 to 76, with 64 as the flat value that the part reset also sends.
    for (size_t i = 0; i < eqKnobs.size(); ++i)
        eqKnobs[i] = makeKnob (eqBandLabels[i], eqGainText, 52, 76, 64, true,
                               [this, i] (int v) { sendPartNrpn (eqBandNrpn[i], v); });

    // Pitch and play mode; defaults are those of a default part.
    const PartState d;
    // Coarse goes in RPN 2's MSB as whole semitones: v × 128, so the centre 64 gives 8192.
    coarseKnob    = makeKnob ("COARSE", offsetText, 16, 112, d.coarse, true, [this] (int v) { sendRpn (2, v * 128); });
    fineKnob      = makeKnob ("FINE", offsetText, 14, 114, d.fine, true, [this] (int v) { sendRpn (1, fineTuneRpnValue (v)); });
    // Bend range is also sent as semitones in the MSB: 12 gives 1536.
    bendRangeKnob = makeKnob ("BEND RANGE", decimalText, 0, 24, d.bendRange, false, [this] (int v) { sendRpn (0, v * 128); });
    portaTimeKnob = makeKnob ("PORTA TIME", decimalText, 0, 127, d.portamentoTime, false, [this] (int v) { sendController (5, v); });
    modDepthKnob  = makeKnob ("MOD DEPTH", decimalText, 0, 127, d.modDepth, false, [this] (int v) { sendRpn (5, modDepthRpnValue (v)); });

    // The toggle's on state means mono. CC126 with 1 selects mono and CC127 with 0 returns to
    // poly. The text is set here because refresh() changes the state without a notification.
    setupToggle (polyButton, [this]
    {
        const auto mono = polyButton.getToggleState();
        polyButton.setButtonText (Lang::translate (mono ? "MONO" : "POLY"));

        if (mono)
            sendController (126, 1);
        else
            sendController (127, 0);
    });
    setupToggle (portamentoButton, [this] { sendController (65, portamentoButton.getToggleState() ? 127 : 0); });

    // The groups keep raw pointers into soundKnobs and eqKnobs; those pointers stay valid only
    // while these knobs are not replaced.
    const auto& s = soundKnobs;
    melodicGroups = {
        { Lang::translate ("FILTER"),    { s[cutoff].get(), s[resonance].get() },                    nullptr,     {}, {} },
        { Lang::translate ("ENVELOPE"),  { s[attack].get(), s[decay].get(), s[release].get() },      nullptr,     {}, {} },
        { Lang::translate ("VIBRATO"),   { s[rate].get(), s[depth].get(), s[delay].get() },          nullptr,     {}, {} },
        { Lang::translate ("EQUALIZER"), { eqKnobs[0].get(), eqKnobs[1].get(), eqKnobs[2].get() },   &eqOnButton, {}, {} },
        { Lang::translate ("PITCH"),     { coarseKnob.get(), fineKnob.get(), bendRangeKnob.get() },  nullptr,     {}, {} },
        { Lang::translate ("PLAY MODE"), { portaTimeKnob.get(), modDepthKnob.get() },                nullptr,     {}, { &polyButton, &portamentoButton } },
    };

    // Kit members.
    for (size_t i = 0; i < noteKnobs.size(); ++i)
    {
        const auto& row = noteKnobSpecs[i];
        // Pan gets panText, the other bipolar knobs show offsets, and the rest show plain numbers.
        const auto formatter = i == panKnob ? panText : (row.bipolar ? offsetText : decimalText);
        // The MSB is captured per row, and the value goes to whichever note is selected when the
        // knob moves.
        noteKnobs[i] = makeKnob (row.title, formatter, row.minimum, row.maximum, row.defaultValue, row.bipolar,
                                 [this, msb = row.nrpnMsb] (int v) { sendNoteNrpn (msb, v); });
    }

    playButton.onClick = [this] { playNote (selectedNote); };
    addAndMakeVisible (playButton);

    noteList.setRowHeight (18);
    noteList.setOutlineThickness (1);
    styleLcdList (noteList);
    // Added hidden; setKitMode shows it only for a drum part.
    addChildComponent (noteList);

    std::vector<LcdKnob*> notes;
    for (auto& k : noteKnobs)
        notes.push_back (k.get());

    // FILTER and EQUALIZER reuse the melodic page's knobs and EQ button. The NOTE title starts
    // empty and showNote() fills it in.
    kitGroups = {
        { Lang::translate ("NOTES"),                            {},                                                        nullptr,     {}, {} },
        { Lang::translate ("NOTE %1").replace ("%1", {}),       notes,                                                     &playButton, {}, {} },
        { Lang::translate ("FILTER"),                           { s[cutoff].get(), s[resonance].get() },                   nullptr,     {}, {} },
        { Lang::translate ("EQUALIZER"),                        { eqKnobs[0].get(), eqKnobs[1].get(), eqKnobs[2].get() },  &eqOnButton, {}, {} },
    };

    // Puts every widget in melodic visibility first; refresh() then switches to kit mode if part 0
    // is a drum part.
    setKitMode (false);
    part = 0;
    refresh();
    repaint();
}

PartEditPage::~PartEditPage()
{
    // Detaches the model so the list box no longer calls this page's model methods while the page
    // is being destroyed.
    noteList.setModel (nullptr);
}

std::unique_ptr<LcdKnob> PartEditPage::makeKnob (const juce::String& title, std::function<juce::String (int)> formatter,
                                                 int minimum, int maximum, int defaultValue, bool bipolar,
                                                 std::function<void (int)> onChange)
{
    // Translated here, so callers pass untranslated labels.
    auto knob = std::make_unique<LcdKnob> (Lang::translate (title.toRawUTF8()), std::move (formatter));
    knob->slider.setRange ((double) minimum, (double) maximum, 1.0);
    knob->setBipolar (bipolar);
    // A double-click, or an Alt-click, returns the knob to defaultValue.
    knob->slider.setDoubleClickReturnValue (true, (double) defaultValue, juce::ModifierKeys::altModifier);
    knob->onChange = std::move (onChange);
    addAndMakeVisible (*knob);
    return knob;
}

std::unique_ptr<PartEditPage::NavButton> PartEditPage::makeNavButton (bool isPrevious)
{
    auto button = std::make_unique<NavButton> (isPrevious);
    const auto text = Lang::translate (isPrevious ? "Previous part" : "Next part");
    button->setName (text);
    button->setTooltip (text);
    return button;
}

void PartEditPage::setupToggle (juce::TextButton& button, std::function<void()> onClick)
{
    // Clicking flips the state before onClick runs, so each handler reads the new state.
    button.setClickingTogglesState (true);
    styleAccentButton (button);
    button.onClick = std::move (onClick);
    addAndMakeVisible (button);
}

//==============================================================================
void PartEditPage::sendController (int cc, int value)
{
    // With no send function the change is dropped; nothing is queued.
    if (send != nullptr)
        send (partController (part, cc, value));
}

void PartEditPage::sendSoundController (int index, int value)
{
    sendController (71 + index, value);
}

void PartEditPage::sendPartNrpn (int lsb, int value)
{
    // The parameter-number messages and the data entry must arrive together, so they go out as one
    // group through sendGroup.
    if (sendGroup == nullptr)
        return;

    juce::MidiBuffer buffer;
    // The MSB is always eqNrpnMsb here, both for the EQ switch and for the band gains.
    addNrpn (buffer, part + 1, eqNrpnMsb, lsb, value);
    sendGroup (buffer);
}

void PartEditPage::sendRpn (int rpn, int value14)
{
    if (sendGroup == nullptr)
        return;

    juce::MidiBuffer buffer;
    addRpn (buffer, part + 1, rpn, value14);
    sendGroup (buffer);
}

void PartEditPage::sendNoteNrpn (int msb, int value)
{
    if (sendGroup == nullptr)
        return;

    juce::MidiBuffer buffer;
    // The selected note is the LSB, so the value changes only that note of the kit.
    addNrpn (buffer, part + 1, msb, selectedNote, value);
    sendGroup (buffer);
}

void PartEditPage::playNote (int note)
{
    if (send == nullptr)
        return;

    // Channel 1..16; the note-on status byte takes channel - 1.
    const auto channel = juce::jlimit (0, 15, part) + 1;
    // Played at a fixed velocity of 100.
    send (juce::MidiMessage (0x90 | (channel - 1), note & 0x7F, 100));

    // The note-off holds its own copy of send: it still ends the note when
    // the page or the whole editor has gone in the meantime.
    juce::Timer::callAfterDelay (playNoteMilliseconds, [sink = send, channel, note]
    {
        sink (juce::MidiMessage (0x80 | juce::jlimit (0, 15, channel - 1), note & 0x7F, 0));
    });
}

void PartEditPage::resetPart()
{
    if (sendGroup == nullptr)
        return;

    juce::MidiBuffer buffer;
    // The reset goes out as one group, so the engine gets the whole sequence together.
    addPartResetMessages (buffer, part);

    // Choosing the drum set again returns all its notes to their defaults.
    if (kitMode)
        addKitReselectMessages (buffer, part, state);

    sendGroup (buffer);
}

void PartEditPage::stepPart (int delta)
{
    // With delta 1, part 15 wraps to (15 + 1) % 16 = 0. A negative delta would give a negative
    // remainder, which the clamp turns into 0.
    part = juce::jlimit (0, 15, (part + delta) % 16);
    refresh();
    repaint();
}

//==============================================================================
void PartEditPage::refresh()
{
    const auto ps = getPart (part);

    for (size_t i = 0; i < soundKnobs.size(); ++i)
        soundKnobs[i]->setValue (ps.soundControllers()[i]);

    // dontSendNotification keeps the loading of a state from sending its own MIDI back.
    eqOnButton.setToggleState (ps.eqOn, juce::dontSendNotification);

    for (size_t i = 0; i < eqKnobs.size(); ++i)
    {
        eqKnobs[i]->setValue (ps.eqGains()[i]);
        eqKnobs[i]->setDimmed (! ps.eqOn);
    }

    coarseKnob->setValue (ps.coarse);
    fineKnob->setValue (ps.fine);
    bendRangeKnob->setValue (ps.bendRange);
    modDepthKnob->setValue (ps.modDepth);
    portaTimeKnob->setValue (ps.portamentoTime);
    // Portamento time is dimmed while portamento is off, as the EQ gains are while the EQ is off.
    portaTimeKnob->setDimmed (! ps.portamento);

    portamentoButton.setToggleState (ps.portamento, juce::dontSendNotification);
    polyButton.setToggleState (ps.mono, juce::dontSendNotification);
    polyButton.setButtonText (Lang::translate (ps.mono ? "MONO" : "POLY"));

    instrumentSelector.setText (instrumentName (ps, programName));

    // Melodic programs are coloured by family of eight: program 25 gives familyColours[3]. Drum
    // parts use the kit colour.
    const auto colour = ps.drum ? drumKitColour : familyColours[(size_t) juce::jlimit (0, 15, ps.program / 8)];

    // Only the swatch is repainted, and only when the colour changed.
    if (colour != categoryColour)
    {
        categoryColour = colour;
        repaint (swatchArea.getIntersection (getLocalBounds()));
    }

    // Computed before state is overwritten, so it tells whether the new drum notes differ from the
    // ones shown last.
    const auto notesChanged = ! drumNotesEqual (ps.drumNotes, state.drumNotes);
    state = ps;

    // The mode switches before refreshKit, so the kit widgets are already visible and laid out.
    if (ps.drum != kitMode)
        setKitMode (ps.drum);

    if (kitMode)
        refreshKit (ps, notesChanged);
}

void PartEditPage::refreshKit (const PartState& ps, bool notesChanged)
{
    // The note list is rebuilt only when the kit program changes; edits inside the same kit keep
    // the list and the selection.
    if (ps.program != kitProgram)
    {
        kitProgram = ps.program;
        kitNotes.clear();

        // Only notes that have a name in this kit are listed.
        for (int note = 0; note < PartState::numDrumNotes; ++note)
            if (drumNoteName (kitProgram, note).isNotEmpty())
                kitNotes.push_back (note);

        const auto listed = [this] (int note) { return std::find (kitNotes.begin(), kitNotes.end(), note) != kitNotes.end(); };

        // A kept note stays selected. Otherwise note 38 is used if listed, then the first listed
        // note, and an empty kit gives 0.
        if (! listed (selectedNote))
            selectedNote = listed (defaultSelectedNote) ? defaultSelectedNote : (kitNotes.empty() ? 0 : kitNotes.front());

        // Updated before selectRow so that the row exists in the list box.
        noteList.updateContent();

        const auto found = std::find (kitNotes.begin(), kitNotes.end(), selectedNote);

        if (found != kitNotes.end())
        {
            const auto row = (int) (found - kitNotes.begin());
            // Selecting the row also calls selectedRowsChanged, which shows that note.
            noteList.selectRow (row);
            noteList.scrollToEnsureRowIsOnscreen (row);
        }
    }

    // Runs on every refresh, so the note knobs follow the state even when the list is unchanged.
    showNote();

    // Repainted so the dots marking edited notes follow the new values.
    if (notesChanged)
        noteList.repaint();
}

void PartEditPage::showNote()
{
    const auto n = juce::jlimit (0, 127, selectedNote);
    const auto& note = state.drumNotes[(size_t) n];

    for (size_t i = 0; i < noteKnobs.size(); ++i)
        noteKnobs[i]->setValue (*drumNoteFields (note, (int) i));

    // Reverb and chorus return to the note's own sends in this set; the
    // other four defaults are the same for every note.
    const auto d = state.defaultDrumNote (n);
    noteKnobs[reverbKnob]->slider.setDoubleClickReturnValue (true, (double) d.reverb, juce::ModifierKeys::altModifier);
    noteKnobs[chorusKnob]->slider.setDoubleClickReturnValue (true, (double) d.chorus, juce::ModifierKeys::altModifier);

    // The title shows the note number and the kit's name for it; the group is repainted only when
    // the text changes.
    const auto title = Lang::translate ("NOTE %1").replace ("%1", juce::String (selectedNote))
                     + "  " + drumNoteName (kitProgram, selectedNote).toUpperCase();

    auto& group = kitGroups[1];

    if (title != group.title)
    {
        group.title = title;
        repaint (group.area.getIntersection (getLocalBounds()));
    }
}

void PartEditPage::setKitMode (bool on)
{
    kitMode = on;
    resetButton.setButtonText (Lang::translate (on ? "Reset kit" : "Reset part"));

    // Both lists are hidden before one is shown. Shared widgets, such as the filter knobs, the EQ
    // knobs and the EQ button, sit in both lists and would otherwise end up hidden.
    const auto setShown = [] (std::vector<Group>& groups, bool shown)
    {
        for (auto& group : groups)
        {
            for (auto* knob : group.knobs)
                knob->setVisible (shown);

            for (auto* toggle : group.toggles)
                toggle->setVisible (shown);

            if (group.headerButton != nullptr)
                group.headerButton->setVisible (shown);
        }
    };

    setShown (melodicGroups, false);
    setShown (kitGroups, false);
    setShown (on ? kitGroups : melodicGroups, true);
    noteList.setVisible (on);

    // The group areas and the reset button's text differ between modes, so the layout is redone.
    resized();
    repaint();
}

//==============================================================================
int PartEditPage::getNumRows()
{
    return (int) kitNotes.size();
}

void PartEditPage::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Guards against rows outside the current list, which the list box may still ask for after the
    // list has changed.
    if (! juce::isPositiveAndBelow (row, (int) kitNotes.size()))
        return;

    const auto note = kitNotes[(size_t) row];
    const auto& palette = paletteOf (*this);
    auto text = palette.accent;

    if (selected)
    {
        g.setColour (palette.accent);
        g.fillRect (0, 0, width, height);
        text = LookColours::textDark;
    }

    g.setColour (text);
    g.setFont (LookFonts::monospaced (12.5f));
    g.drawText (juce::String (note), 8, 0, 28, height, juce::Justification::centredLeft, true);
    g.drawText (drumNoteName (kitProgram, note), 38, 0, juce::jmax (0, width - 58), height,
                juce::Justification::centredLeft, true);

    // The dot marks a note whose settings differ from its defaults.
    if (! state.isDrumNoteAtDefault (note))
        g.fillEllipse ((float) width - 16.0f, (float) height / 2.0f - 2.5f, 5.0f, 5.0f);
}

void PartEditPage::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    // A click plays the row's note; the selection itself is handled by selectedRowsChanged.
    if (juce::isPositiveAndBelow (row, (int) kitNotes.size()))
        playNote (kitNotes[(size_t) row]);
}

void PartEditPage::selectedRowsChanged (int row)
{
    if (! juce::isPositiveAndBelow (row, (int) kitNotes.size()))
        return;

    // selectedNote drives the note knobs, sendNoteNrpn and the kit preview.
    selectedNote = kitNotes[(size_t) row];
    showNote();
}

//==============================================================================
void PartEditPage::paint (juce::Graphics& g)
{
    const auto& palette = paletteOf (*this);
    const auto label = partLabelSlot();
    const auto& a = partLabelArea;
    const auto w = label.area.getWidth();

    g.setColour (LookColours::textLight);
    g.setFont (LookFonts::bold (18.0f));
    // The part number is drawn just after the PART label, using the label's measured width.
    g.drawText (juce::String (part + 1), a.getX() + w, a.getY(), juce::jmax (0, a.getWidth() - w), a.getHeight(),
                juce::Justification::centredLeft, false);

    g.setColour (juce::Colour (categoryColour));
    g.fillRoundedRectangle (swatchArea.toFloat(), 2.0f);

    // Only the current mode's groups are framed, using the areas set by resized().
    for (const auto& group : kitMode ? kitGroups : melodicGroups)
    {
        const auto r = group.area;
        g.setColour (palette.rowFill);
        g.fillRoundedRectangle (r.toFloat(), 5.0f);
        g.setColour (palette.outline);
        g.drawRoundedRectangle ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f,
                                (float) juce::jmax (0, r.getWidth() - 1), (float) juce::jmax (0, r.getHeight() - 1),
                                5.0f, 1.0f);
    }

    // Group titles, the bold ones, are light; the label and the help dim.
    for (const auto& slot : captionSlots())
    {
        g.setColour (slot.font.isBold() ? LookColours::textLight : LookColours::textDim);
        drawTextSlot (g, slot);
    }
}

TextSlot PartEditPage::partLabelSlot() const
{
    const auto label = Lang::translate ("PART");
    const auto font = LookFonts::regular (11.0f);
    // The label's width is its text width plus 6 pixels of padding.
    const auto w = juce::roundToInt (font.getStringWidthFloat (label)) + 6;
    const auto& a = partLabelArea;
    return { label, { a.getX(), a.getY(), juce::jmax (0, w), a.getHeight() }, font };
}

std::vector<TextSlot> PartEditPage::captionSlots() const
{
    std::vector<TextSlot> slots { partLabelSlot() };

    for (const auto& group : kitMode ? kitGroups : melodicGroups)
    {
        const auto r = group.area;
        // The title sits at the top of the same inner rectangle that layOutGroup uses, at most 18
        // pixels high.
        slots.push_back ({ group.title, { r.getX() + groupInset, r.getY() + 8, juce::jmax (0, r.getWidth() - 2 * groupInset),
                                          juce::jmin (18, juce::jmax (0, r.getHeight() - 16)) },
                           LookFonts::bold (14.0f) });
    }

    slots.push_back ({ Lang::translate (kitMode
                           ? "Click a note to hear it. Note settings apply from the next hit; choosing another kit resets them. Pan moves the note from its factory position; Reverb and Chorus are its share of the part's sends. Tracks can also use NRPN."
                           : "Filter, envelope and vibrato values are relative to the factory sound (0 = unchanged); double-click a knob to reset it. Tracks can also change these settings with MIDI controllers and RPN."),
                       helpArea, LookFonts::regular (11.0f), juce::Justification::centredLeft, 2, 0.9f });
    return slots;
}

void PartEditPage::lookAndFeelChanged()
{
    // The look can change fonts and therefore text widths, so the header is measured again.
    resized();
}

void PartEditPage::resized()
{
    const auto W = getWidth();
    const auto H = getHeight();

    // Header strip.
    const auto h = juce::jmin (H, 32);
    // Header buttons leave 2 pixels above and below within the strip.
    const auto buttonHeight = juce::jmax (0, h - 4);
    StripCutter left { 0, W };

    const auto prev = left.take (30);
    prevButton->setBounds (prev.getStart(), 2, prev.getLength(), buttonHeight);
    left.take (10);
    const auto label = left.take (76);
    partLabelArea = { label.getStart(), 0, label.getLength(), h };
    const auto swatch = left.take (5);
    // A 5 × 20 swatch, centred in its 5-pixel slot and vertically in the strip.
    swatchArea = { swatch.getStart() + (swatch.getLength() - 5) / 2, (h - 20) / 2, 5, 20 };
    left.take (10);

    // From the right, in the same cutter: what is left after the left side.
    auto right = left.x + left.free;
    // Takes widths from the right end without passing left.x: with 40 pixels free, takeRight(100)
    // gives a 40-pixel slot and leaves nothing.
    const auto takeRight = [&] (int size)
    {
        const auto slot = juce::jlimit (0, juce::jmax (0, right - left.x), size);
        right -= slot;
        return std::pair { right, slot };
    };

    const auto resetWidth = textButtonWidth (resetButton, 28, 100, Lang::translate (kitMode ? "Reset part" : "Reset kit"));
    const auto [resetX, resetW] = takeRight (resetWidth);
    resetButton.setBounds (resetX, 2, resetW, buttonHeight);
    takeRight (10);

    const auto previewFont = getLookAndFeel().getTextButtonFont (previewButton, 28);
    // The preview button is at least 84 wide, or its text width plus 24 pixels.
    const auto previewWidth = juce::jmax (84, juce::roundToInt (previewFont.getStringWidthFloat (previewButton.getButtonText())) + 24);
    const auto [previewX, previewW] = takeRight (previewWidth);
    previewButton.setBounds (previewX, 2, previewW, buttonHeight);
    takeRight (16);

    const auto [nextX, nextW] = takeRight (30);
    nextButton->setBounds (nextX, 2, nextW, buttonHeight);
    takeRight (8);

    // The instrument selector fills whatever remains between the two sides.
    instrumentSelector.setBounds (left.x, 1, juce::jmax (0, right - left.x), juce::jmax (0, h - 2));

    // Help at the bottom, the content area between.
    const auto y0 = juce::jmin (H, h + 12);
    const auto belowStrip = H - y0;
    const auto helpHeight = juce::jmin (belowStrip, 32);
    helpArea = { 6, H - helpHeight, juce::jmax (0, W - 12), helpHeight };
    const auto A = belowStrip - helpHeight;

    if (kitMode)
    {
        // The note list's group is at most 250 wide and runs the full content height, less 4
        // pixels.
        const auto L = juce::jmin (W, 250);
        auto& notes = kitGroups[0];
        notes.area = { 0, y0, L, juce::jmax (0, A - 4) };
        noteList.setBounds (notes.area.getX() + groupInset, notes.area.getY() + 30,
                            juce::jmax (0, notes.area.getWidth() - 2 * groupInset),
                            juce::jmax (0, juce::jmax (0, notes.area.getHeight() - 16) - groupTitleStrip));

        const auto gap = juce::jmin (W - L, 10);
        const auto columnX = L + gap;
        const auto columnWidth = juce::jmax (0, W - columnX);
        // Three groups are stacked with two 10-pixel gaps: A = 400 gives (400 - 24) / 3 = 125,
        // which is capped at 122.
        const auto stackHeight = juce::jmax (0, juce::jmin (122, (A - 24) / 3));
        auto y = y0;
        auto remaining = juce::jmax (0, A);

        for (size_t i = 1; i < kitGroups.size(); ++i)
        {
            const auto groupHeight = juce::jmin (remaining, stackHeight);
            kitGroups[i].area = { columnX, y, columnWidth, groupHeight };
            y += groupHeight;
            remaining -= groupHeight;
            // Each gap is cut to what remains, so a short area never gives a group a negative
            // height or position.
            const auto after = juce::jmin (remaining, 10);
            y += after;
            remaining -= after;
        }

        for (auto& group : kitGroups)
            layOutGroup (group);
    }
    else
    {
        const auto n = (int) melodicGroups.size();
        // Two groups per row: 6 groups give 3 rows.
        const auto rows = (n + 1) / 2;
        // With A = 400: (400 - 30 + 6) / 3 = 125, capped at 122.
        const auto rowHeight = juce::jmax (0, juce::jmin (122, (A - 10 * rows + 6) / rows));
        const auto c = juce::jmax (0, (W - 10) / 2);

        for (int i = 0; i < n; ++i)
        {
            auto& group = melodicGroups[(size_t) i];
            // Even indices go in the left column and odd ones in the right, with a 10-pixel gap
            // between columns and between rows.
            group.area = { (i % 2) * (c + 10), y0 + (i / 2) * (rowHeight + 10), c, rowHeight };
            layOutGroup (group);
        }
    }
}

void PartEditPage::layOutGroup (Group& group)
{
    const auto& r = group.area;
    const auto inner = juce::Rectangle<int> (r.getX() + groupInset, r.getY() + 8,
                                             juce::jmax (0, r.getWidth() - 2 * groupInset),
                                             juce::jmax (0, r.getHeight() - 16));

    if (group.headerButton != nullptr)
    {
        // The Play button is 60 wide; the other header buttons, such as the EQ switch, are 48.
        const auto M = group.headerButton == &playButton ? 60 : 48;
        group.headerButton->setBounds (inner.getRight() - M, r.getY() + 7, M, 22);
    }

    // The body starts 30 pixels below the group top, under the title strip.
    const auto bodyY = r.getY() + 30;
    const auto bodyHeight = juce::jmax (0, inner.getHeight() - groupTitleStrip);
    StripCutter body { inner.getX(), inner.getWidth() };

    if (! group.toggles.empty())
    {
        const auto columnWidth = juce::jmin (inner.getWidth(), 100);
        const auto x = body.take (columnWidth).getStart();
        const auto count = (int) group.toggles.size();
        // The toggles' total height is 24 each plus 8 between: 2 toggles give 56, which is centred
        // in the body and then shared out so no toggle overruns.
        auto leftOfS = count * 32 - 8;
        auto y = bodyY + 4 + (juce::jmax (0, bodyHeight - 8) - leftOfS) / 2;

        for (auto* toggle : group.toggles)
        {
            const auto toggleHeight = juce::jmin (leftOfS, 24);
            toggle->setBounds (x, y, columnWidth, toggleHeight);
            leftOfS -= toggleHeight;
            const auto gap = juce::jmin (leftOfS, 8);
            y += toggleHeight + gap;
            leftOfS -= gap;
        }

        body.take (8);
    }

    if (! group.knobs.empty())
    {
        // Knobs share the remaining width, up to 84 each: 3 knobs in 300 pixels get 84, and in 180
        // pixels get 60.
        const auto knobWidth = juce::jmin (84, body.free / (int) group.knobs.size());

        for (auto* knob : group.knobs)
        {
            const auto slot = body.take (knobWidth);
            knob->setBounds (slot.getStart(), bodyY, slot.getLength(), bodyHeight);
        }
    }
}
