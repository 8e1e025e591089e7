#pragma once

#include "vst3/Vst3Sdk.h"

#include <deque>
#include <utility>
#include <vector>

//==============================================================================
/** A host's parameter changes for one block: one queue per parameter, in the
    order the test adds them. Owned by the test, so references are not
    counted. */
class TestParameterChanges final  : public Steinberg::Vst::IParameterChanges
{
public:
    /** The points of one parameter. A point can be made unreadable, as a
        host's queue may refuse a point it lists. */
    class Queue final  : public Steinberg::Vst::IParamValueQueue
    {
    public:
        explicit Queue (Steinberg::Vst::ParamID paramId) : id (paramId) {}

        struct Point
        {
            int offset;
            double value;
            bool readable = true;
        };

        std::vector<Point> points;
        int reads = 0;      // getPoint calls so far


        Queue& point (int offset, double value, bool readable = true)
        {
            points.push_back ({ offset, value, readable });
            return *this;
        }

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override    { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override            { return (Steinberg::int32) points.size(); }

        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& offset,
                                                Steinberg::Vst::ParamValue& value) override
        {
            ++reads;

            if (index < 0 || index >= getPointCount() || ! points[(size_t) index].readable)
                return Steinberg::kResultFalse;

            offset = points[(size_t) index].offset;
            value = points[(size_t) index].value;
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                                Steinberg::int32& index) override
        {
            index = getPointCount();
            point (offset, value);
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
        {
            *obj = nullptr;
            return Steinberg::kNoInterface;
        }

        Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
        Steinberg::uint32 PLUGIN_API release() override    { return 1; }

    private:
        Steinberg::Vst::ParamID id;
    };

    /** Adds a queue for a parameter and returns it, to add points to. */
    Queue& queue (Steinberg::Vst::ParamID id)
    {
        return queues.emplace_back (id);
    }

    Steinberg::int32 PLUGIN_API getParameterCount() override    { return (Steinberg::int32) queues.size(); }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[(size_t) index] : nullptr;
    }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override
    {
        index = getParameterCount();
        return &queue (id);
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override     { return 1; }
    Steinberg::uint32 PLUGIN_API release() override    { return 1; }

private:
    std::deque<Queue> queues;    // a deque keeps the queues where the caller holds them
};
