#pragma once

#include "vst3/Vst3Sdk.h"

#include <pluginterfaces/vst/ivsthostapplication.h>

//==============================================================================
/** The host context the tests hand to the plug-in. It creates no objects:
    JUCE's component and controller, connected directly, exchange no
    messages. It lives longer than every plug-in object, so references are
    not counted. */
class TestHostApplication final  : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override
    {
        const char text[] = "Orvanta Tests";

        for (size_t i = 0; i < sizeof (text); ++i)
            name[i] = (Steinberg::Vst::TChar) text[i];

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queriedIid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (queriedIid, Steinberg::Vst::IHostApplication::iid)
             || Steinberg::FUnknownPrivate::iidEqual (queriedIid, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Steinberg::Vst::IHostApplication*> (this);
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
    Steinberg::uint32 PLUGIN_API release() override    { return 1; }
};
