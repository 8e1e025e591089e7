/*
 * Stands between a host and JUCE's plug-in factory, passing each call through withoutThrowing so
 * that anything thrown becomes a fallback result. Class indexes and pointers are checked here
 * first, and the newer factory calls report kNotImplemented when JUCE's factory lacks that
 * interface. createInstance scans the class list for the requested cid and reads its category. An
 * audio effect or edit controller is created as a bare FUnknown and wrapped in its proxy, and the
 * host gets the proxy's interface. Every other class is created by JUCE directly.
 */
#include "vst3/FactoryProxy.h"

#include "vst3/ComponentProxy.h"
#include "vst3/ControllerProxy.h"
#include "vst3/NoThrow.h"

#include <cstring>

using namespace Steinberg;

//==============================================================================
FactoryProxy::FactoryProxy (IPluginFactory* juceFactory)
    : factory (juceFactory, false),
      factory2 (queryInterfaceOf<IPluginFactory2> (juceFactory)),
      factory3 (queryInterfaceOf<IPluginFactory3> (juceFactory))
{
}

tresult PLUGIN_API FactoryProxy::queryInterface (const TUID queriedIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;

    // One IPluginFactory3 pointer serves all four ids, since IPluginFactory3 derives from
    // IPluginFactory2, IPluginFactory and FUnknown.
    if (isOneOf (queriedIid, FUnknown::iid, IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid))
        return answer (static_cast<IPluginFactory3*> (this), obj);

    *obj = nullptr;
    return kNoInterface;
}

//==============================================================================
tresult PLUGIN_API FactoryProxy::getFactoryInfo (PFactoryInfo* info)
{
    return withoutThrowing (kInternalError, [&] { return factory->getFactoryInfo (info); });
}

int32 PLUGIN_API FactoryProxy::countClasses()
{
    // A throwing count gives 0, so isClassIndex then refuses every index.
    return withoutThrowing ((int32) 0, [&] { return factory->countClasses(); });
}

// JUCE looks a class up by index without checking it.
bool FactoryProxy::isClassIndex (int32 index)
{
    // The count is asked afresh on each check rather than cached.
    return index >= 0 && index < countClasses();
}

tresult PLUGIN_API FactoryProxy::getClassInfo (int32 index, PClassInfo* info)
{
    if (info == nullptr || ! isClassIndex (index))
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return factory->getClassInfo (index, info); });
}

tresult PLUGIN_API FactoryProxy::getClassInfo2 (int32 index, PClassInfo2* info)
{
    if (factory2 == nullptr)
        return kNotImplemented;

    if (info == nullptr || ! isClassIndex (index))
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return factory2->getClassInfo2 (index, info); });
}

tresult PLUGIN_API FactoryProxy::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
    if (factory3 == nullptr)
        return kNotImplemented;

    if (info == nullptr || ! isClassIndex (index))
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return factory3->getClassInfoUnicode (index, info); });
}

tresult PLUGIN_API FactoryProxy::setHostContext (FUnknown* context)
{
    if (factory3 == nullptr)
        return kNotImplemented;

    return withoutThrowing (kInternalError, [&] { return factory3->setHostContext (context); });
}

//==============================================================================
FactoryProxy::ClassKind FactoryProxy::kindOf (FIDString cid)
{
    // Not guarded on its own: its only caller, createProxy, runs inside withoutThrowing.
    const auto numClasses = factory->countClasses();

    for (int32 i = 0; i < numClasses; ++i)
    {
        PClassInfo info {};

        if (factory->getClassInfo (i, &info) != kResultOk || ! FUnknownPrivate::iidEqual (info.cid, cid))
            continue;

        // Compared within the fixed category field, which need not end in a NUL.
        if (std::strncmp (info.category, kVstAudioEffectClass, PClassInfo::kCategorySize) == 0)
            return ClassKind::component;

        if (std::strncmp (info.category, kVstComponentControllerClass, PClassInfo::kCategorySize) == 0)
            return ClassKind::controller;

        // The first entry with this cid decides the kind, even when its category is neither one.
        break;
    }

    return ClassKind::other;
}

tresult PLUGIN_API FactoryProxy::createInstance (FIDString cid, FIDString requestedIid, void** obj)
{
    // JUCE copies the iid before it looks at any argument.
    if (cid == nullptr || requestedIid == nullptr || obj == nullptr)
        return kInvalidArgument;

    return withoutThrowing (kInternalError, [&] { return createProxy (cid, requestedIid, obj); });
}

tresult FactoryProxy::createProxy (FIDString cid, FIDString requestedIid, void** obj)
{
    const auto kind = kindOf (cid);

    // Classes that are not wrapped keep JUCE's own result and output.
    if (kind == ClassKind::other)
        return factory->createInstance (cid, requestedIid, obj);

    *obj = nullptr;
    FUnknown* juceObject = nullptr;

    // Asked for FUnknown, so the proxy can query JUCE's object for whatever it needs.
    if (factory->createInstance (cid, FUnknown::iid, reinterpret_cast<void**> (&juceObject)) != kResultOk
         || juceObject == nullptr)
        return kNoInterface;

    FUnknown* proxy = kind == ClassKind::component ? static_cast<FUnknown*> (ComponentProxy::wrap (juceObject))
                                                   : static_cast<FUnknown*> (ControllerProxy::wrap (juceObject));

    if (proxy == nullptr)
        return kNoInterface;

    const auto result = proxy->queryInterface (requestedIid, obj);
    // On success, queryInterface has added the reference the host now holds, so the proxy's own
    // reference is dropped. On failure, this drop may be the last one.
    proxy->release();
    return result;
}
