#pragma once

#include "plugin/DirectHostMidi.h"
#include "vst3/EventsForJuce.h"
#include "vst3/OrderedBlockMidi.h"
#include "vst3/ParameterChangesWithoutMidi.h"
#include "vst3/ParameterMidiEventList.h"
#include "vst3/PartUnitInfoAnswers.h"
#include "vst3/RefCountedObject.h"

#include <pluginterfaces/vst/ivstmessage.h>

#include <atomic>
#include <mutex>
#include <thread>

//==============================================================================
/** The audio component a host holds: JUCE's component, plus the part units,
    the MIDI of the host's controller and program parameters, and a check of
    every state the host hands in.

    Every interface a host can get from it is the proxy's own, however it
    asks (COM identity): IComponent, IAudioProcessor, IUnitInfo,
    IConnectionPoint and IProcessContextRequirements. Each passes the call on
    to JUCE's component, except that
    - process() plays every point of the MIDI-controller and program
      parameters as MIDI (ParameterMidiEventList) and hides those queues
      from JUCE, and from every parameter the points whose value is not
      finite, so that such a value changes nothing (ParameterChangesWithoutMidi),
      and hands the block's MIDI, ordered in time linear in its events
      (OrderedBlockMidi), to the processor's DirectHostMidi rather than to
      JUCE's MIDI buffer; the whole MIDI of a flush call, which JUCE would
      drop, plays at once as blocks of no length (OrderedBlockMidi::
      playInSlices), and whatever JUCE reads itself passes EventsForJuce
      first;
    - process() refuses (kInvalidArgument) a block longer than the largest
      the host announced, a negative size and missing buffers, as JUCE's
      buffers are sized in setupProcessing and JUCE trusts the sizes: such a
      call writes silence into every output channel the host passed, as a
      host may play them whatever the answer, and is taken as a flush call
      (its parameters apply, its events play at once in time order);
      setupProcessing() refuses a maximum block size that is not positive;
    - setActive() and setupProcessing() never run beside a process call: a
      process call that meets one under way writes silence and returns, and
      they wait (off the audio thread) for the process calls under way;
    - setState() hands JUCE only a state that passes ComponentStateCheck,
      and refuses any other with kResultFalse, keeping the current state;
    - IUnitInfo answers with the part tables around JUCE's own.
    Only JUCE's private interfaces (by which JUCE's component and controller
    find each other through whatever the host connects) lead to JUCE's object.

    No call lets an exception out, and arguments out of range are refused
    here when JUCE would not refuse them itself.

    Threads: as the host calls; process() is [audio] and never allocates.
*/
class ComponentProxy final  : public RefCountedObject<Steinberg::Vst::IComponent,
                                                      Steinberg::Vst::IAudioProcessor,
                                                      PartUnitInfoAnswers,
                                                      Steinberg::Vst::IConnectionPoint,
                                                      Steinberg::Vst::IProcessContextRequirements>
{
public:
    /** A new proxy (holding one reference) around JUCE's component, whose
        reference it takes over; nullptr when the object lacks one of the
        interfaces wrapped here. */
    static Steinberg::Vst::IComponent* wrap (Steinberg::FUnknown* juceComponent);

    //==============================================================================
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override;

    //==============================================================================
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    Steinberg::tresult PLUGIN_API getControllerClassId (Steinberg::TUID classId) override;
    Steinberg::tresult PLUGIN_API setIoMode (Steinberg::Vst::IoMode mode) override;
    Steinberg::int32 PLUGIN_API getBusCount (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    Steinberg::tresult PLUGIN_API getBusInfo (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo (Steinberg::Vst::RoutingInfo& inInfo, Steinberg::Vst::RoutingInfo& outInfo) override;
    Steinberg::tresult PLUGIN_API activateBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 index, Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setActive (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;

    //==============================================================================
    Steinberg::tresult PLUGIN_API setBusArrangements (Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                      Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API getBusArrangement (Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                     Steinberg::Vst::SpeakerArrangement& arr) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize (Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::tresult PLUGIN_API setupProcessing (Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API process (Steinberg::Vst::ProcessData& data) override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    //==============================================================================
    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

private:
    ComponentProxy (Steinberg::IPtr<Steinberg::FUnknown> juceObject,
                    Steinberg::IPtr<Steinberg::Vst::IComponent> juceComponent,
                    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> juceProcessor,
                    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> juceUnitInfo,
                    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> juceConnection,
                    Steinberg::IPtr<Steinberg::Vst::IProcessContextRequirements> juceContextRequirements);
    ~ComponentProxy() override = default;

    // The component always answers with the part tables.
    Steinberg::Vst::IUnitInfo& juceUnitInfo() override    { return *juceUnits; }
    PartUnitInfo* partUnitsNow() override                 { return &partUnits; }

    Steinberg::IPtr<Steinberg::FUnknown> inner;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> juceUnits;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> connection;
    Steinberg::IPtr<Steinberg::Vst::IProcessContextRequirements> contextRequirements;
    PartUnitInfo partUnits;

    // JUCE reads no events while the host keeps the event input off; the
    // parameters' MIDI is then left to JUCE, which plays it in its own order.
    std::atomic<bool> eventInputActive { true };
    ParameterMidiEventList midiEvents;
    ParameterChangesWithoutMidi parameterChanges;

    EventsForJuce eventsForJuce;

    // The largest block JUCE's buffers hold: JUCE prepares them for 1024
    // samples until the host's setupProcessing.
    std::atomic<Steinberg::int32> maxSamplesPerBlock { 1024 };

    // The processor takes a block's MIDI from here, ordered by orderedMidi,
    // rather than from JUCE's buffer; null when the processor has no such
    // input (JUCE then reads the events itself).
    Steinberg::IPtr<DirectHostMidi> directMidi { nullptr };
    OrderedBlockMidi orderedMidi;

    // Process calls under way (the low bits) and whether a change of the
    // processing set-up is under way (changeUnderWay): a process call counts
    // itself in and, meeting a change, leaves at once, so that the audio
    // thread never waits; a change waits until no call is under way.
    static constexpr Steinberg::uint32 changeUnderWay = 1u << 31;
    std::atomic<Steinberg::uint32> processGate { 0 };

    // The thread of the latest process call: a change asked from inside a
    // process call (on its thread) cannot wait for that call to end.
    std::atomic<std::thread::id> processThread {};

    // One change at a time; a change asked from inside another (a host
    // answering JUCE's callbacks) runs within it. [message]
    std::recursive_mutex changeLock;
    int changeDepth = 0;    // guarded by changeLock

    /** [message] Runs a change of the processing set-up with no process
        call beside it. */
    template <typename Change>
    Steinberg::tresult apartFromProcessCalls (Change&& change);

    /** [audio] The parameters and events of a call that renders nothing,
        played at once. */
    Steinberg::tresult playWithoutRendering (const Steinberg::Vst::ProcessData& data);

    bool canPlay (const Steinberg::Vst::ProcessData& data) const noexcept;
    static void silenceOutputs (Steinberg::Vst::ProcessData& data) noexcept;
};
