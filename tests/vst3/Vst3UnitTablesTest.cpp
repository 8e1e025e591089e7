/*
 * Checks the unit, program-list, program-name and bus-to-unit answers a host reads through
 * IUnitInfo, and the sixteen program-change parameters. expectPartTables holds the tables that
 * both the component and a connected controller must give: a root unit, sixteen part units, and
 * three lists. An unconnected controller knows only the root, and connect() brings in the full
 * tables through the interface pointer taken earlier. A stub shaped like JUCE's answers for a
 * processor with groups and no programs is wrapped in PartUnitInfo to check that parts follow the
 * groups. Records are prefilled with 0x5A bytes so that any field a call leaves unwritten shows
 * up.
 */
#include "Vst3Instance.h"

#include "plugin/HostParameters.h"
#include "vst3/PartUnitInfo.h"
#include "vst3/Vst3Ids.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The units, program lists and program parameters a host reads from the
// built bundle's component and edit controller.
using namespace Steinberg;
using namespace Vst3Ids;

namespace
{
    std::string asString (const Vst::TChar* text)
    {
        // Reads VST3's 16-bit TChar text as UTF-16 up to its terminating zero and converts it
        // through juce::String, so results compare with narrow literals.
        return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text)).toStdString();
    }

    template <typename Record>
    bool isZeroed (const Record& record)
    {
        // Builds an all-zero record of the same type and compares every byte, padding included, so
        // the call must have cleared the whole record.
        Record zero;
        std::memset (&zero, 0, sizeof (zero));
        return std::memcmp (&record, &zero, sizeof (Record)) == 0;
    }

    /** Fills a record with garbage, as a host's uninitialised record may be. */
    template <typename Record>
    Record filledRecord()
    {
        Record record;
        // Every byte is 0x5A, so a field the call never writes differs from both the expected
        // value and zero.
        std::memset (&record, 0x5A, sizeof (record));
        return record;
    }

    struct Name
    {
        // The filler has no zero, so a failed getProgramName must still write a terminator for the
        // name to read as empty.
        Name()  { std::memset (text, 0x5A, sizeof (text)); }
        Vst::String128 text;
    };

    // Short aliases keep the table columns narrow; the program parameter's id doubles as the root
    // unit's program list id.
    constexpr auto prst = programParamID;
    constexpr auto noList = Vst::kNoProgramListId;

    //==============================================================================
    /** The tables the component and the connected controller both answer with. */
    void expectPartTables (Vst::IUnitInfo& units)
    {
        // The root plus sixteen parts.
        EXPECT_EQ (units.getUnitCount(), 17);

        struct UnitRow { int32 index; tresult result; Vst::UnitID id, parent; Vst::ProgramListID list; const char* name; };
        // Rows sample the edges: the root, the first part, and parts 9 and 11 on either side of
        // part 10, the only part on the drum-set list. They also cover the last part and index 17,
        // one past the end.
        const UnitRow unitRows[] =
        {
            // index  result        id                  parent  list               name
            {  0,     kResultTrue,  Vst::kRootUnitId,   -1,     prst,              "Root Unit" },
            {  1,     kResultTrue,  partUnitBase,        0,     gm2SoundsListId,   "Part 1"    },
            {  9,     kResultTrue,  partUnitBase + 8,    0,     gm2SoundsListId,   "Part 9"    },
            { 10,     kResultTrue,  partUnitBase + 9,    0,     gm2DrumSetsListId, "Part 10"   },
            { 11,     kResultTrue,  partUnitBase + 10,   0,     gm2SoundsListId,   "Part 11"   },
            { 16,     kResultTrue,  partUnitBase + 15,   0,     gm2SoundsListId,   "Part 16"   },
            { 17,     kResultFalse, 0,                   0,     0,                 nullptr     },
        };

        for (const auto& row : unitRows)
        {
            SCOPED_TRACE ("unit " + std::to_string (row.index));
            auto info = filledRecord<Vst::UnitInfo>();
            // ASSERT returns from the helper on a wrong result, since the record's fields would
            // mean nothing.
            ASSERT_EQ (units.getUnitInfo (row.index, info), row.result);

            // A failed unit lookup's record is not checked, unlike a failed list lookup below.
            if (row.result != kResultTrue)
                continue;

            EXPECT_EQ (info.id, row.id);
            EXPECT_EQ (info.parentUnitId, row.parent);
            EXPECT_EQ (info.programListId, row.list);
            EXPECT_EQ (asString (info.name), row.name);
        }

        EXPECT_EQ (units.getProgramListCount(), 3);

        struct ListRow { int32 index; tresult result; Vst::ProgramListID id; int32 count; const char* name; };
        // Index 3 is one past the end and -1 is negative; both must fail.
        const ListRow listRows[] =
        {
            // index  result        id                 count  name
            {  0,     kResultTrue,  prst,              1,     "Factory Presets" },
            {  1,     kResultTrue,  gm2SoundsListId,   128,   "GM2 Sounds"      },
            {  2,     kResultTrue,  gm2DrumSetsListId, 128,   "GM2 Drum Sets"   },
            {  3,     kResultFalse, 0,                 0,     ""                },
            { -1,     kResultFalse, 0,                 0,     ""                },
        };

        for (const auto& row : listRows)
        {
            SCOPED_TRACE ("list " + std::to_string (row.index));
            auto info = filledRecord<Vst::ProgramListInfo>();
            ASSERT_EQ (units.getProgramListInfo (row.index, info), row.result);

            if (row.result != kResultTrue)
            {
                // A failed lookup must clear the whole record, leaving none of the 0x5A filler.
                EXPECT_TRUE (isZeroed (info));
                continue;
            }

            EXPECT_EQ (info.id, row.id);
            EXPECT_EQ (info.programCount, row.count);
            EXPECT_EQ (asString (info.name), row.name);
        }

        struct NameRow { Vst::ProgramListID list; int32 program; tresult result; const char* name; };
        // Drum slots 26 and 127 read as the parenthesised standard set name, while 0, 25 and 56
        // have names of their own. Index 128 and -1 are out of range, and 0x12345678 is a list
        // that does not exist.
        const NameRow nameRows[] =
        {
            // list               program  result        name
            { gm2DrumSetsListId,   0,      kResultTrue,  "Standard Set"         },
            { gm2DrumSetsListId,  25,      kResultTrue,  "Analog Set"           },
            { gm2DrumSetsListId,  26,      kResultTrue,  "(Standard Set)"       },
            { gm2DrumSetsListId,  56,      kResultTrue,  "SFX Set"              },
            { gm2DrumSetsListId, 127,      kResultTrue,  "(Standard Set)"       },
            { gm2DrumSetsListId, 128,      kResultFalse, ""                     },
            { gm2SoundsListId,     0,      kResultTrue,  "Acoustic Grand Piano" },
            { gm2SoundsListId,   127,      kResultTrue,  "Gunshot"              },
            { gm2SoundsListId,   128,      kResultFalse, ""                     },
            { gm2SoundsListId,    -1,      kResultFalse, ""                     },
            { prst,                0,      kResultTrue,  "Default"              },     // named for hosts that list it
            { prst,                1,      kResultFalse, ""                     },
            { 0x12345678,          0,      kResultFalse, ""                     },
        };

        for (const auto& row : nameRows)
        {
            SCOPED_TRACE ("list " + std::to_string (row.list) + ", program " + std::to_string (row.program));
            Name name;
            // EXPECT rather than ASSERT, so every row is checked after a failure.
            EXPECT_EQ (units.getProgramName (row.list, row.program, name.text), row.result);
            // A failed lookup must still leave an empty string, so it has to write a zero over the
            // filler.
            EXPECT_EQ (asString (name.text), row.name);
        }

        // A bus or channel the plug-in does not have belongs to no unit.
        struct BusRow { const char* what; Vst::MediaType type; Vst::BusDirection dir; int32 bus, channel; tresult result; Vst::UnitID unit; };
        // Event channels 0 to 15 map to partUnitBase + channel, and four stereo audio outputs map
        // to the root. Every failing row expects the root written out, not the -5 left in place.
        const BusRow busRows[] =
        {
            // what                     type          direction     bus  channel  result        unit
            { "event input, channel 0", Vst::kEvent,  Vst::kInput,  0,    0,      kResultOk,    partUnitBase      },
            { "event input, channel 9", Vst::kEvent,  Vst::kInput,  0,    9,      kResultOk,    partUnitBase + 9  },
            { "event input, channel 15",Vst::kEvent,  Vst::kInput,  0,   15,      kResultOk,    partUnitBase + 15 },
            { "audio output 1, left",   Vst::kAudio,  Vst::kOutput, 0,    0,      kResultOk,    Vst::kRootUnitId  },
            { "audio output 4, right",  Vst::kAudio,  Vst::kOutput, 3,    1,      kResultOk,    Vst::kRootUnitId  },
            { "channel 16",             Vst::kEvent,  Vst::kInput,  0,   16,      kResultFalse, Vst::kRootUnitId  },
            { "channel -1",             Vst::kEvent,  Vst::kInput,  0,   -1,      kResultFalse, Vst::kRootUnitId  },
            { "event bus 1",            Vst::kEvent,  Vst::kInput,  1,    0,      kResultFalse, Vst::kRootUnitId  },
            { "event bus -1",           Vst::kEvent,  Vst::kInput, -1,    0,      kResultFalse, Vst::kRootUnitId  },
            { "event output",           Vst::kEvent,  Vst::kOutput, 0,    0,      kResultFalse, Vst::kRootUnitId  },
            { "audio input",            Vst::kAudio,  Vst::kInput,  0,    0,      kResultFalse, Vst::kRootUnitId  },
            { "audio output 5",         Vst::kAudio,  Vst::kOutput, 4,    0,      kResultFalse, Vst::kRootUnitId  },
            { "audio output 1, third",  Vst::kAudio,  Vst::kOutput, 0,    2,      kResultFalse, Vst::kRootUnitId  },
            { "audio output 1, -1",     Vst::kAudio,  Vst::kOutput, 0,   -1,      kResultFalse, Vst::kRootUnitId  },
            { "media type 7",           7,            Vst::kInput,  0,    0,      kResultFalse, Vst::kRootUnitId  },
        };

        for (const auto& row : busRows)
        {
            SCOPED_TRACE (row.what);
            // -5 is a sentinel that no row expects, so a call that never writes the unit fails the
            // check.
            Vst::UnitID unit = -5;
            EXPECT_EQ (units.getUnitByBus (row.type, row.dir, row.bus, row.channel, unit), row.result);
            EXPECT_EQ (unit, row.unit);
        }

        // The drum-set list offers no pitch names, and the selected unit is always the root.
        EXPECT_EQ (units.hasProgramPitchNames (gm2DrumSetsListId, 0), kResultFalse);
        EXPECT_EQ (units.getSelectedUnit(), Vst::kRootUnitId);
    }
}

//==============================================================================
TEST (Vst3Units, TheComponentListsOneUnitAndOneGm2ListPerPart)
{
    // Constructed with false and never connected, as the next-but-one test shows, so the component
    // must answer the full tables by itself.
    Vst3Instance instance (false);
    auto units = queryInterfaceOf<Vst::IUnitInfo> (instance.component);
    // Checked before it is dereferenced in expectPartTables.
    ASSERT_TRUE (units != nullptr);

    expectPartTables (*units);
}

TEST (Vst3Units, TheConnectedControllerAnswersAsTheComponent)
{
    // The default construction connects component and controller, as the connect() call further
    // down shows.
    Vst3Instance instance;
    auto units = queryInterfaceOf<Vst::IUnitInfo> (instance.controller);
    ASSERT_TRUE (units != nullptr);

    expectPartTables (*units);
}

TEST (Vst3Units, TheControllerBeforeConnectionKnowsOnlyTheRootUnit)
{
    Vst3Instance instance (false);
    auto units = queryInterfaceOf<Vst::IUnitInfo> (instance.controller);
    ASSERT_TRUE (units != nullptr);

    EXPECT_EQ (units->getUnitCount(), 1);

    auto root = filledRecord<Vst::UnitInfo>();
    ASSERT_EQ (units->getUnitInfo (0, root), kResultTrue);
    EXPECT_EQ (root.id, Vst::kRootUnitId);
    // Unlike the connected tables, the root here has no parent id and no program list.
    EXPECT_EQ (root.parentUnitId, Vst::kNoParentUnitId);
    EXPECT_EQ (root.programListId, noList);
    EXPECT_EQ (asString (root.name), "Root Unit");

    auto part = filledRecord<Vst::UnitInfo>();
    EXPECT_EQ (units->getUnitInfo (1, part), kResultFalse);

    EXPECT_EQ (units->getProgramListCount(), 0);
    auto list = filledRecord<Vst::ProgramListInfo>();
    EXPECT_EQ (units->getProgramListInfo (0, list), kResultFalse);
    // The failed list lookup clears the record here too.
    EXPECT_TRUE (isZeroed (list));

    Name name;
    EXPECT_EQ (units->getProgramName (gm2SoundsListId, 0, name.text), kResultFalse);
    EXPECT_EQ (asString (name.text), "");

    Vst::UnitID unit = -5;
    // Only the result is checked here; the unit the call leaves is not.
    EXPECT_EQ (units->getUnitByBus (Vst::kEvent, Vst::kInput, 0, 9, unit), kResultFalse);

    // Connecting brings the part tables.
    instance.connect();
    expectPartTables (*units);
}

//==============================================================================
namespace
{
    /** JUCE's unit information for a processor with parameter groups and no
        programs: the root unit, then one unit per group, and no lists. */
    class GroupsWithoutPrograms final  : public Vst::IUnitInfo
    {
    public:
        static constexpr int32 numGroups = 2;

        // The root plus one unit per group: 3 here.
        int32 PLUGIN_API getUnitCount() override                    { return 1 + numGroups; }
        int32 PLUGIN_API getProgramListCount() override             { return 0; }

        tresult PLUGIN_API getUnitInfo (int32 index, Vst::UnitInfo& info) override
        {
            if (index < 0 || index > numGroups)
                return kResultFalse;

            info = {};
            // Groups take ids 1000 + index, so 1001 and 1002, under the root.
            info.id = index == 0 ? Vst::kRootUnitId : 1000 + index;
            info.parentUnitId = index == 0 ? Vst::kNoParentUnitId : Vst::kRootUnitId;
            info.programListId = Vst::kNoProgramListId;
            PartUnitInfo::copyName (info.name, index == 0 ? "Root Unit" : "Group");
            return kResultTrue;
        }

        // Fails as the plug-in's own answers must: the record is cleared and the name terminated.
        tresult PLUGIN_API getProgramListInfo (int32, Vst::ProgramListInfo& info) override          { info = {}; return kResultFalse; }
        tresult PLUGIN_API getProgramName (Vst::ProgramListID, int32, Vst::String128 name) override { name[0] = 0; return kResultFalse; }
        tresult PLUGIN_API getProgramInfo (Vst::ProgramListID, int32, Vst::CString, Vst::String128) override { return kNotImplemented; }
        tresult PLUGIN_API hasProgramPitchNames (Vst::ProgramListID, int32) override                { return kNotImplemented; }
        tresult PLUGIN_API getProgramPitchName (Vst::ProgramListID, int32, int16, Vst::String128) override { return kNotImplemented; }
        Vst::UnitID PLUGIN_API getSelectedUnit() override                                           { return Vst::kRootUnitId; }
        tresult PLUGIN_API selectUnit (Vst::UnitID) override                                        { return kNotImplemented; }
        // Every bus and channel is reported as belonging to the root, id 0.
        tresult PLUGIN_API getUnitByBus (Vst::MediaType, Vst::BusDirection, int32, int32, Vst::UnitID& unit) override { unit = 0; return kResultOk; }
        tresult PLUGIN_API setUnitProgramData (int32, int32, IBStream*) override                    { return kNotImplemented; }

        tresult PLUGIN_API queryInterface (const TUID, void** obj) override   { *obj = nullptr; return kNoInterface; }
        uint32 PLUGIN_API addRef() override                                   { return 1; }
        uint32 PLUGIN_API release() override                                  { return 1; }
    };
}

TEST (Vst3Units, PartsFollowJucesGroupUnitsAndTheGm2ListsMoveUpWithoutPrograms)
{
    GroupsWithoutPrograms juce;
    // PartUnitInfo answers from the stub's units and adds the sixteen parts after them.
    PartUnitInfo units (juce);
    constexpr auto groups = GroupsWithoutPrograms::numGroups;

    // 2 + 17 = 19: the root and two groups, then sixteen parts.
    EXPECT_EQ (units.getUnitCount(), groups + 17);

    Vst::UnitInfo group {};
    // Index 2 is the last group; its id 1002 passes through unchanged.
    ASSERT_EQ (units.getUnitInfo (groups, group), kResultTrue);
    EXPECT_EQ (group.id, 1000 + groups);

    struct UnitRow { int32 index; Vst::UnitID id; Vst::ProgramListID list; const char* name; };
    // Part 1 sits at index groups + 1 = 3, right after the last group. Part 10 at 12 takes the
    // drum list, and part 16 is last at 18.
    const UnitRow unitRows[] =
    {
        // index        id                  list               name
        { groups + 1,   partUnitBase,       gm2SoundsListId,   "Part 1"  },
        { groups + 10,  partUnitBase + 9,   gm2DrumSetsListId, "Part 10" },
        { groups + 16,  partUnitBase + 15,  gm2SoundsListId,   "Part 16" },
    };

    for (const auto& row : unitRows)
    {
        SCOPED_TRACE (row.name);
        auto info = filledRecord<Vst::UnitInfo>();
        ASSERT_EQ (units.getUnitInfo (row.index, info), kResultTrue);
        EXPECT_EQ (info.id, row.id);
        EXPECT_EQ (info.parentUnitId, Vst::kRootUnitId);
        EXPECT_EQ (info.programListId, row.list);
        EXPECT_EQ (asString (info.name), row.name);
    }

    Vst::UnitInfo beyond {};
    // Index 19, one past the last part.
    EXPECT_EQ (units.getUnitInfo (groups + 17, beyond), kResultFalse);

    // Without JUCE programs there is no presets list, so the sound list takes index 0 and the drum
    // list index 1.
    EXPECT_EQ (units.getProgramListCount(), 2);

    Vst::ProgramListInfo sounds {}, drums {};
    auto none = filledRecord<Vst::ProgramListInfo>();
    ASSERT_EQ (units.getProgramListInfo (0, sounds), kResultTrue);
    ASSERT_EQ (units.getProgramListInfo (1, drums), kResultTrue);
    EXPECT_EQ (sounds.id, gm2SoundsListId);
    EXPECT_EQ (drums.id, gm2DrumSetsListId);
    EXPECT_EQ (units.getProgramListInfo (2, none), kResultFalse);
    // The failed lookup at index 2 clears the prefilled record.
    EXPECT_TRUE (isZeroed (none));
}

//==============================================================================
TEST (Vst3ProgramParameters, SixteenProgramParametersFollowAllOfJucesParameters)
{
    Vst3Instance instance;
    auto& controller = *instance.controller;

    // The processor's parameters, "Bypass", 16 x 130 controller emulations.
    constexpr int jucesParameters = HostParameters::numParameters + 1 + 16 * 130;
    // JUCE's parameters come first: the processor's, Bypass, and 16 × 130 = 2080 controller
    // emulations, then one program parameter per part.
    ASSERT_EQ (controller.getParameterCount(), jucesParameters + numParts);

    // No JUCE parameter may use a program-parameter id or carry the program-change flag, so the
    // program parameters appear only at the end.
    for (int32 i = 0; i < jucesParameters; ++i)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (i, info), kResultTrue);
        ASSERT_EQ (partOfProgramParam (info.id), -1) << "JUCE's parameter " << i << " takes a program id";
        ASSERT_EQ (info.flags & Vst::ParameterInfo::kIsProgramChange, 0) << "JUCE's parameter " << i;
    }

    for (int n = 1; n <= numParts; ++n)
    {
        SCOPED_TRACE ("Program " + std::to_string (n));
        auto info = filledRecord<Vst::ParameterInfo>();
        // Program n sits at index jucesParameters + n - 1 and has id programChangeParamBase + n -
        // 1.
        ASSERT_EQ (controller.getParameterInfo (jucesParameters + n - 1, info), kResultTrue);

        EXPECT_EQ (info.id, programChangeParamBase + (Vst::ParamID) (n - 1));
        EXPECT_EQ (asString (info.title), "Program " + std::to_string (n));
        EXPECT_EQ (asString (info.shortTitle), "");
        EXPECT_EQ (asString (info.units), "");
        // 127 steps give 128 programs, 0 to 127.
        EXPECT_EQ (info.stepCount, 127);
        EXPECT_EQ (info.defaultNormalizedValue, 0.0);
        EXPECT_EQ (info.unitId, partUnitBase + n - 1);
        // 0x8009 is kIsProgramChange (0x8000), kIsList (0x8) and kCanAutomate (0x1) in the VST3
        // flag bits.
        EXPECT_EQ (info.flags, 0x8009);
        EXPECT_EQ (controller.getParamNormalized (info.id), 0.0);
    }

    Vst::ParameterInfo beyond {};
    // One past the last program parameter.
    EXPECT_EQ (controller.getParameterInfo (jucesParameters + numParts, beyond), kResultFalse);
}

TEST (Vst3ProgramParameters, BehaveAsPlainParameters)
{
    Vst3Instance instance;
    auto& controller = *instance.controller;
    const auto part3 = programChangeParamBase + 2;

    EXPECT_EQ (controller.setParamNormalized (part3, 0.5), kResultTrue);
    EXPECT_EQ (controller.getParamNormalized (part3), 0.5);
    // Setting part 3 leaves part 4's program parameter at its default of 0.
    EXPECT_EQ (controller.getParamNormalized (part3 + 1), 0.0);

    // An out-of-range 1.5 is accepted and clamped to 1.0.
    EXPECT_EQ (controller.setParamNormalized (part3, 1.5), kResultTrue);
    EXPECT_EQ (controller.getParamNormalized (part3), 1.0);

    // Plain and normalised values are the same number: no 0 to 127 scaling happens at this layer.
    EXPECT_EQ (controller.normalizedParamToPlain (part3, 0.25), 0.25);
    EXPECT_EQ (controller.plainParamToNormalized (part3, 0.25), 0.25);

    // A value beyond the range reads as the end it stands for.
    const std::pair<double, const char*> texts[] { { 0.5, "0.5000" }, { 2.0, "1.0000" }, { 1.0e300, "1.0000" },
                                                   { -0.25, "0.0000" }, { -1.0e300, "0.0000" } };

    for (const auto& [normalised, expected] : texts)
    {
        Vst::String128 text {};
        // Texts show four decimals of the clamped value, so 2.0 and 1e300 read 1.0000, and -0.25
        // and -1e300 read 0.0000.
        EXPECT_EQ (controller.getParamStringByValue (part3, normalised, text), kResultTrue);
        EXPECT_EQ (asString (text), expected) << normalised;
    }

    // -1 makes a call that never writes the value fail the check.
    Vst::ParamValue value = -1.0;
    const juce::String typed ("0.25");
    auto input = typed.toUTF16();
    // The typed text goes in as UTF-16, as TChar expects, and parses back to 0.25 unchanged.
    EXPECT_EQ (controller.getParamValueByString (part3, (Vst::TChar*) input.getAddress(), value), kResultTrue);
    EXPECT_EQ (value, 0.25);
}
