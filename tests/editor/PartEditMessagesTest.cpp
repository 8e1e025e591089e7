/*
 * Tests the pure helpers that turn part-edit values into text and MIDI: offset and pan strings,
 * the fine-tune and modulation-depth RPN values, controller messages with clamped channels and
 * masked bytes, and the reset and drum-kit reselect sequences.
 */
#include "editor/PartEditMessages.h"
#include "editor/PartEditTexts.h"

#include <gtest/gtest.h>

// Both texts show value − 64, with 64 as zero. Offsets take a sign and pan takes L or R, so 0
// gives −64 and L64 while 127 gives only +63.
TEST (PartEditTexts, OffsetAndPanTexts)
{
    struct Case { int value; const char* offset; const char* pan; };

    const Case cases[] =
    {
        {  64, "0",   "0"   },
        {  76, "+12", "R12" },
        {  52, "-12", "L12" },
        {  59, "-5",  "L5"  },
        {  70, "+6",  "R6"  },
        {   1, "-63", "L63" },
        { 127, "+63", "R63" },
        {   0, "-64", "L64" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (offsetText (c.value), c.offset) << c.value;
        EXPECT_EQ (panText (c.value), c.pan) << c.value;
    }
}

TEST (PartEditMessages, RpnConversionsOfFineTuneAndModulationDepth)
{
    struct Fine { int knob, value14; };
    // Centre 64 maps to 8192. From knob 14 to 64 the value rises 4096 over 50 steps, 81.92 a step.
    // One step from the centre gives 8273.92 or 8110.08, rounded to 8274 and 8110.
    for (const auto c : { Fine { 14, 4096 }, Fine { 64, 8192 }, Fine { 114, 12288 }, Fine { 65, 8274 }, Fine { 63, 8110 } })
        EXPECT_EQ (fineTuneRpnValue (c.knob), c.value14) << c.knob;

    struct Mod { int knob, value14; };
    // The cases fit knob × 64 / 37 rounded: 127 gives 219.68, so 220; 1 gives 1.73, so 2.
    for (const auto c : { Mod { 37, 64 }, Mod { 127, 220 }, Mod { 0, 0 }, Mod { 1, 2 }, Mod { 74, 128 } })
        EXPECT_EQ (modDepthRpnValue (c.knob), c.value14) << c.knob;
}

TEST (PartEditMessages, ControllersMaskTheirBytesAndClampTheChannel)
{
    const auto check = [] (const juce::MidiMessage& m, int status, int d1, int d2)
    {
        ASSERT_EQ (m.getRawDataSize(), 3);
        EXPECT_EQ (m.getRawData()[0], status);
        EXPECT_EQ (m.getRawData()[1], d1);
        EXPECT_EQ (m.getRawData()[2], d2);
    };

    // Channel 20 clamps to 15 (0xBF) and −3 clamps to 0 (0xB0). Controller 200 and value 133 are
    // masked to seven bits, giving 72 and 5.
    check (partController (9, 74, 100), 0xB9, 74, 100);
    check (partController (20, 200, 128 + 5), 0xBF, 200 & 127, 5);
    check (partController (-3, 7, 64), 0xB0, 7, 64);
}

TEST (PartEditMessages, ResetAndKitReselectInOrder)
{
    juce::MidiBuffer b;
    // Part 2 sends every message with status 0xB2.
    addPartResetMessages (b, 2);

    std::vector<std::array<int, 3>> got;
    for (const auto meta : b)
    {
        const auto* d = meta.data;
        got.push_back ({ d[0], d[1], meta.numBytes > 2 ? d[2] : -1 });
    }

    std::vector<std::array<int, 3>> want;
    for (int cc = 71; cc <= 78; ++cc)
        want.push_back ({ 0xB2, cc, 64 });

    // Each NRPN selects its parameter through CC 99 and 98, sets it with CC 6, then deselects with
    // 101 and 100 set to 127.
    const auto nrpn = [&] (int lsb, int v) { for (auto m : { std::array { 99, 88 }, { 98, lsb }, { 6, v }, { 101, 127 }, { 100, 127 } }) want.push_back ({ 0xB2, m[0], m[1] }); };
    // The 14-bit value is split into CC 6 and CC 38; for example, 8192 gives 64 and 0.
    const auto rpn = [&] (int n, int v) { for (auto m : { std::array { 101, 0 }, { 100, n }, { 6, v >> 7 }, { 38, v & 127 }, { 101, 127 }, { 100, 127 } }) want.push_back ({ 0xB2, m[0], m[1] }); };

    nrpn (32, 0); nrpn (34, 64); nrpn (39, 64); nrpn (36, 64);
    rpn (2, 64 * 128); rpn (1, 8192); rpn (0, 2 * 128); rpn (5, 64);
    // The reset ends with poly mode on (CC 127), portamento off (CC 65) and a portamento time of
    // 20 (CC 5).
    want.push_back ({ 0xB2, 127, 0 });
    want.push_back ({ 0xB2, 65, 0 });
    want.push_back ({ 0xB2, 5, 20 });
    EXPECT_EQ (got, want);

    PartState kit;
    kit.drum = true; kit.bankMsb = 120; kit.bankLsb = 0; kit.program = 48;
    juce::MidiBuffer k;
    addKitReselectMessages (k, 9, kit);
    std::vector<juce::String> bytes;
    for (const auto meta : k)
        bytes.push_back (juce::String::toHexString (meta.data, meta.numBytes));
    // The kit is reselected by bank MSB 120 (0x78), bank LSB 0 and program 48 (0x30), all on
    // channel index 9.
    EXPECT_EQ (bytes, (std::vector<juce::String> { "b9 00 78", "b9 20 00", "c9 30" }));
}
