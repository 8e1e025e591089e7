#pragma once

#include "vst3/Vst3Sdk.h"

#include <pluginterfaces/vst/ivstmessage.h>

#include "state/SynthState.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

//==============================================================================
/** One plug-in instance from the built bundle, set up as a host sets it up:
    the audio component and its edit controller created through the factory,
    both initialised with a host context, and (unless asked not to) connected
    to each other in both directions.

    process() drives the component with the test's parameter changes and
    events and keeps the left channel of output 1.
*/
class Vst3Instance
{
public:
    explicit Vst3Instance (bool connect = true);
    ~Vst3Instance();

    /** Connects component and controller, as hosts do after initialising them. */
    void connect();

    /** setupProcessing, setActive and setProcessing; false when one fails. */
    bool startProcessing (double rate = 48000.0, int blockSize = 512);

    /** One block of numSamples (at most the block size). */
    Steinberg::tresult process (int numSamples,
                                Steinberg::Vst::IParameterChanges* changes = nullptr,
                                Steinberg::Vst::IEventList* events = nullptr);

    /** A block of numSamples with buffers of its own, which may be longer
        than setupProcessing announced: the component's answer. Its output
        is not kept. */
    Steinberg::tresult processUnannounced (int numSamples,
                                           Steinberg::Vst::IParameterChanges* changes = nullptr,
                                           Steinberg::Vst::IEventList* events = nullptr);

    /** A call with no samples and no buses, as hosts flush parameters. */
    Steinberg::tresult flush (Steinberg::Vst::IParameterChanges* changes, Steinberg::Vst::IEventList* events = nullptr);

    /** Processes empty blocks until output holds at least this many samples. */
    void processUntil (int numSamples);

    /** The MIDI-controller emulation parameter of a channel (0..15) and
        controller, as the controller's IMidiMapping reports it. */
    Steinberg::Vst::ParamID emulationParameter (int channel, int controllerNumber) const;

    /** The component's state, as getState writes it. */
    std::vector<char> componentState();

    /** The processor's state inside the component's state. */
    std::optional<SynthState> synthState();

    /** Restores a component state as hosts do: the component's setState, then
        the controller's setComponentState with the same bytes. The
        component's answer. */
    Steinberg::tresult restore (const std::vector<char>& state);

    /** The id of the controller's parameter with this title, or kNoParamId. */
    Steinberg::Vst::ParamID parameterId (const std::string& title) const;

    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;

    double sampleRate = 0.0;
    int maxBlockSize = 0;
    std::vector<float> output;      // output 1, left channel, all blocks so far

private:
    static constexpr int numOutputBuses = 4;

    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection, controllerConnection;
    bool connected = false, processing = false;
    std::vector<std::vector<float>> channels;
    std::vector<float*> channelPointers;
    std::array<Steinberg::Vst::AudioBusBuffers, numOutputBuses> buses {};
};
