#pragma once

// The VST3 SDK interfaces this layer speaks, from the SDK that JUCE bundles.
// Its headers shadow a member in FReleaser; the warning is the SDK's, not ours.
#if defined (__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wshadow"
#endif

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstunits.h>

#if defined (__GNUC__)
 #pragma GCC diagnostic pop
#endif

//==============================================================================
/** One of an object's interfaces, holding a reference of its own; empty when
    the object does not have it. (The SDK's FUnknownPtr does the same, but
    trips this project's warnings.) */
template <class Interface>
Steinberg::IPtr<Interface> queryInterfaceOf (Steinberg::FUnknown* object)
{
    Interface* found = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, reinterpret_cast<void**> (&found)) != Steinberg::kResultOk)
        found = nullptr;

    return Steinberg::IPtr<Interface> (found, false);
}
