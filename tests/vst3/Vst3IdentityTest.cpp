/*
 * Checks the identity a host reads from the loaded bundle: the factory's vendor fields and class
 * count, that separate calls give separate factories, the class records in their plain, extended
 * and UTF-16 forms, and the link from the audio component to its controller. Expected class ids
 * are built with the same INLINE_UID layout the SDK uses. They are compared as raw 16-byte strings
 * against the cid fields. Each test first asserts that the module loaded, so a load failure
 * reports the module's error instead of calling into a missing factory.
 */
#include "Vst3Instance.h"
#include "Vst3Module.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

// The factory and class information a host reads from the built bundle.
using namespace Steinberg;

namespace
{
    // Reads a fixed-size char field that may fill its whole array with no terminator. strnlen
    // stops at size, so a full 64-byte field gives all 64 chars and a zeroed field gives an empty
    // string.
    std::string asString (const char* text, size_t size)        { return std::string (text, strnlen (text, size)); }
    // Relies on a NUL terminator, unlike the sized overload above. juce::String converts the
    // UTF-16 text to UTF-8 so it compares with plain string literals.
    std::string asString (const char16* text)                   { return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text)).toStdString(); }

    // Returns the 16 TUID bytes as a string of explicit length, so embedded zero bytes are kept
    // and ids compare with == and print in failure messages.
    std::string uid (uint32 l1, uint32 l2, uint32 l3, uint32 l4)
    {
        const TUID id = INLINE_UID (l1, l2, l3, l4);
        return std::string (id, sizeof (TUID));
    }

    constexpr uint32 maker = 0x546C766B;    // 'Tlvk'
    constexpr uint32 plugin = 0x4F727631;   // 'Orv1'

    // Index in expectedClasses matches the factory's class index: entry 0 is the audio module and
    // entry 1 the controller, which the last test also uses as the controller id.
    struct ExpectedClass
    {
        std::string cid;
        const char* category;
    };

    const ExpectedClass expectedClasses[] =
    {
        // cid                                            category
        { uid (0xABCDEF01, 0x9182FAEB, maker, plugin),    "Audio Module Class"         },
        { uid (0xABCDEF01, 0x1234ABCD, maker, plugin),    "Component Controller Class" },
    };
}

//==============================================================================
TEST (Vst3Identity, FactoryInformation)
{
    auto& module = Vst3Module::get();
    ASSERT_TRUE (module.isLoaded()) << module.getError();

    PFactoryInfo info {};
    ASSERT_EQ (module.factory().getFactoryInfo (&info), kResultOk);
    EXPECT_EQ (asString (info.vendor, sizeof (info.vendor)), "Tolvenk");
    EXPECT_EQ (asString (info.url, sizeof (info.url)), "");
    EXPECT_EQ (asString (info.email, sizeof (info.email)), "");
    // Requires kUnicode exactly, so any other flag bit set by the factory fails the test.
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
    // The count of 2 is also the loop bound used for the class records below.
    EXPECT_EQ (module.factory().countClasses(), 2);
}

TEST (Vst3Identity, EveryCallOfTheEntryPointGivesANewFactoryWithOneReference)
{
    auto& module = Vst3Module::get();
    ASSERT_TRUE (module.isLoaded()) << module.getError();

    auto first = module.newFactory(), second = module.newFactory();
    ASSERT_TRUE (first != nullptr && second != nullptr);
    // Distinct pointers show the two calls did not hand back one shared factory.
    EXPECT_NE (first.get(), second.get());

    // take() empties the holder without releasing, so the following release drops the only
    // reference. A result of 0 means the factory arrived with exactly one reference; second is
    // released by its IPtr when the test ends.
    auto* raw = first.take();
    EXPECT_EQ (raw->release(), 0u);
}

TEST (Vst3Identity, ClassInformationInAllThreeForms)
{
    auto& module = Vst3Module::get();
    ASSERT_TRUE (module.isLoaded()) << module.getError();

    // getClassInfo2 and getClassInfoUnicode belong to the newer factory interfaces, so querying
    // IPluginFactory3 reaches all three forms through one pointer.
    auto factory3 = queryInterfaceOf<IPluginFactory3> (&module.factory());
    ASSERT_TRUE (factory3 != nullptr);

    for (int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto& expected = expectedClasses[i];

        PClassInfo plain {};
        ASSERT_EQ (factory3->getClassInfo (i, &plain), kResultOk);
        EXPECT_EQ (std::string (plain.cid, sizeof (TUID)), expected.cid);
        EXPECT_EQ (plain.cardinality, PClassInfo::kManyInstances);
        // Pins the numeric value of kManyInstances as well as the symbol.
        EXPECT_EQ (plain.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (asString (plain.category, sizeof (plain.category)), expected.category);
        EXPECT_EQ (asString (plain.name, sizeof (plain.name)), "Orvanta");

        PClassInfo2 extended {};
        ASSERT_EQ (factory3->getClassInfo2 (i, &extended), kResultOk);
        EXPECT_EQ (std::string (extended.cid, sizeof (TUID)), expected.cid);
        EXPECT_EQ (extended.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (asString (extended.category, sizeof (extended.category)), expected.category);
        EXPECT_EQ (asString (extended.name, sizeof (extended.name)), "Orvanta");
        EXPECT_EQ (extended.classFlags, 2u);
        EXPECT_EQ (asString (extended.subCategories, sizeof (extended.subCategories)), "Instrument|Synth");
        EXPECT_EQ (asString (extended.vendor, sizeof (extended.vendor)), "Tolvenk");
        EXPECT_EQ (asString (extended.version, sizeof (extended.version)), "1.2.1");
        // The SDK that JUCE 7.0.5 bundles names itself.
        EXPECT_EQ (asString (extended.sdkVersion, sizeof (extended.sdkVersion)), "VST 3.7.2");

        // In the wide form, name, vendor, version and sdkVersion are UTF-16 and read up to their
        // terminator. The cid, category and subCategories fields stay char arrays read by size.
        PClassInfoW wide {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &wide), kResultOk);
        EXPECT_EQ (std::string (wide.cid, sizeof (TUID)), expected.cid);
        EXPECT_EQ (wide.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (asString (wide.category, sizeof (wide.category)), expected.category);
        EXPECT_EQ (asString (wide.name), "Orvanta");
        EXPECT_EQ (wide.classFlags, 2u);
        EXPECT_EQ (asString (wide.subCategories, sizeof (wide.subCategories)), "Instrument|Synth");
        EXPECT_EQ (asString (wide.vendor), "Tolvenk");
        EXPECT_EQ (asString (wide.version), "1.2.1");
        EXPECT_EQ (asString (wide.sdkVersion), "VST 3.7.2");
    }
}

TEST (Vst3Identity, TheComponentNamesItsControllerAndSharesJucesUnitObject)
{
    Vst3Instance instance;
    ASSERT_TRUE (instance.component != nullptr);

    TUID controllerId {};
    ASSERT_EQ (instance.component->getControllerClassId (controllerId), kResultOk);
    // The component must name the second factory class as its controller.
    EXPECT_EQ (std::string (controllerId, sizeof (TUID)), expectedClasses[1].cid);

    // The shared unit-information object answers on the component under its
    // own identifier, so JUCE's private interfaces pass through the proxy.
    const TUID sharedUnitsId = INLINE_UID (0x0101ABAB, 0xABCDEF01, maker, plugin);
    void* shared = nullptr;
    // A successful queryInterface adds a reference, which the cast and release after the null
    // check give back.
    ASSERT_EQ (instance.component->queryInterface (sharedUnitsId, &shared), kResultOk);
    ASSERT_NE (shared, nullptr);
    static_cast<FUnknown*> (shared)->release();
}
