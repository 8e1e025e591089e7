#include "SoundEngine.h"
#include "engine/ChannelMessage.h"

#include "gm2/Gm2ChorusTypes.h"
#include "gm2/Gm2ReverbTypes.h"

#include <bit>

namespace
{
    // SoundFont generators that the engine drives.
    enum Generator
    {
        genVibLfoToPitch = 6,  genFilterFc = 8,      genFilterQ = 9,        genChorusSend = 15,
        genReverbSend = 16,    genPan = 17,          genVibLfoDelay = 23,   genVibLfoFreq = 24,
        genVolEnvAttack = 34,  genVolEnvDecay = 36,  genVolEnvRelease = 38, genAttenuation = 48,
        genCoarseTune = 51,    genFineTune = 52
    };

    /** A sound controller that sets a time: timecents per controller step away from 64. */
    struct EnvelopeController
    {
        int controller;     // 0 = CC71 ... 7 = CC78
        int generator;
        int scaleAbove;     // above 64
        int scaleAtOrBelow; // at or below 64
    };

    //                                         controller  generator          above  at/below
    constexpr EnvelopeController envelopeControllers[] =
    {
        { 2, genVolEnvAttack,  160, 80 },   // attack, CC73
        { 4, genVolEnvDecay,    80, 80 },   // decay, CC75
        { 1, genVolEnvRelease,  80, 80 },   // release, CC72
        { 7, genVibLfoDelay,    60, 60 },   // vibrato delay, CC78
    };

    constexpr int numEnvelopeControllers = (int) std::size (envelopeControllers);

    /** The row of a sound controller in envelopeControllers, or -1. */
    int findEnvelopeController (int index) noexcept
    {
        for (int r = 0; r < numEnvelopeControllers; ++r)
            if (envelopeControllers[r].controller == index)
                return r;

        return -1;
    }

    constexpr int timecentsMin = -12000, timecentsMax = 8000;

    enum { channelModeOmniOffPoly = 2, channelModeOmniOffMono = 3, portamentoEachNote = 0 };

    constexpr int privateNrpnMsb = 88;

    /** Applies a change to a settings word without losing a whole-word store
        that another thread makes meanwhile: the change is re-applied to the
        newer word until the exchange succeeds. */
    template <typename Settings, typename Unpack, typename Pack, typename Change>
    void updateWord (std::atomic<uint64_t>& word, Unpack unpack, Pack pack, Change change) noexcept
    {
        auto expected = word.load();

        for (;;)
        {
            Settings settings = unpack (expected);
            change (settings);

            if (word.compare_exchange_weak (expected, pack (settings)))
                return;
        }
    }
}

//==============================================================================
bool SoundEngine::isPartSilenced (int part) const noexcept
{
    part = juce::jlimit (0, numParts - 1, part);

    if (muted[(size_t) part].load())
        return true;

    for (const auto& solo : soloed)
        if (solo.load())
            return ! soloed[(size_t) part].load();

    return false;
}

//==============================================================================
void SoundEngine::applySilencing() noexcept
{
    // Cut a part the moment it becomes silenced; coming back sends nothing.
    // Its held keys are let go first: in mono or legato play the synthesiser
    // remembers them, and a later note-off would go back to one and sound it.
    for (int part = 0; part < numParts; ++part)
    {
        const auto silence = isPartSilenced (part);

        if (silence && ! silenced[(size_t) part])
        {
            auto& held = keysHeld[(size_t) part];

            for (int key = 0; held.any() && key < numKeys; ++key)
            {
                if (held[(size_t) key])
                {
                    fluid->fluid_synth_noteoff (synth, part, key);
                    held.reset ((size_t) key);
                }
            }

            fluid->fluid_synth_all_sounds_off (synth, part);
            partsCut |= 1u << part;
            partsDue[(size_t) part].keys = {};
        }

        silenced[(size_t) part] = silence;
    }
}

int SoundEngine::mapKey (int part, int key) const noexcept
{
    return parts[(size_t) part].drum ? key : juce::jlimit (0, 127, key + keyShift);
}

void SoundEngine::interpretEvent (const uint8_t* data, int numBytes) noexcept
{
    if (! isWholeChannelMessage (data, numBytes))
        return;

    const int status = data[0];
    const auto dataBytes = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
    const auto part = status & 0x0f;
    const auto d1 = (int) data[1];
    const auto d2 = dataBytes > 1 ? (int) data[2] : 0;

    // Not only a note-on starts voices: in mono or legato play a note-off
    // goes back to the key still held. A part given any message counts as
    // sounding until the voice list is next read.
    partsSounding |= 1u << part;

    // Notes, the messages that end or reset the sound and the controllers
    // given once per block wait or join what waits; anything else comes
    // after what waits for its part.
    const auto type = status & 0xf0;
    const bool joinsDue = type == 0x80 || type == 0x90 || type == 0xd0 || type == 0xe0
                       || (type == 0xb0 && (d1 == 1 || d1 == 7 || d1 == 10 || d1 == 11 || d1 == 120
                                            || d1 == 121 || d1 == 123 || d1 == 126 || d1 == 127));

    // A parameter selection touches no voice, but must come after a reset
    // of all controllers that waits, which closes the selection.
    const bool selects = type == 0xb0 && d1 >= 98 && d1 <= 101 && ! partsDue[(size_t) part].reset;

    if (! joinsDue && ! selects && (partsWithDue & (1u << part)) != 0)
        giveDue (part, false);

    switch (type)
    {
        case 0x90:
            if (d2 > 0)
            {
                if (! silenced[(size_t) part])
                {
                    auto& due = markDue (part);
                    const auto bit = uint64_t (1) << (d1 & 63);
                    due.keys[(size_t) (d1 >> 6)] |= bit;
                    due.releaseAfter[(size_t) (d1 >> 6)] &= ~bit;
                    due.velocity[(size_t) d1] = (uint8_t) d2;
                    due.lastKey = d1;
                }

                break;
            }
            [[fallthrough]];

        case 0x80:
        {
            // A note-on still due is let go right after it starts. Other
            // note-offs are never dropped: a note may have started before its
            // part was silenced.
            auto& due = partsDue[(size_t) part];
            const auto bit = uint64_t (1) << (d1 & 63);

            if ((due.keys[(size_t) (d1 >> 6)] & bit) != 0)
                due.releaseAfter[(size_t) (d1 >> 6)] |= bit;
            else
                letGo (part, d1);

            break;
        }

        case 0xa0:
            fluid->fluid_synth_key_pressure (synth, part, mapKey (part, d1), d2);
            break;

        case 0xb0:
            controlChange (part, d1, d2);
            break;

        case 0xc0:
        {
            auto& p = parts[(size_t) part];
            p.bankMsb = pendingBankMsb[(size_t) part];
            p.bankLsb = pendingBankLsb[(size_t) part];
            p.program = d1;

            if (p.bankMsb == 120)
                p.drum = true;
            else if (p.bankMsb == 121)
                p.drum = false;

            p.resetDrumNotes();
            selectProgram (part);
            packPart (part);
            break;
        }

        case 0xd0:
            setControllerDue (part, pressure, d1);
            break;

        case 0xe0:
            setControllerDue (part, bend, d2 * 128 + d1);
            break;

        default:
            break;
    }
}

fluid_voice_t* const* SoundEngine::findNoteVoices (int part, int key, unsigned int& highestId) noexcept
{
    // The voices that one note-on started share the highest id on its key.
    fluid->fluid_synth_get_voicelist (synth, voiceList.data(), maxVoices, -1);
    highestId = 0;
    bool found = false;

    for (auto* voice : voiceList)
    {
        if (voice == nullptr)
            break;

        if (fluid->fluid_voice_get_channel (voice) == part && fluid->fluid_voice_get_key (voice) == key)
        {
            const auto id = fluid->fluid_voice_get_id (voice);
            highestId = found ? juce::jmax (highestId, id) : id;
            found = true;
        }
    }

    return found ? voiceList.data() : nullptr;
}

void SoundEngine::noteOn (int part, int d1, int velocity) noexcept
{
    if (silenced[(size_t) part])
        return;

    const bool cutPending = (partsCut & (1u << part)) != 0;
    partsCut &= ~(1u << part);

    const auto& p = parts[(size_t) part];
    const auto key = mapKey (part, d1);
    fluid->fluid_synth_noteon (synth, part, key, velocity);
    keysHeld[(size_t) part].set ((size_t) key);

    if (cutPending)
        silenceCutVoices (part, key);

    auto matches = [&] (fluid_voice_t* voice, int wantedKey, unsigned int id)
    {
        return fluid->fluid_voice_get_channel (voice) == part
            && fluid->fluid_voice_get_key (voice) == wantedKey
            && fluid->fluid_voice_get_id (voice) == id;
    };

    // Envelope times set by controllers must stay within the generators'
    // range once added to the sound's own time: the channel offset is
    // measured against the note's first voice. Like every channel offset it
    // waits for the synthesiser's next block, where only the last one
    // measured is heard, by the voices that were playing and the new ones
    // alike.
    const auto* controllers = p.soundControllers();
    const bool envelopeEdited = std::any_of (std::begin (envelopeControllers), std::end (envelopeControllers),
                                             [controllers] (const auto& row) { return controllers[row.controller] != 64; });

    if (envelopeEdited)
    {
        unsigned int id = 0;

        if (auto* const* voices = findNoteVoices (part, key, id))
        {
            for (int i = 0; i < maxVoices && voices[i] != nullptr; ++i)
            {
                if (! matches (voices[i], key, id))
                    continue;

                for (int r = 0; r < numEnvelopeControllers; ++r)
                {
                    const auto& row = envelopeControllers[r];
                    const auto v = controllers[row.controller];

                    if (v == 64)
                        continue;

                    const auto base = fluid->fluid_voice_gen_get (voices[i], row.generator);
                    const auto scale = v > 64 ? row.scaleAbove : row.scaleAtOrBelow;
                    const auto target = juce::jlimit ((float) timecentsMin, (float) timecentsMax,
                                                      (float) ((v - 64) * scale) + juce::jmax (base, (float) timecentsMin));
                    setChannelGen (part, row.generator, target - base);
                }

                break;
            }
        }
    }

    // A drum key plays with its own edits: sends always, level, pan and
    // tuning only where the note was edited.
    if (p.drum)
    {
        const auto& note = p.drumNotes[(size_t) d1];
        unsigned int id = 0;

        if (auto* const* voices = findNoteVoices (part, d1, id))
        {
            const auto attenuation = note.level < 1 ? 1440.0f : (float) (-400.0 * std::log10 (note.level / 127.0));
            const auto panOffset = (float) ((note.pan - 64) / 63.0 * 500.0);
            const bool edited = note.level != 127 || note.pan != 64 || note.coarse != 64 || note.fine != 64;

            for (int i = 0; i < maxVoices && voices[i] != nullptr; ++i)
            {
                auto* voice = voices[i];

                if (! matches (voice, d1, id))
                    continue;

                fluid->fluid_voice_gen_set (voice, genReverbSend, (float) note.reverb * 1000.0f / 127.0f);
                fluid->fluid_voice_update_param (voice, genReverbSend);
                fluid->fluid_voice_gen_set (voice, genChorusSend, (float) note.chorus * 1000.0f / 127.0f);
                fluid->fluid_voice_update_param (voice, genChorusSend);

                if (! edited)
                    continue;

                auto increment = [&] (int generator, float amount)
                {
                    if (amount != 0.0f)
                    {
                        fluid->fluid_voice_gen_incr (voice, generator, amount);
                        fluid->fluid_voice_update_param (voice, generator);
                    }
                };

                increment (genAttenuation, attenuation);
                increment (genCoarseTune, (float) (note.coarse - 64));
                increment (genFineTune, (float) (note.fine - 64));

                const auto pan = fluid->fluid_voice_gen_get (voice, genPan);
                increment (genPan, juce::jlimit (-500.0f, 500.0f, pan + panOffset) - pan);
            }
        }
    }

    // Voice edits wait in the synthesiser's queue until its next API call
    // returns; this one makes them sound from the note's first sample.
    if (p.drum || envelopeEdited || cutPending)
        fluid->fluid_synth_get_active_voice_count (synth);

    if (velocity > activity[(size_t) part].load())
        activity[(size_t) part].store (velocity);
}

void SoundEngine::setControllerDue (int part, ChannelController controller, int value) noexcept
{
    controllersDue[(size_t) part][(size_t) controller] = value;
    controllersDueMask[(size_t) part] |= 1u << controller;
}

void SoundEngine::giveControllers (int part) noexcept
{
    auto& due = controllersDueMask[(size_t) part];

    while (due != 0)
    {
        const auto controller = std::countr_zero (due);
        const auto value = controllersDue[(size_t) part][(size_t) controller];
        due &= due - 1;

        switch (controller)
        {
            case wheel:      fluid->fluid_synth_cc (synth, part, 1, value); break;
            case volume:     fluid->fluid_synth_cc (synth, part, 7, value); break;
            case pan:        fluid->fluid_synth_cc (synth, part, 10, value); break;
            case expression: fluid->fluid_synth_cc (synth, part, 11, value); break;
            case bend:       fluid->fluid_synth_pitch_bend (synth, part, value); break;
            default:         fluid->fluid_synth_channel_pressure (synth, part, value); break;
        }
    }
}

void SoundEngine::setChannelGen (int part, int generator, float value) noexcept
{
    channelGensDue[(size_t) part][(size_t) generator] = value;
    channelGensDueMask[(size_t) part] |= uint64_t (1) << generator;
}

void SoundEngine::giveChannelGens() noexcept
{
    for (int part = 0; part < numParts; ++part)
    {
        // A part whose reset of all controllers still waits keeps what is
        // due for after it.
        if (partsDue[(size_t) part].reset)
            continue;

        giveControllers (part);

        auto& due = channelGensDueMask[(size_t) part];
        const bool reset = (partsGensReset & (1u << part)) != 0;

        while (due != 0)
        {
            const auto generator = std::countr_zero (due);
            const auto value = channelGensDue[(size_t) part][(size_t) generator];
            due &= due - 1;

            if (reset || fluid->fluid_synth_get_gen (synth, part, generator) != value)
                fluid->fluid_synth_set_gen (synth, part, generator, value);
        }

        partsGensReset &= ~(1u << part);
    }
}

void SoundEngine::dropChannelGens (int part) noexcept
{
    channelGensDueMask[(size_t) part] = 0;
}

bool SoundEngine::soundFontNrpn (int part, int value) noexcept
{
    // A data entry on a SoundFont NRPN (MSB 120, LSB below 100) sets the
    // offset of the generator its select messages picked, as the synthesiser
    // itself would, but through the offsets due: the synthesiser is never
    // given one to apply at once.
    int msb = 0, lsb = 0, dataLsb = 0;
    fluid->fluid_synth_get_cc (synth, part, 99, &msb);
    fluid->fluid_synth_get_cc (synth, part, 98, &lsb);
    fluid->fluid_synth_get_cc (synth, part, 38, &dataLsb);

    if (msb != 120 || lsb >= 100)
        return false;

    auto& select = soundFontNrpnSelect[(size_t) part];

    if (juce::isPositiveAndBelow (select, numGenerators))
    {
        const auto steps = juce::jlimit (-8192, 8192, value * 128 + dataLsb - 8192);
        setChannelGen (part, select, (float) steps * soundFontNrpnScale[(size_t) select]);
    }

    select = 0;
    return true;
}

void SoundEngine::measureSoundFontNrpnScales()
{
    // Read back from a channel of the new synthesiser, which has no voices
    // yet: 128 data steps above the centre on each generator. The reset
    // clears what the reading left behind.
    constexpr int channel = 0;

    for (int generator = 0; generator < numGenerators; ++generator)
    {
        fluid->fluid_synth_cc (synth, channel, 99, 120);
        fluid->fluid_synth_cc (synth, channel, 98, generator);
        fluid->fluid_synth_cc (synth, channel, 38, 0);
        fluid->fluid_synth_cc (synth, channel, 6, 65);
        soundFontNrpnScale[(size_t) generator] = fluid->fluid_synth_get_gen (synth, channel, generator) / 128.0f;
    }

    fluid->fluid_synth_system_reset (synth);
    soundFontNrpnSelect.fill (0);
    channelGensDueMask.fill (0);
    controllersDueMask.fill (0);
}

void SoundEngine::keepCut (int part) noexcept
{
    // All sound off only marks voices to finish until the synthesiser renders
    // a block of its own; whatever lets keys go before then would turn them
    // back into their releases. Cut again, once, before it renders.
    if ((partsCut & (1u << part)) != 0)
        partsRecut |= 1u << part;
}

void SoundEngine::letGo (int part, int d1) noexcept
{
    // A note-off reads the channel's controllers where it goes back to a key
    // still held (mono or legato play).
    giveControllers (part);
    const auto key = mapKey (part, d1);
    fluid->fluid_synth_noteoff (synth, part, key);
    keysHeld[(size_t) part].reset ((size_t) key);
    keepCut (part);
}

int SoundEngine::voicesOf (int part) noexcept
{
    if (! partVoicesRead)
    {
        partVoices.fill (0);
        fluid->fluid_synth_get_voicelist (synth, voiceList.data(), maxVoices, -1);

        for (auto* voice : voiceList)
        {
            if (voice == nullptr)
                break;

            const auto channel = fluid->fluid_voice_get_channel (voice);

            if (juce::isPositiveAndBelow (channel, numParts))
                ++partVoices[(size_t) channel];
        }

        partVoicesRead = true;
    }

    return partVoices[(size_t) part];
}

SoundEngine::PartDue& SoundEngine::markDue (int part) noexcept
{
    partsWithDue |= 1u << part;
    return partsDue[(size_t) part];
}

bool SoundEngine::takeRoom (int events) noexcept
{
    if (events > eventRoom)
        return false;

    eventRoom -= events;
    return true;
}

void SoundEngine::giveDue (int part, bool rendering) noexcept
{
    const auto bit = 1u << part;
    auto& due = partsDue[(size_t) part];

    // What ends or resets the sound costs about one event per voice of the
    // channel (nine for a reset).
    const auto voices = (partsWithDue & bit) != 0 && (due.reset || due.mode || due.notesOff || due.cut) ? voicesOf (part) : 0;

    if (due.reset)
    {
        if (! takeRoom (10 * voices))
            return;

        // The reset zeroes the synthesiser's portamento time, which the part
        // keeps: given back.
        fluid->fluid_synth_cc (synth, part, 121, 0);
        fluid->fluid_synth_cc (synth, part, 5, parts[(size_t) part].portamentoTime);
        fluid->fluid_synth_pitch_wheel_sens (synth, part, parts[(size_t) part].bendRange);
        due.reset = false;
        keepCut (part);
    }

    // Setting a channel's mode lets go of its notes, and of no other's.
    if (due.mode)
    {
        if (! takeRoom (3 * voices))
            return;

        fluid->fluid_synth_all_notes_off (synth, part);
        applyChannelMode (part);
        due.mode = false;
        keepCut (part);
    }

    if (due.notesOff)
    {
        if (! takeRoom (voices))
            return;

        fluid->fluid_synth_all_notes_off (synth, part);
        due.notesOff = false;
        keepCut (part);
    }

    // A note-on after the cut silences the cut voices one by one: two
    // events each.
    if (due.cut)
    {
        if (! takeRoom (3 * voices))
            return;

        fluid->fluid_synth_all_sounds_off (synth, part);
        due.cut = false;
        partsCut |= bit;
        partsRecut &= ~bit;
    }

    // Cut again right before the synthesiser renders, not at every message
    // that lets go: one pass over the part's voices per block.
    if (rendering && (partsRecut & bit) != 0)
    {
        partsRecut &= ~bit;

        if ((partsCut & bit) != 0)
            fluid->fluid_synth_all_sounds_off (synth, part);
    }

    // The note-ons due, the latest last: in mono play it is the one heard.
    auto start = [&] (int key)
    {
        const auto word = (size_t) (key >> 6);
        const auto keyBit = uint64_t (1) << (key & 63);

        if (eventRoom < 4 * eventsPerVoiceStart)
            return false;

        // Between renders, a note starts only where the synthesiser has
        // voices to spare: a later all sound off in the same block would end
        // it there, and with every voice taken that is one voice more
        // ending in the block than its finished-voice array holds. It waits
        // for the render instead, where nothing ends it before it sounds.
        const auto before = fluid->fluid_synth_get_active_voice_count (synth);

        if (! rendering && before + 4 > maxVoices)
            return false;

        due.keys[word] &= ~keyBit;
        giveControllers (part);
        noteOn (part, key, due.velocity[(size_t) key]);
        const auto started = juce::jmax (0, fluid->fluid_synth_get_active_voice_count (synth) - before);
        eventRoom -= started * eventsPerVoiceStart;
        partVoices[(size_t) part] += started;

        // Right before a render, the notes let go at once are let go after
        // every note has started: the synthesiser would take over a voice
        // let go before the others start.
        if ((due.releaseAfter[word] & keyBit) != 0)
        {
            due.releaseAfter[word] &= ~keyBit;

            if (rendering)
                due.startedToRelease[word] |= keyBit;
            else
                letGo (part, key);
        }

        return true;
    };

    const auto last = due.lastKey;
    const bool lastDue = (due.keys[(size_t) (last >> 6)] >> (last & 63) & 1u) != 0;
    due.keys[(size_t) (last >> 6)] &= ~(uint64_t (1) << (last & 63));

    for (size_t word = 0; word < due.keys.size(); ++word)
    {
        while (due.keys[word] != 0)
        {
            if (! start ((int) word * 64 + std::countr_zero (due.keys[word])))
                break;
        }
    }

    if (lastDue)
    {
        due.keys[(size_t) (last >> 6)] |= uint64_t (1) << (last & 63);
        start (last);
    }

    if ((due.keys[0] | due.keys[1]) == 0 && ! (due.reset || due.mode || due.notesOff || due.cut))
        partsWithDue &= ~bit;
}

void SoundEngine::giveAllDue (bool rendering) noexcept
{
    // Cutting again and letting go after every start belong to the render.
    for (auto waiting = partsWithDue | (rendering ? partsRecut : 0u); waiting != 0; waiting &= waiting - 1)
        giveDue (std::countr_zero (waiting), rendering);

    if (! rendering)
        return;

    for (int part = 0; part < numParts; ++part)
    {
        auto& keys = partsDue[(size_t) part].startedToRelease;

        for (size_t word = 0; word < keys.size(); ++word)
        {
            for (; keys[word] != 0; keys[word] &= keys[word] - 1)
                letGo (part, (int) word * 64 + std::countr_zero (keys[word]));
        }
    }
}

void SoundEngine::dropDue() noexcept
{
    partsDue.fill (PartDue {});
    partsWithDue = 0;
}

void SoundEngine::silenceCutVoices (int part, int key) noexcept
{
    // A note played after all sound off, before the synthesiser has ended
    // the voices it cut, leaves the part no longer to be cut whole: whatever
    // lets the old voices go from now on would sound their releases. They
    // are silenced one by one instead, with the shortest release, so that a
    // release can only fade them out within the synthesiser's next block.
    // The new note's voices are spared: those it started, and in legato play
    // the held ones it carries on in.
    partsRecut &= ~(1u << part);
    unsigned int newId = 0;
    const bool started = findNoteVoices (part, key, newId) != nullptr;
    const bool mono = parts[(size_t) part].mono;

    for (auto* voice : voiceList)
    {
        if (voice == nullptr)
            break;

        if (fluid->fluid_voice_get_channel (voice) != part)
            continue;

        if (fluid->fluid_voice_get_key (voice) == key
             && ((started && fluid->fluid_voice_get_id (voice) == newId) || (mono && fluid->fluid_voice_is_on (voice) != 0)))
            continue;

        fluid->fluid_voice_gen_set (voice, genAttenuation, 1440.0f);
        fluid->fluid_voice_update_param (voice, genAttenuation);
        fluid->fluid_voice_gen_set (voice, genVolEnvRelease, (float) timecentsMin);
        fluid->fluid_voice_update_param (voice, genVolEnvRelease);
    }
}

//==============================================================================
void SoundEngine::controlChange (int part, int c, int v) noexcept
{
    auto& p = parts[(size_t) part];
    auto& rpn = rpnStates[(size_t) part];
    auto passOn = [&] { fluid->fluid_synth_cc (synth, part, c, v); };

    switch (c)
    {
        case 0:   pendingBankMsb[(size_t) part] = v; return;
        case 32:  pendingBankLsb[(size_t) part] = v; return;

        case 99:
            rpn.parameterMsb = v;
            rpn.nrpn = true;
            soundFontNrpnSelect[(size_t) part] = 0;
            passOn();
            return;

        case 98:
        {
            rpn.parameterLsb = v;
            rpn.nrpn = true;
            passOn();

            // SoundFont NRPNs pick generators above 99 in steps of 100,
            // 1000 and 10000, and add up the picks until a data entry.
            int msb = 0;
            fluid->fluid_synth_get_cc (synth, part, 99, &msb);

            if (msb == 120)
                soundFontNrpnSelect[(size_t) part] += v == 100 ? 100 : v == 101 ? 1000 : v == 102 ? 10000 : v < 100 ? v : 0;

            return;
        }
        case 101: rpn.parameterMsb = v; rpn.nrpn = false; passOn(); return;
        case 100: rpn.parameterLsb = v; rpn.nrpn = false; passOn(); return;

        // Only the part's own channel changes mode: setting a channel's mode
        // lets go of its notes, and every other part plays on.
        case 126:
        case 127:
        {
            // Given with what waits (giveDue); the notes due are let go as
            // they start, as the change lets go of every note.
            p.mono = c == 126;
            auto& due = markDue (part);
            due.mode = true;
            due.releaseAfter = due.keys;
            packPart (part);
            return;
        }

        case 1:
            modWheel[(size_t) part] = v;
            applyVibratoDepth (part);
            setControllerDue (part, wheel, v);
            return;

        case 121:
        {
            // The synthesiser's reset waits with the notes (giveDue), given
            // once however often it came. The controllers due before it are
            // reset by it, but volume and pan, which outlive it; those that
            // come after it are given after it. Like GM2 and the synthesiser,
            // the reset closes the parameter selection.
            modWheel[(size_t) part] = 0;
            controllersDueMask[(size_t) part] &= (1u << volume) | (1u << pan);
            markDue (part).reset = true;
            rpn.deselect();
            dropChannelGens (part);
            partsGensReset |= 1u << part;
            soundFontNrpnSelect[(size_t) part] = 0;

            // The synthesiser's reset of all controllers also clears the
            // channel's generator offsets, which carry the part's sound
            // controllers, tuning, vibrato and sends: give them back.
            for (int index = 0; index < PartState::numSoundControllers; ++index)
                applySoundController (part, index);

            applyTuning (part);
            applyFluidSends (part);

            // The reset turns portamento off, as GM2 has it, and zeroes the
            // synthesiser's portamento time, which the part keeps like its
            // other settings: give that back, and publish what now plays.
            p.portamento = false;
            packPart (part);
            return;
        }

        case 120:
        {
            // The note-ons due would end unheard: they never start.
            auto& due = markDue (part);
            due.keys = {};
            due.releaseAfter = {};
            due.cut = true;
            return;
        }

        case 123:
        {
            auto& due = markDue (part);
            due.notesOff = true;
            due.releaseAfter = due.keys;
            return;
        }

        // Letting go of the pedals releases voices: one event for each the
        // pedal held, taken from the room for what waits (all notes off with
        // a pedal down makes every voice of the part one the pedal holds).
        case 64:
        case 66:
            if (v < 64)
                eventRoom -= voicesOf (part);

            passOn();
            keepCut (part);
            return;

        case 7:   p.level = v;                setControllerDue (part, volume, v); packPart (part); return;
        case 10:  p.pan = v;                  setControllerDue (part, pan, v);    packPart (part); return;
        case 11:  setControllerDue (part, expression, v); return;
        case 5:   p.portamentoTime = v;       passOn(); packPart (part); return;
        case 65:  p.portamento = v >= 64;     passOn(); packPart (part); return;

        // The synthesiser keeps its own sends at 0: the engine applies them.
        case 91:  p.reverb = v; packPart (part); return;
        case 93:  p.chorus = v; packPart (part); return;

        default:
            break;
    }

    if (c >= 71 && c <= 78)
    {
        p.soundControllers()[c - 71] = v;
        applySoundController (part, c - 71);
        packPart (part);
        return;
    }

    if (c == 6 || c == 38)
    {
        dataEntry (part, c, v);
        return;
    }

    passOn();
}

void SoundEngine::dataEntry (int part, int c, int v) noexcept
{
    auto& p = parts[(size_t) part];
    auto& rpn = rpnStates[(size_t) part];

    if (c == 6 && rpn.nrpn)
    {
        if (rpn.parameterMsb == privateNrpnMsb)
        {
            privateNrpn (part, rpn.parameterLsb, v);
            return;
        }

        if (rpn.parameterMsb >= 24 && rpn.parameterMsb <= 30)
        {
            if (p.drum && rpn.parameterLsb < numKeys)
            {
                setDrumNoteParam (p.drumNotes[(size_t) rpn.parameterLsb], rpn.parameterMsb, v);
                packPart (part);
            }

            return;
        }

        if (! soundFontNrpn (part, v))
            fluid->fluid_synth_cc (synth, part, c, v);

        return;
    }

    if (! rpn.enterRegisteredData (p, c, v))
    {
        fluid->fluid_synth_cc (synth, part, c, v);
        return;
    }

    applyTuning (part);
    applyVibratoDepth (part);
    packPart (part);
}

void SoundEngine::privateNrpn (int part, int lsb, int value) noexcept
{
    auto& p = parts[(size_t) part];

    auto effects = [this] (auto change)
    {
        updateWord<EffectSettings> (effectsWord, SettingsWords::unpackEffects, SettingsWords::packEffects, change);
    };

    auto system = [this] (auto change)
    {
        updateWord<SystemSettings> (systemWord, SettingsWords::unpackSystem, SettingsWords::packSystem, change);
        applySystemSettings();
    };

    const bool on = value >= 64;

    // The part's equaliser is its own; every other setting here (the
    // effects, master volume, tune and key shift, the GM2 reset) is read by
    // the notes of every part: those waiting were sent before it, and start
    // before it.
    if (lsb != 32 && lsb != 34 && lsb != 39 && lsb != 36)
        giveAllDue (false);

    switch (lsb)
    {
        case 32: p.eqOn = on;                                   packPart (part); break;
        case 34: p.eqBass = juce::jlimit (52, 76, value);       packPart (part); break;
        case 39: p.eqMid = juce::jlimit (52, 76, value);        packPart (part); break;
        case 36: p.eqTreble = juce::jlimit (52, 76, value);     packPart (part); break;

        case 64: effects ([on] (EffectSettings& e) { e.reverbOn = on; }); break;

        case 65:
            if (const auto* type = findGm2ReverbType (value))
                effects ([type] (EffectSettings& e) { e.reverbType = type->code; e.reverbTime = type->defaultTime; });
            break;

        case 66: effects ([value] (EffectSettings& e) { e.reverbTime = value; }); break;
        case 80: effects ([on] (EffectSettings& e) { e.chorusOn = on; }); break;

        case 81:
            if (const auto* type = findGm2ChorusType (value))
                effects ([type] (EffectSettings& e)
                {
                    e.chorusType = type->code;
                    e.chorusRate = type->rate;
                    e.chorusDepth = type->depth;
                    e.chorusFeedback = type->feedback;
                    e.chorusToReverb = type->sendToReverb;
                });
            break;

        case 82: effects ([value] (EffectSettings& e) { e.chorusRate = value; }); break;
        case 83: effects ([value] (EffectSettings& e) { e.chorusDepth = value; }); break;
        case 84: effects ([value] (EffectSettings& e) { e.chorusFeedback = value; }); break;
        case 85: effects ([value] (EffectSettings& e) { e.chorusToReverb = value; }); break;

        case 112: system ([value] (SystemSettings& s) { s.masterVolume = value; }); break;

        case 113:
        {
            // Steps of 100/64 cent around 440 Hz.
            const auto tune = centsToMasterTune ((value - 64) * 100.0 / 64.0);
            system ([tune] (SystemSettings& s) { s.masterTune = tune; });
            break;
        }

        case 114: system ([value] (SystemSettings& s) { s.keyShift = juce::jlimit (-24, 24, value - 64); }); break;

        case 127: resetGm2(); break;

        default: break;
    }
}

//==============================================================================
void SoundEngine::applySoundController (int part, int index) noexcept
{
    const auto offset = parts[(size_t) part].soundControllers()[index] - 64;

    switch (index)
    {
        case 0:  setChannelGen (part, genFilterQ, (float) (offset * 3)); return;
        case 3:  setChannelGen (part, genFilterFc, (float) (offset * 60)); return;
        case 5:  setChannelGen (part, genVibLfoFreq, (float) (offset * 20)); return;
        case 6:  applyVibratoDepth (part); return;
        default: break;
    }

    // The controller's own offset replaces whatever a note-on measured.
    if (const auto r = findEnvelopeController (index); r >= 0)
    {
        const auto& row = envelopeControllers[r];
        setChannelGen (part, row.generator, (float) (offset * (offset > 0 ? row.scaleAbove : row.scaleAtOrBelow)));
    }
}

void SoundEngine::applyTuning (int part) noexcept
{
    const auto& p = parts[(size_t) part];
    setChannelGen (part, genCoarseTune, (float) (p.coarse - 64));
    setChannelGen (part, genFineTune, (float) (1200.0 * std::log2 (masterTune / 4400.0) + (p.fine - 64)));
    fluid->fluid_synth_pitch_wheel_sens (synth, part, p.bendRange);
}

void SoundEngine::applyFluidSends (int part) noexcept
{
    // The offset outweighs any sum of preset, instrument and modulator sends,
    // the synthesiser clips the voice's send to 0, and a voice whose send is
    // 0 is not mixed into the send buffer. (A SoundFont NRPN on a send
    // replaces the offset until the part's next program select: that costs
    // mixing, never sound, as the engine does not read those sends.)
    const auto offset = parts[(size_t) part].drum ? 0.0f : -10000.0f;
    setChannelGen (part, genReverbSend, offset);
    setChannelGen (part, genChorusSend, offset);
}

void SoundEngine::applyVibratoDepth (int part) noexcept
{
    const auto& p = parts[(size_t) part];
    const auto cents = modWheel[(size_t) part] / 127.0 * (p.modDepth * 50.0 / 37.0)
                     + juce::jmax (0, p.vibratoDepth - 64) * 1.6;
    setChannelGen (part, genVibLfoToPitch, (float) cents);
}

void SoundEngine::applyChannelModes() noexcept
{
    fluid->fluid_synth_reset_basic_channel (synth, -1);

    for (int channel = 0; channel < numParts; ++channel)
        setChannelMode (channel);
}

void SoundEngine::applyChannelMode (int part) noexcept
{
    // Each channel is a basic channel of its own, and the synthesiser sets
    // the mode only of a channel in no group: this one is taken out of its
    // group and set alone.
    fluid->fluid_synth_reset_basic_channel (synth, part);
    setChannelMode (part);
}

void SoundEngine::setChannelMode (int part) noexcept
{
    fluid->fluid_synth_set_basic_channel (synth, part,
                                          parts[(size_t) part].mono ? channelModeOmniOffMono : channelModeOmniOffPoly, 1);
    fluid->fluid_synth_set_portamento_mode (synth, part, portamentoEachNote);
}

void SoundEngine::sendPartState (int part) noexcept
{
    const auto& p = parts[(size_t) part];

    // The part's own level and pan replace any still due.
    controllersDueMask[(size_t) part] &= ~((1u << volume) | (1u << pan));

    selectProgram (part);
    fluid->fluid_synth_cc (synth, part, 7, p.level);
    fluid->fluid_synth_cc (synth, part, 10, p.pan);
    fluid->fluid_synth_cc (synth, part, 91, 0);
    fluid->fluid_synth_cc (synth, part, 93, 0);

    for (int index = 0; index < PartState::numSoundControllers; ++index)
        applySoundController (part, index);

    applyTuning (part);
    fluid->fluid_synth_cc (synth, part, 5, p.portamentoTime);
    fluid->fluid_synth_cc (synth, part, 65, p.portamento ? 127 : 0);
}

void SoundEngine::applySystemSettings() noexcept
{
    const auto system = SettingsWords::unpackSystem (systemWord.load());

    if (system.masterVolume == masterVolume && system.masterTune == masterTune && system.keyShift == keyShift)
        return;

    const bool tuneChanged = system.masterTune != masterTune;
    const bool shiftChanged = system.keyShift != keyShift;

    masterVolume = system.masterVolume;
    masterTune   = system.masterTune;
    keyShift     = system.keyShift;

    if (synth == nullptr)
        return;

    // Held notes of melodic parts would be released on other keys.
    for (int part = 0; part < numParts; ++part)
    {
        if (tuneChanged)
            applyTuning (part);

        if (shiftChanged && ! parts[(size_t) part].drum)
        {
            fluid->fluid_synth_all_notes_off (synth, part);
            keepCut (part);
        }
    }
}

//==============================================================================
void SoundEngine::resetGm2() noexcept
{
    effectsWord.store (SettingsWords::defaultEffects);
    systemWord.store (SettingsWords::defaultSystem);
    resetGm2Parts();
}

void SoundEngine::resetGm2Parts() noexcept
{
    if (synth != nullptr)
        fluid->fluid_synth_system_reset (synth);

    // The reset cleared every channel offset and controller: none given
    // before it is due.
    channelGensDueMask.fill (0);
    controllersDueMask.fill (0);
    soundFontNrpnSelect.fill (0);

    // It ends every sound and resets every part: nothing waits past it.
    dropDue();

    // The synthesiser now plays the default system settings: the next block
    // applies whatever the word holds (applySystemSettings).
    masterVolume = 127;
    masterTune = 4400;
    keyShift = 0;

    rpnStates.fill (RpnState{});
    modWheel.fill (0);

    // In place, part by part: a whole default set would be a large temporary
    // on the audio thread's stack.
    for (int m = 0; m < numParts; ++m)
        setGm2DefaultPart (parts[(size_t) m], m);

    if (synth != nullptr)
    {
        // Setting the channels' modes lets go of their notes, which would
        // turn the voices the reset stopped back into their releases: they
        // are stopped again, and kept stopped as after all sound off.
        applyChannelModes();
        fluid->fluid_synth_all_sounds_off (synth, -1);
        partsCut = allParts;
    }

    for (int m = 0; m < numParts; ++m)
    {
        pendingBankMsb[(size_t) m] = parts[(size_t) m].bankMsb;
        pendingBankLsb[(size_t) m] = 0;

        if (synth != nullptr)
            sendPartState (m);

        packPart (m);
    }
}
