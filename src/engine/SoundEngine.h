#pragma once

#include "engine/EffectUnit.h"
#include "engine/FluidSynthApi.h"
#include "engine/MidiSlot.h"
#include "engine/PartEq.h"
#include "engine/RpnState.h"
#include "engine/Upsampler2x.h"
#include "engine/SettingsWords.h"
#include "engine/StageTimes.h"
#include "state/SynthState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <bitset>
#include <map>
#include <span>
#include <vector>

//==============================================================================
/** The FluidSynth host of one plug-in instance.

    Owns the synthesiser and its settings, the live state of the 16 parts and
    their packed copies for other threads, the equalisers, the four output
    effect units, the render buffers, the sound bank and the status text.

    Threads: the start sequence and sound-bank changes run on the message
    thread with audioLock held; rendering runs on the audio thread, which only
    ever try-enters audioLock. infoLock guards the texts and the preset-name
    map and is always taken after audioLock when both are needed.
*/
class SoundEngine
{
public:
    static constexpr int numParts   = SynthState::numParts;
    static constexpr int numOutputs = 4;
    static constexpr int numKeys    = 128;
    static constexpr int maxVoices  = 256;
    static constexpr int passFrames = 512;      // frames per render pass and per buffer block
    static constexpr int synthBlockFrames = 64; // the synthesiser renders in whole blocks of these
    static constexpr int renderChannels = 32;   // 16 stereo parts; likewise 16 reverb + 16 chorus sends

    /** The rates FluidSynth renders at. Above them the engine runs the
        synthesiser at a half or a quarter of the host rate and upsamples its
        output, so host rates from 8 to 384 kHz play in tune. */
    static constexpr double minSynthRate = 8000.0;
    static constexpr double maxSynthRate = 96000.0;
    static constexpr int maxOversampling = 4;

    /** Where each output's left channel sits in the host's buffer, its right
        channel following it; -1 for an output the host does not provide. */
    using OutputChannels = std::array<int, numOutputs>;

    /** Effect groups: one per part, each delivering the part's raw reverb
        and chorus sends. */
    static constexpr int numFxGroups = numParts;

    /** [message] An engine with 16 GM2 default parts and no synthesiser. */
    SoundEngine();

    /** [message] Stops the synthesiser; the library stays loaded. */
    ~SoundEngine();

    //==============================================================================
    /** [message] Starts the synthesiser at a rate unless it already runs at
        exactly that rate. Takes audioLock for the whole sequence; a failure,
        a rate outside 8 to 384 kHz among them, leaves the engine stopped
        with a status that says why. */
    void start (double newSampleRate);

    /** [any] By how much the synthesiser's output is upsampled at a host
        rate: 1, 2 or 4; 0 for a rate the engine cannot serve (not a number,
        below 8 kHz, above 384 kHz). */
    static int oversamplingFor (double hostRate) noexcept;

    /** [lock] Deletes synthesiser and settings. Parts, bank path, texts and
        the preset-name map stay. Caller holds audioLock. */
    void stopSynth();

    /** [lock] Forgets what the output effects and the part equalisers still
        hold of the sound so far, so that none of it comes back in a later
        block. Caller holds audioLock. */
    void forgetTails() noexcept;

    /** [lock] Resets the synthesiser and returns the parts and the effect
        and system settings to their GM2 defaults. Mute, solo, outputs and
        the sound bank stay. */
    void resetGm2() noexcept;

    /** [lock] The same, leaving the effect and system settings words as
        they are: the processor sets them when the reset is asked for, and
        whatever was stored into them since then stays. */
    void resetGm2Parts() noexcept;

    //==============================================================================
    /** The parts as other threads see them, with what the engine keeps
        between messages that the next ones read (per part, the RPN or NRPN
        selected and the bank select waiting for its program change), and
        the stamp the holder of audioLock gave the copy. */
    struct PublishedParts
    {
        std::array<PartState, numParts> parts;
        std::array<RpnState, numParts> selections;
        std::array<int, numParts> bankMsb {}, bankLsb {};
        uint64_t stamp = 0;
        uint64_t sequence = 0;      // the copy's number: a newer copy has a larger one
    };

    /** [any] A part as other threads see it: the last published copy, at
        one instant. The index is clamped to 0..15. */
    PartState getPartState (int part) const noexcept;

    /** [any] The whole last published copy, every part at the same instant.
        Retries while the audio thread writes a copy; the writer never waits. */
    void readPublishedParts (PublishedParts& copy) const noexcept;

    /** [lock] Publishes the parts changed since the last copy, the parts'
        selections and waiting bank selects, and partsStamp, as one copy.
        A block publishes once, at its end, so that a copy never holds
        part of a block's messages. */
    void publishParts() noexcept;

    /** [any] Muted, or another part is soloed and this one is not. */
    bool isPartSilenced (int part) const noexcept;

    /** [any] Master tune in tenths of a hertz for a tuning in cents,
        rounded half away from zero and kept within 4153..4662. */
    static int centsToMasterTune (double cents) noexcept;

    /** [lock] Marks a part changed: the next publishParts writes its words. */
    void packPart (int part) noexcept                   { partsChanged |= 1u << part; }

    /** [lock] Sends a whole part to the synthesiser: program, level, pan,
        sound controllers, tuning and portamento. */
    void sendPartState (int part) noexcept;

    /** [lock] Poly or mono play and portamento mode on all 16 channels. */
    void applyChannelModes() noexcept;

    /** [lock] The same on one part's channel alone: it lets go of that
        channel's notes and of no other's. */
    void applyChannelMode (int part) noexcept;

    /** [lock] Sound controller 0..7 (CC71..CC78) of a part as a channel
        generator offset. */
    void applySoundController (int part, int index) noexcept;

    /** [lock] Coarse, fine and master tuning and the bend range. */
    void applyTuning (int part) noexcept;

    /** [lock] The synthesiser's own reverb and chorus sends of a part: kept
        for a drum part, whose keys carry send levels of their own, and turned
        down to nothing for a melodic part, whose sends the engine takes from
        its equalised signal; FluidSynth then spends no mixing on them. */
    void applyFluidSends (int part) noexcept;

    /** [lock] Vibrato depth from the modulation wheel, the modulation depth
        range and the vibrato-depth controller. */
    void applyVibratoDepth (int part) noexcept;

    /** [lock] Takes master volume, tune and key shift from systemWord. */
    void applySystemSettings() noexcept;

    /** [audio] Renders one host block: first the messages of atStart, in
        order, at sample 0, then the events of midi at their positions.
        Output k plays on the channels that outputs names, an output the host
        lacks on output 1's. Silence, and no MIDI played, while no
        synthesiser runs or output 1 is missing. */
    void renderBlock (juce::AudioBuffer<float>& buffer, const OutputChannels& outputs,
                      std::span<const MidiSlot> atStart, const juce::MidiBuffer& midi) noexcept;

    /** [audio] Renders one host block whose outputs lie side by side, as
        many as the buffer holds. */
    void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) noexcept;

    /** [any] Outputs packed in channel order: output k on channels 2k and
        2k + 1 where the buffer has them. */
    static OutputChannels packedOutputs (int numChannels) noexcept;

    //==============================================================================
    /** [message] Replaces the sound bank, waiting for audioLock; the audio
        thread outputs silence meanwhile. While no synthesiser runs it only
        records the path for the next start. Returns an error text, empty on
        success. */
    juce::String changeSoundBank (const juce::String& path, bool fallBack);

    /** [lock] Loads a bank; with fallBack the default bank stands in for a
        failed one. Returns an error text, empty on success. Caller holds
        audioLock and a synthesiser exists. */
    juce::String loadSoundBank (const juce::String& path, bool fallBack);

    /** [lock] Tests, unloads the current bank, loads and rebuilds the preset
        names. A file that fails the RIFF/sfbk test leaves the bank playing. */
    bool loadSoundFontFile (const juce::File& file);

    /** [lock] Points the part's channel at the preset of its bank and
        program, falling back to bank 0 (or 128) and then to program 0. */
    void selectProgram (int part) noexcept;

    /** [any] The chosen bank path; empty = the default bank. */
    juce::String getSoundBankPath() const;

    /** [any] The label of the bank that plays, as menus name it. */
    juce::String getBankLabel() const;

    /** [any] The loaded bank's name for a preset, or empty. */
    juce::String presetName (int bank, int program) const;

    //==============================================================================
    /** [any] A copy of the status text shown by the editor. */
    juce::String getStatusText() const;

    /** [any] Replaces the status text. */
    void setStatusText (const juce::String& text);

    /** [lock] Rebuilds the running status text; nothing while stopped. */
    void reportStatus();

    /** [any] The product folder: library, default bank and manuals. */
    static juce::File productDataFolder();

    /** [any] The default bank file in the product folder. */
    static juce::File defaultSoundBankFile();

    /** The label of the default bank in every text that names it. */
    static constexpr const char* defaultBankLabel = ORVANTA_DEFAULT_BANK_LABEL;

    //==============================================================================
    // Shared with the processor and the editor; the table of who writes what
    // lives with each member.

    std::array<fluid_voice_t*, maxVoices> voiceList {};     // [audio] note-on scratch
    fluid_settings_t* fluidSettings = nullptr;              // [lock]
    fluid_synth_t* synth = nullptr;                         // [lock] the engine runs while not null
    int soundFontId = -1;                                   // [lock] -1 = no bank loaded
    double sampleRate = 0.0;                                // [lock] 0 while stopped

    std::array<PartState, numParts> parts;                  // [lock] live part settings
    // The published copy (publishParts): written [lock] inside an odd
    // partsSequence, read [any] whole between two equal even ones.
    std::array<std::array<std::atomic<uint64_t>, numParts>, 4> partWords {};
    std::array<std::array<std::atomic<uint64_t>, numKeys>, numParts> keyWords {};
    std::array<std::atomic<uint64_t>, numParts> selectionWords {};
    std::atomic<uint64_t> publishedStamp { 0 };
    std::atomic<uint64_t> partsSequence { 0 };
    uint32_t partsChanged = 0;                              // [lock] parts not yet published since they changed
    uint64_t partsStamp = 0;                                // [lock] what the next copy is stamped with
    std::array<RpnState, numParts> rpnStates {};
    std::array<int, numParts> modWheel {};
    std::array<PartEq, numParts> partEq {};
    std::array<int, numParts> pendingBankMsb {};
    std::array<int, numParts> pendingBankLsb {};

    std::array<std::atomic<int>, numParts> activity {};     // highest velocity since the editor took it
    std::atomic<int> voicesNow { 0 };
    std::atomic<int> voicePeak { 0 };
    std::array<std::atomic<bool>, numParts> muted {};
    std::array<std::atomic<bool>, numParts> soloed {};
    std::array<bool, numParts> silenced {};                 // [audio] at the last block start
    std::array<std::bitset<numKeys>, numParts> keysHeld {}; // [audio] keys the synthesiser was given a note-on and no note-off for

    // [lock] Channel generator offsets the synthesiser is still to be given,
    // per part and generator; bit g of a part's mask marks generator g as
    // due. An offset given to a channel updates each of its voices through
    // the synthesiser's event queue, which only the rendering of one of its
    // own 64-frame blocks empties, and until then only the last value is
    // heard: so the engine's offsets (sound controllers, envelope times that
    // note-ons measured, tuning, vibrato, sends) and SoundFont NRPNs wait
    // here and are given once each, right before the synthesiser renders a
    // block. However fast controllers move, that bounds the queue's load.
    static constexpr int numGenerators = 63;
    std::array<std::array<float, numGenerators>, numParts> channelGensDue {};
    std::array<uint64_t, numParts> channelGensDueMask {};

    // [lock] Channel controllers the synthesiser is still to be given: the
    // modulation wheel, volume, pan, expression, pitch bend and channel
    // pressure, per part, and a mask of those due. Each moves every voice of
    // its channel through the same event queue as the offsets above, and a
    // host's automation can send them every few frames: they too wait here
    // and are given once each, the last value only, right before the
    // synthesiser renders a block, or before a note that would read them. A
    // reset of all controllers drops those it resets.
    enum ChannelController { wheel, volume, pan, expression, bend, pressure, numChannelControllers };
    std::array<std::array<int, numChannelControllers>, numParts> controllersDue {};
    std::array<uint32_t, numParts> controllersDueMask {};

    // [lock] Bit p: part p's channel was reset (all controllers) since its
    // offsets were last given. The reset zeroes the channel's offsets but
    // not those of its playing voices, so the next offsets given reach the
    // voices even where the channel already holds the same value.
    uint32_t partsGensReset = 0;

    // [lock] What one data step of a SoundFont NRPN is worth per generator,
    // as the loaded library counts it (read back at start), and the
    // generator that each part's SoundFont NRPN select messages picked.
    std::array<float, numGenerators> soundFontNrpnScale {};
    std::array<int, numParts> soundFontNrpnSelect {};

    // [lock] Bit p: part p was cut (all sound off, or silenced by mute or
    // solo) and given no note-on since the synthesiser last rendered a
    // block of its own (passes within its 64 frames render none). Its voices
    // are only marked to finish until it does, and a note-off, all notes
    // off, a pedal let up or a reset of all controllers until then would
    // turn them back into their releases (keepCut). A note-on silences the
    // cut voices one by one instead (silenceCutVoices).
    uint32_t partsCut = 0;

    // [lock] Bit p: part p was cut, then something let its keys or pedals
    // go before the synthesiser rendered; it is cut again once, right
    // before the synthesiser renders, however many did.
    uint32_t partsRecut = 0;

    // [lock] What the synthesiser is still to be given of a part's notes and
    // of the messages that end or reset its sound. The synthesiser takes
    // every message between two of its 64-frame blocks at one instant, and
    // holds only so many voice events and so many voices ending in one
    // block: a voice whose events it loses sounds for ever. So note-ons wait
    // here, key by key, until right before the synthesiser renders (when
    // they would start anyway), and all sound off, all notes off, a reset
    // of all controllers and a change of play mode wait as flags, each given
    // once however often it came. A note-on that a later all sound off ends
    // is never started; one that all notes off or a change of mode lets go
    // starts and is let go at once. Whatever else the part is sent is played
    // after what waits here (giveDue); only where the block's room for
    // voice events is spent does some of it wait for a later block.
    struct PartDue
    {
        std::array<uint64_t, 2> keys {};            // bit k: a note-on is due on key k
        std::array<uint64_t, 2> releaseAfter {};    // of those, let go at the same instant
        std::array<uint64_t, 2> startedToRelease {};// started right before a render, let go after every start
        std::array<uint8_t, numKeys> velocity {};
        int lastKey = 0;                            // the latest note-on due, given last
        bool reset = false, mode = false, notesOff = false, cut = false;
    };

    std::array<PartDue, numParts> partsDue {};
    uint32_t partsWithDue = 0;                      // bit p: partsDue[p] holds something

    // [lock] The room left in the synthesiser's event queue (16,384 events,
    // 64 per voice of polyphony) until it next renders, for what the engine
    // gives from partsDue and for letting go of pedals. Measured with
    // FluidSynth 2.3.1 and FluidR3: a voice start takes 49 events; all sound
    // off, all notes off and most controllers one per voice of the channel
    // (every time, until the voice has ended), a reset of all controllers
    // nine. The rest of the queue is kept for note-offs, the controllers and
    // offsets due, and drum and envelope edits. The synthesiser itself starts
    // no more voices between two blocks than its polyphony (it takes over no
    // voice that has not sounded yet). A voice started right before it
    // renders does not end in the same block, and one started between
    // renders only while voices are to spare: so no more voices end in one
    // block than the 256 its finished-voice array holds.
    static constexpr int eventRoomPerBlock = 14336;
    static constexpr int eventsPerVoiceStart = 50;
    int eventRoom = eventRoomPerBlock;

    // [lock] The voices the synthesiser lists per part, read once between
    // two renders when something waits, counting the voices started since:
    // what the messages that end or reset a part's sound cost.
    std::array<int, numParts> partVoices {};
    bool partVoicesRead = false;
    std::array<std::atomic<int>, numParts> partOutput {};   // 0..3, writers clamp

    std::vector<float> dryStorage;                          // 32 blocks of 512 floats
    std::array<float*, 32> dryBuffers {};
    std::array<int, 32> dryClearFrames {};                  // [audio] leading frames known to hold only +0 (host rate only)
    std::vector<float> sendStorage;                         // 32 blocks of 512 floats

    // [audio] What the synthesiser adds into in this pass; null buffers it
    // skips: parts with no voice, sends no one reads, the right-hand sends.
    std::array<float*, 32> passDryBuffers {};
    std::array<float*, 4 * numFxGroups> fxBuffers {};

    // [audio] Bit p stands for part p. The synthesiser renders whole
    // 64-frame blocks and hands out the frames a call leaves over in the
    // calls that follow, so a call may carry frames of voices gone since.
    static constexpr uint32_t allParts = (1u << numParts) - 1;
    static constexpr int listeningInterval = 4;   // blocks between readings of the voice list
    uint32_t partsSounding = allParts;      // heard at the last reading, or given a message since
    int blocksSinceListening = 0;
    uint32_t partsBuffered = allParts;      // whose voices rendered the frames left over
    int bufferedFrames = 0;                 // frames left over in the synthesiser, below 64
    uint32_t partsLive = allParts;          // the parts the last call was given buffers for
    bool skipSilentParts = true;            // [lock] false: every buffer in every call, as tests compare
    float busBuffers[numOutputs][4][passFrames] {};         // per output: reverb L/R, chorus L/R inputs
    int busClearFrames[numOutputs][4] {};                   // [audio] leading frames known to hold only +0
    std::array<EffectUnit, numOutputs> effectUnits {};
    std::array<int, numOutputs> tailRemaining {};
    int tailLength = 0;                                     // 12 seconds of effect tail, in samples

    std::atomic<uint64_t> effectsWord { SettingsWords::defaultEffects };
    std::atomic<uint64_t> systemWord  { SettingsWords::defaultSystem };
    int masterVolume = 127;                                 // [audio] unpacked copies of systemWord
    int masterTune   = 4400;
    int keyShift     = 0;
    float lastGain   = 1.0f;

    // Upsampling for host rates above maxSynthRate: factor 1, 2 (one stage)
    // or 4 (two stages), for the 32 dry and the 32 send channels.
    static constexpr int upsampledStride = passFrames + maxOversampling - 1;
    int oversampling = 1;
    std::array<std::array<Upsampler2x, 2 * renderChannels>, 2> upsamplers;
    std::vector<float> upsampledStorage;                    // 64 blocks of upsampledStride floats
    std::vector<float> halfwayStorage;                      // one channel after the first of two stages
    std::array<std::array<float, maxOversampling - 1>, 2 * renderChannels> upsampledCarry {};
    int carriedFrames = 0;                                  // upsampled frames left from the last pass, below oversampling

    juce::CriticalSection audioLock;

    StageTimes* stageTimes = nullptr;                       // [lock] the benchmark's; null = not measured

private:
    // Guarded by infoLock.
    juce::String soundBankPath;
    juce::String bankLabel;
    juce::String bankNote;
    bool velocityFilterRemoved = false;                     // [lock]
    std::map<int, juce::String> presetNames;
    juce::String statusText { "Sound engine not started" };
    juce::CriticalSection infoLock;

    const FluidSynthApi* fluid = nullptr;                   // bound on the first start

    /** The state of one renderBlock call that its passes share. */
    struct BlockRender
    {
        juce::AudioBuffer<float>& buffer;
        OutputChannels outputs;     // checked against the buffer; -1 where missing
        int pos = 0;
    };

    void removeDefaultModulators();
    void primeSynthesiser();
    void allocateRenderBuffers();
    void renderUntil (BlockRender& block, int target) noexcept;
    void synthesise (int frames, float** dry, const float** sends, StageTimes::Clock& clock) noexcept;
    void applySilencing() noexcept;
    void listenForLiveParts() noexcept;
    void interpretEvent (const uint8_t* data, int numBytes) noexcept;
    void noteOn (int part, int key, int velocity) noexcept;
    void controlChange (int part, int controller, int value) noexcept;
    void dataEntry (int part, int controller, int value) noexcept;
    void privateNrpn (int part, int lsb, int value) noexcept;
    int mapKey (int part, int key) const noexcept;
    fluid_voice_t* const* findNoteVoices (int part, int key, unsigned int& highestId) noexcept;
    void setControllerDue (int part, ChannelController controller, int value) noexcept;
    void giveControllers (int part) noexcept;
    void setChannelGen (int part, int generator, float value) noexcept;
    void giveChannelGens() noexcept;
    void dropChannelGens (int part) noexcept;
    bool soundFontNrpn (int part, int value) noexcept;
    void measureSoundFontNrpnScales();
    void keepCut (int part) noexcept;
    void letGo (int part, int key) noexcept;
    PartDue& markDue (int part) noexcept;
    bool takeRoom (int events) noexcept;
    int voicesOf (int part) noexcept;
    void giveDue (int part, bool rendering) noexcept;
    void giveAllDue (bool rendering) noexcept;
    void dropDue() noexcept;
    void silenceCutVoices (int part, int key) noexcept;
    void setChannelMode (int part) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundEngine)
};
