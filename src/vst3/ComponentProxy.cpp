#include "vst3/ComponentProxy.h"

#include "vst3/CheckedStateStream.h"
#include "vst3/ComponentStateCheck.h"
#include "vst3/NoThrow.h"
#include "vst3/Vst3Ids.h"

#include <algorithm>

using namespace Steinberg;

namespace
{
    /** The processor's MIDI for one call into JUCE, withdrawn after it. */
    struct ScopedSupply
    {
        ScopedSupply (DirectHostMidi& in, const juce::MidiBuffer* midi) noexcept  : input (in)   { input.supply (midi); }
        ~ScopedSupply()                                                                         { input.supply (nullptr); }

        DirectHostMidi& input;
    };

    /** Counts a process call in while it runs; entered is false when a
        change of the processing set-up was under way, and the call leaves. */
    struct ScopedProcessCall
    {
        ScopedProcessCall (std::atomic<uint32>& g, std::atomic<std::thread::id>& thread, uint32 changeUnderWay) noexcept
            : gate (g)
        {
            // Recorded before the call counts itself in: a change that sees
            // this call counted sees its thread.
            thread.store (std::this_thread::get_id());
            entered = (gate.fetch_add (1) & changeUnderWay) == 0;
        }

        ~ScopedProcessCall()    { gate.fetch_sub (1); }

        std::atomic<uint32>& gate;
        bool entered = false;
    };
}

//==============================================================================
Vst::IComponent* ComponentProxy::wrap (FUnknown* juceComponent)
{
    const IPtr<FUnknown> owned (juceComponent, false);
    const auto component = queryInterfaceOf<Vst::IComponent> (juceComponent);
    const auto processor = queryInterfaceOf<Vst::IAudioProcessor> (juceComponent);
    const auto units = queryInterfaceOf<Vst::IUnitInfo> (juceComponent);

    if (component == nullptr || processor == nullptr || units == nullptr)
        return nullptr;

    return new ComponentProxy (owned, component, processor, units,
                               queryInterfaceOf<Vst::IConnectionPoint> (juceComponent),
                               queryInterfaceOf<Vst::IProcessContextRequirements> (juceComponent));
}

ComponentProxy::ComponentProxy (IPtr<FUnknown> juceObject,
                                IPtr<Vst::IComponent> juceComponent,
                                IPtr<Vst::IAudioProcessor> juceProcessor,
                                IPtr<Vst::IUnitInfo> juceUnitInfo,
                                IPtr<Vst::IConnectionPoint> juceConnection,
                                IPtr<Vst::IProcessContextRequirements> juceContextRequirements)
    : inner (std::move (juceObject)),
      component (std::move (juceComponent)),
      processor (std::move (juceProcessor)),
      juceUnits (std::move (juceUnitInfo)),
      connection (std::move (juceConnection)),
      contextRequirements (std::move (juceContextRequirements)),
      partUnits (*juceUnits)
{
    void* direct = nullptr;

    if (inner->queryInterface (DirectHostMidi::iid, &direct) == kResultOk && direct != nullptr)
        directMidi = IPtr<DirectHostMidi> (static_cast<DirectHostMidi*> (static_cast<FUnknown*> (direct)), false);

    // For JUCE's blocks before the host's first setupProcessing.
    if (directMidi != nullptr)
        orderedMidi.prepare (maxSamplesPerBlock.load());
}

template <typename Change>
tresult ComponentProxy::apartFromProcessCalls (Change&& change)
{
    // A change asked from inside a process call, on its own thread, goes
    // ahead at once and takes no lock: that call cannot end before it, and a
    // change on another thread waits for the call to end.
    if ((processGate.load() & ~changeUnderWay) != 0 && processThread.load() == std::this_thread::get_id())
        return change();

    const std::scoped_lock lock (changeLock);
    const auto outermost = ++changeDepth == 1;

    if (outermost)
    {
        processGate.fetch_or (changeUnderWay);

        // Process calls that started before wait for nobody, and those that
        // start now leave at once.
        while ((processGate.load() & ~changeUnderWay) != 0)
            std::this_thread::yield();
    }

    struct Done
    {
        ~Done()
        {
            if (--proxy.changeDepth == 0)
                proxy.processGate.fetch_and (~changeUnderWay);
        }

        ComponentProxy& proxy;
    };

    const Done done { *this };
    return change();
}

//==============================================================================
tresult PLUGIN_API ComponentProxy::queryInterface (const TUID queriedIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;

    if (isOneOf (queriedIid, FUnknown::iid, IPluginBase::iid, Vst::IComponent::iid))
        return answer (static_cast<Vst::IComponent*> (this), obj);

    if (isOneOf (queriedIid, Vst::IAudioProcessor::iid))
        return answer (static_cast<Vst::IAudioProcessor*> (this), obj);

    if (isOneOf (queriedIid, Vst::IUnitInfo::iid))
        return answer (static_cast<Vst::IUnitInfo*> (this), obj);

    if (connection != nullptr && isOneOf (queriedIid, Vst::IConnectionPoint::iid))
        return answer (static_cast<Vst::IConnectionPoint*> (this), obj);

    if (contextRequirements != nullptr && isOneOf (queriedIid, Vst::IProcessContextRequirements::iid))
        return answer (static_cast<Vst::IProcessContextRequirements*> (this), obj);

    // JUCE's controller finds JUCE's component, and the processor they
    // share, through the object it is connected to.
    if (isOneOf (queriedIid, Vst3Ids::componentClassId, Vst3Ids::juceAudioProcessorIid))
        return inner->queryInterface (queriedIid, obj);

    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
tresult PLUGIN_API ComponentProxy::initialize (FUnknown* context)
{
    return withoutThrowing (kInternalError, [&] { return component->initialize (context); });
}

tresult PLUGIN_API ComponentProxy::terminate()
{
    return withoutThrowing (kInternalError, [&] { return component->terminate(); });
}

tresult PLUGIN_API ComponentProxy::getControllerClassId (TUID classId)
{
    if (classId == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return component->getControllerClassId (classId); });
}

tresult PLUGIN_API ComponentProxy::setIoMode (Vst::IoMode mode)
{
    return withoutThrowing (kInternalError, [&] { return component->setIoMode (mode); });
}

tresult PLUGIN_API ComponentProxy::setActive (TBool state)
{
    return withoutThrowing (kInternalError, [&]
    {
        return apartFromProcessCalls ([&] { return component->setActive (state); });
    });
}

tresult PLUGIN_API ComponentProxy::setState (IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&]() -> tresult
    {
        const auto bytes = ComponentStateCheck::readWhole (state);

        if (! bytes.has_value() || ! ComponentStateCheck::readComponentState (*bytes).has_value())
            return kResultFalse;

        CheckedStateStream checked (*bytes);
        return component->setState (&checked);
    });
}

tresult PLUGIN_API ComponentProxy::getState (IBStream* state)
{
    return withoutThrowing (kInternalError, [&] { return component->getState (state); });
}

int32 PLUGIN_API ComponentProxy::getBusCount (Vst::MediaType type, Vst::BusDirection dir)
{
    return withoutThrowing ((int32) 0, [&] { return component->getBusCount (type, dir); });
}

tresult PLUGIN_API ComponentProxy::getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus)
{
    return withoutThrowing (kInternalError, [&] { return component->getBusInfo (type, dir, index, bus); });
}

tresult PLUGIN_API ComponentProxy::getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo)
{
    return withoutThrowing (kInternalError, [&] { return component->getRoutingInfo (inInfo, outInfo); });
}

tresult PLUGIN_API ComponentProxy::activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state)
{
    return withoutThrowing (kInternalError, [&]() -> tresult
    {
        const auto result = component->activateBus (type, dir, index, state);

        if (result == kResultTrue && type == Vst::kEvent && dir == Vst::kInput && index == 0)
            eventInputActive = state != 0;

        return result;
    });
}

//==============================================================================
tresult PLUGIN_API ComponentProxy::setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                                       Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    // JUCE reads as many arrangements as the counts say, and answers more
    // buses than it has with false, which is kResultOk.
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&]() -> tresult
    {
        if (numIns > component->getBusCount (Vst::kAudio, Vst::kInput) || numOuts > component->getBusCount (Vst::kAudio, Vst::kOutput))
            return kResultFalse;

        return processor->setBusArrangements (inputs, numIns, outputs, numOuts);
    });
}

tresult PLUGIN_API ComponentProxy::getBusArrangement (Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arr)
{
    return withoutThrowing (kInternalError, [&] { return processor->getBusArrangement (dir, index, arr); });
}

tresult PLUGIN_API ComponentProxy::canProcessSampleSize (int32 symbolicSampleSize)
{
    return withoutThrowing (kInternalError, [&] { return processor->canProcessSampleSize (symbolicSampleSize); });
}

uint32 PLUGIN_API ComponentProxy::getLatencySamples()
{
    return withoutThrowing ((uint32) 0, [&] { return processor->getLatencySamples(); });
}

tresult PLUGIN_API ComponentProxy::setupProcessing (Vst::ProcessSetup& setup)
{
    // JUCE would size its buffers for no sample at all.
    if (setup.maxSamplesPerBlock <= 0)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&]
    {
        return apartFromProcessCalls ([&]
        {
            if (directMidi != nullptr)
                orderedMidi.prepare (setup.maxSamplesPerBlock);

            const auto result = processor->setupProcessing (setup);

            if (result == kResultOk)
                maxSamplesPerBlock = setup.maxSamplesPerBlock;

            return result;
        });
    });
}

tresult PLUGIN_API ComponentProxy::setProcessing (TBool state)
{
    return withoutThrowing (kInternalError, [&] { return processor->setProcessing (state); });
}

uint32 PLUGIN_API ComponentProxy::getTailSamples()
{
    return withoutThrowing ((uint32) 0, [&] { return processor->getTailSamples(); });
}

bool ComponentProxy::canPlay (const Vst::ProcessData& data) const noexcept
{
    return data.numSamples >= 0
        && data.numSamples <= maxSamplesPerBlock.load (std::memory_order_relaxed)
        && data.numInputs >= 0 && data.numOutputs >= 0
        && (data.numInputs == 0 || data.inputs != nullptr)
        && (data.numOutputs == 0 || data.outputs != nullptr);
}

void ComponentProxy::silenceOutputs (Vst::ProcessData& data) noexcept
{
    if (data.numSamples <= 0 || data.numOutputs <= 0 || data.outputs == nullptr)
        return;

    const auto is64 = data.symbolicSampleSize == Vst::kSample64;

    for (int32 b = 0; b < data.numOutputs; ++b)
    {
        auto& bus = data.outputs[b];

        if (bus.numChannels <= 0 || bus.channelBuffers32 == nullptr)
            continue;

        for (int32 c = 0; c < bus.numChannels; ++c)
        {
            if (is64 && bus.channelBuffers64[c] != nullptr)
                std::fill_n (bus.channelBuffers64[c], data.numSamples, 0.0);
            else if (! is64 && bus.channelBuffers32[c] != nullptr)
                std::fill_n (bus.channelBuffers32[c], data.numSamples, 0.0f);
        }

        bus.silenceFlags = bus.numChannels >= 64 ? ~(uint64) 0 : (((uint64) 1 << bus.numChannels) - 1);
    }
}

tresult ComponentProxy::playWithoutRendering (const Vst::ProcessData& data)
{
    return withoutThrowing (kInternalError, [&]() -> tresult
    {
        // JUCE takes the parameters' values of a call without samples and
        // buses, renders nothing and drops the MIDI it read there.
        auto flush = data;
        flush.numSamples = 0;
        flush.numInputs = 0;
        flush.numOutputs = 0;
        flush.inputs = nullptr;
        flush.outputs = nullptr;
        flush.inputEvents = nullptr;

        // While the host keeps the event input off, a block plays the
        // controller parameters (through JUCE) and neither the host's events
        // nor the program parameters: so does this call.
        const auto eventsOn = eventInputActive.load (std::memory_order_relaxed);
        auto* callEvents = midiEvents.collect (data.inputParameterChanges, eventsOn ? data.inputEvents : nullptr, eventsOn)
                             ? static_cast<Vst::IEventList*> (&midiEvents)
                             : (eventsOn ? data.inputEvents : nullptr);

        if (data.inputParameterChanges != nullptr && parameterChanges.select (*data.inputParameterChanges))
            flush.inputParameterChanges = &parameterChanges;

        const auto result = processor->process (flush);

        // The processor plays the call's MIDI now, after JUCE has taken the
        // parameters' values, as blocks of no length: its parameters'
        // messages and its events, in time order.
        if (result == kResultTrue && directMidi != nullptr)
            orderedMidi.playInSlices (callEvents, *directMidi);

        return result;
    });
}

tresult PLUGIN_API ComponentProxy::process (Vst::ProcessData& data)
{
    const ScopedProcessCall call (processGate, processThread, changeUnderWay);

    // The host changes the processing set-up meanwhile, which breaks the
    // rules: this call plays nothing, and its buffers hold silence.
    if (! call.entered)
    {
        silenceOutputs (data);
        return kResultOk;
    }

    // A block JUCE's buffers cannot hold, or that names buffers it lacks,
    // is not played: a host may play the buffers whatever the answer, so
    // they hold silence, and its parameters and events play at once.
    if (! canPlay (data))
    {
        silenceOutputs (data);
        playWithoutRendering (data);
        return kInvalidArgument;
    }

    // JUCE renders nothing for a call without samples and buses (hosts
    // flush parameters that way).
    if (data.numSamples == 0 && data.numInputs == 0 && data.numOutputs == 0)
        return playWithoutRendering (data);

    return withoutThrowing (kInternalError, [&]() -> tresult
    {
        if (! eventInputActive.load (std::memory_order_relaxed))
        {
            // The controller queues go to JUCE as they come; only values
            // that are not finite are held back. JUCE reads no events.
            auto forJuce = data;
            forJuce.inputEvents = nullptr;

            if (data.inputParameterChanges != nullptr && parameterChanges.select (*data.inputParameterChanges, true))
                forJuce.inputParameterChanges = &parameterChanges;

            return processor->process (forJuce);
        }

        // JUCE reads the host's buffers through the copied pointers; only
        // the parameter changes and the event input differ. The call's list:
        // its parameters' messages, then its own events.
        auto forJuce = data;
        forJuce.inputEvents = midiEvents.collect (data.inputParameterChanges, data.inputEvents)
                                ? static_cast<Vst::IEventList*> (&midiEvents) : data.inputEvents;

        if (data.inputParameterChanges != nullptr && parameterChanges.select (*data.inputParameterChanges))
            forJuce.inputParameterChanges = &parameterChanges;

        // The processor plays the block's MIDI in order from our buffer, and
        // JUCE reads no events; without that input, JUCE reads them.
        const auto* ordered = directMidi != nullptr ? orderedMidi.build (forJuce.inputEvents) : nullptr;

        if (ordered == nullptr)
        {
            forJuce.inputEvents = eventsForJuce.around (forJuce.inputEvents);
            return processor->process (forJuce);
        }

        forJuce.inputEvents = nullptr;
        const ScopedSupply block (*directMidi, ordered);
        return processor->process (forJuce);
    });
}

//==============================================================================
tresult PLUGIN_API ComponentProxy::connect (Vst::IConnectionPoint* other)
{
    if (other == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return connection->connect (other); });
}

tresult PLUGIN_API ComponentProxy::disconnect (Vst::IConnectionPoint* other)
{
    if (other == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return connection->disconnect (other); });
}

tresult PLUGIN_API ComponentProxy::notify (Vst::IMessage* message)
{
    // JUCE reads the message's attributes without asking whether it has any.
    if (message == nullptr || message->getAttributes() == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return connection->notify (message); });
}

uint32 PLUGIN_API ComponentProxy::getProcessContextRequirements()
{
    return withoutThrowing ((uint32) 0, [&] { return contextRequirements->getProcessContextRequirements(); });
}
