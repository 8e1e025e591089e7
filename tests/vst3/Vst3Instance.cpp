/*
 * Builds one plug-in instance from the loaded bundle and drives it as a host would. The
 * constructor creates the component through the factory and initialises it with a shared host
 * context. It then asks the component for its controller class, creates and initialises that, and
 * optionally connects the two. The destructor undoes only the steps that were reached, tracked by
 * the connected and processing flags and the null pointers. startProcessing must run before
 * process or processUntil, because it sizes the member channel buffers and bus records that
 * process hands to the processor. State helpers pass bytes through TestMemoryStream, and lookup
 * helpers query the controller.
 */
#include "Vst3Instance.h"

#include "TestHostApplication.h"
#include "TestMemoryStream.h"
#include "Vst3Module.h"

#include "state/StateBlock.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

using namespace Steinberg;

namespace
{
    // A function-local static creates one host context on first use and keeps it for the rest of
    // the run, so every instance initialises with the same object.
    TestHostApplication& host()
    {
        static TestHostApplication application;
        return application;
    }

    // Passes the class id's raw bytes to createInstance. If the call fails, object is reset to
    // null so nothing it may have written gets wrapped. IPtr with false adopts the reference
    // createInstance returned without adding another; a failure yields a null IPtr.
    template <class Interface>
    IPtr<Interface> createFromFactory (const std::string& cid)
    {
        Interface* object = nullptr;

        if (Vst3Module::get().factory().createInstance (cid.data(), Interface::iid, reinterpret_cast<void**> (&object)) != kResultOk)
            object = nullptr;

        return IPtr<Interface> (object, false);
    }
}

//==============================================================================
Vst3Instance::Vst3Instance (bool connect)
{
    auto& module = Vst3Module::get();

    if (! module.isLoaded())
    {
        // Returning after ADD_FAILURE leaves component and controller null. Tests check for that,
        // and the destructor skips null pointers.
        ADD_FAILURE() << "the bundle did not load: " << module.getError();
        return;
    }

    component = createFromFactory<Vst::IComponent> (module.classIdOf (kVstAudioEffectClass));

    if (component == nullptr)
    {
        ADD_FAILURE() << "no audio component";
        return;
    }

    EXPECT_EQ (component->initialize (&host()), kResultOk);
    processor = queryInterfaceOf<Vst::IAudioProcessor> (component);

    // A host asks the component which controller belongs to it.
    TUID controllerId {};
    EXPECT_EQ (component->getControllerClassId (controllerId), kResultOk);
    // The 16 bytes are copied into a string so the same factory helper serves both classes.
    controller = createFromFactory<Vst::IEditController> (std::string (controllerId, sizeof (TUID)));

    if (controller == nullptr)
    {
        ADD_FAILURE() << "no edit controller";
        return;
    }

    EXPECT_EQ (controller->initialize (&host()), kResultOk);

    if (connect)
        this->connect();
}

// Teardown runs in reverse: stop processing and deactivate, disconnect both directions, then
// terminate controller before component.
Vst3Instance::~Vst3Instance()
{
    if (processing)
    {
        processor->setProcessing (false);
        component->setActive (false);
    }

    if (connected)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    if (controller != nullptr)
        controller->terminate();

    if (component != nullptr)
        component->terminate();
}

void Vst3Instance::connect()
{
    // If either query fails, ASSERT_TRUE returns from connect with connected still false, so the
    // destructor will not disconnect null points.
    componentConnection = queryInterfaceOf<Vst::IConnectionPoint> (component);
    controllerConnection = queryInterfaceOf<Vst::IConnectionPoint> (controller);
    ASSERT_TRUE (componentConnection != nullptr && controllerConnection != nullptr);

    EXPECT_EQ (componentConnection->connect (controllerConnection), kResultOk);
    EXPECT_EQ (controllerConnection->connect (componentConnection), kResultOk);
    connected = true;
}

// Example with the defaults 48000 and 512: four output buses get eight channels of 512 floats
// each. Bus b points at channel pointers 2b and 2b+1, so channels[0] is the left channel of output
// 1.
bool Vst3Instance::startProcessing (double rate, int blockSize)
{
    sampleRate = rate;
    maxBlockSize = blockSize;

    // JUCE only writes to the buses the host has activated.
    for (int32 b = 0; b < numOutputBuses; ++b)
        component->activateBus (Vst::kAudio, Vst::kOutput, b, true);

    // Event input bus 0 is activated so note events passed to process reach the component.
    component->activateBus (Vst::kEvent, Vst::kInput, 0, true);

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, rate };

    // Short-circuit evaluation means setActive is not called when setupProcessing fails. On either
    // failure processing stays false, so the destructor will not deactivate.
    if (processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
        return false;

    processor->setProcessing (true);
    processing = true;

    channels.assign (numOutputBuses * 2, std::vector<float> ((size_t) blockSize));
    channelPointers.clear();

    for (auto& c : channels)
        channelPointers.push_back (c.data());

    for (size_t b = 0; b < buses.size(); ++b)
    {
        // Each bus record is cleared before filling, so silence flags and other fields from an
        // earlier start do not carry over.
        buses[b] = {};
        buses[b].numChannels = 2;
        buses[b].channelBuffers32 = channelPointers.data() + 2 * b;
    }

    return true;
}

tresult Vst3Instance::process (int numSamples, Vst::IParameterChanges* changes, Vst::IEventList* events)
{
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numOutputs = numOutputBuses;
    data.outputs = buses.data();
    data.inputParameterChanges = changes;
    data.inputEvents = events;

    const auto result = processor->process (data);
    // Only the left channel of output 1 is appended. The buffers are reused block after block, and
    // only the first numSamples floats are taken.
    output.insert (output.end(), channels[0].begin(), channels[0].begin() + numSamples);
    return result;
}

tresult Vst3Instance::processUnannounced (int numSamples, Vst::IParameterChanges* changes, Vst::IEventList* events)
{
    // Fresh buffers sized to numSamples give room for a block longer than maxBlockSize. They are
    // dropped on return, so output is not touched.
    std::vector<std::vector<float>> ownChannels ((size_t) numOutputBuses * 2, std::vector<float> ((size_t) numSamples));
    std::vector<float*> pointers;

    for (auto& c : ownChannels)
        pointers.push_back (c.data());

    std::vector<Vst::AudioBusBuffers> ownBuses ((size_t) numOutputBuses);

    for (size_t b = 0; b < ownBuses.size(); ++b)
    {
        ownBuses[b].numChannels = 2;
        ownBuses[b].channelBuffers32 = pointers.data() + 2 * b;
    }

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numOutputs = (int32) ownBuses.size();
    data.outputs = ownBuses.data();
    data.inputParameterChanges = changes;
    data.inputEvents = events;
    return processor->process (data);
}

tresult Vst3Instance::flush (Vst::IParameterChanges* changes, Vst::IEventList* events)
{
    // A default ProcessData has zero samples and no buses, so this call only delivers the
    // parameter changes and events.
    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.inputParameterChanges = changes;
    data.inputEvents = events;
    return processor->process (data);
}

// Whole blocks of maxBlockSize are run, so output may overshoot. A target of 1000 with 512-sample
// blocks runs two blocks and leaves 1024 samples.
void Vst3Instance::processUntil (int numSamples)
{
    while ((int) output.size() < numSamples)
        process (maxBlockSize);
}

Vst::ParamID Vst3Instance::emulationParameter (int channel, int controllerNumber) const
{
    // The id starts as kNoParamId, which is returned unchanged when the controller offers no
    // IMidiMapping. The query always uses event bus 0.
    Vst::ParamID id = Vst::kNoParamId;

    if (auto mapping = queryInterfaceOf<Vst::IMidiMapping> (controller))
        mapping->getMidiControllerAssignment (0, (int16) channel, (Vst::CtrlNumber) controllerNumber, id);

    return id;
}

std::vector<char> Vst3Instance::componentState()
{
    TestMemoryStream stream;
    EXPECT_EQ (component->getState (&stream), kResultOk);
    return stream.bytes;
}

std::optional<SynthState> Vst3Instance::synthState()
{
    const auto bytes = componentState();
    // Parses the processor's block out of the component's full state bytes.
    return readStateBlock (bytes.data(), (int) bytes.size());
}

tresult Vst3Instance::restore (const std::vector<char>& state)
{
    TestMemoryStream stream;
    stream.bytes = state;
    const auto result = component->setState (&stream);
    // Rewinding matters because setState leaves the read position where the component stopped. The
    // controller then reads the same bytes from the start; its result is ignored.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&stream);
    return result;
}

Vst::ParamID Vst3Instance::parameterId (const std::string& title) const
{
    // A linear scan over every parameter compares titles after UTF-16 to UTF-8 conversion. With
    // duplicate titles the lowest index wins.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) == kResultOk
             && juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)).toStdString() == title)
            return info.id;
    }

    return Vst::kNoParamId;
}
