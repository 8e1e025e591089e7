/*
 * Tests saving and loading performance files with writePerformance and readPerformance, each test
 * in a fresh temporary folder that the fixture creates and deletes. Round trips start from
 * editedState and are checked as raw text, as parsed XML and by reading back. namesInFolder lists
 * every entry, so it shows that nothing besides the target is left behind. Other cases give the
 * reader hostile or malformed files, and make writes fail through impossible paths, a file-size
 * limit or a loop of links, expecting the previous file to survive untouched.
 */
#include "state/PerformanceFile.h"
#include "state/SavedStateTree.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    class PerformanceFileTest : public ::testing::Test
    {
    protected:
        // Each test gets its own folder. TearDown removes it recursively, so files left by one
        // test never reach another.
        juce::File folder = createTemporaryFolder ("orvanta-performance");

        void SetUp() override       { ASSERT_TRUE (folder.isDirectory()); }
        void TearDown() override    { folder.deleteRecursively(); }

        juce::File fileNamed (const juce::String& name) const     { return folder.getChildFile (name); }

        std::string namesInFolder() const
        {
            juce::StringArray names;

            for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                names.add (f.getFileName());

            // Names are sorted case-sensitively and joined with single spaces, so one file
            // compares equal to its bare name, e.g. "live.orvperf".
            names.sort (false);
            return names.joinIntoString (" ").toStdString();
        }

        // Differs from the GM2 defaults in parts 2 and 10, one drum note, the effects, the key
        // shift and the routing. The outputs cycle 0 to 3 over the 16 parts, so a round trip
        // cannot pass by returning defaults.
        static SynthState editedState()
        {
            SynthState s;
            s.parts = makeGm2DefaultParts();
            s.parts[1].level = 77;
            s.parts[1].program = 24;
            s.parts[9].program = 48;
            s.parts[9].resetDrumNotes();
            s.parts[9].drumNotes[38].pan = 30;
            s.effects.reverbType = 8;
            s.effects.chorusOn = false;
            s.system.keyShift = -5;
            s.output = { 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3 };
            return s;
        }

        static int occurrences (const juce::String& text, const juce::String& what)
        {
            int count = 0;

            // The search resumes one character after each match, so overlapping matches count:
            // "aa" in "aaa" gives 2.
            for (int i = text.indexOf (what); i >= 0; i = text.indexOf (i + 1, what))
                ++count;

            return count;
        }
    };
}

//==============================================================================
TEST_F (PerformanceFileTest, LeavesOutWhatBelongsToTheInstance)
{
    auto state = editedState();
    // Instance-only settings get non-default values, so their absence from the file can be seen.
    state.mute[0] = state.mute[3] = true;
    state.solo[5] = true;
    state.uiScale = 2.0;
    state.soundFont = "/home/user/banks/mine.sf2";
    state.displayColour = 3;

    const auto file = fileNamed (juce::String ("live") + performanceExtension);
    // An existing file at the target must be replaced, not appended to.
    ASSERT_TRUE (file.replaceWithText ("an older file"));
    ASSERT_TRUE (writePerformance (state, file));

    const auto text = file.loadFileAsString();
    // uiScale is written as "1.0" although the state holds 2.0, and the lines end in CRLF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<ORV1 version=\"1\" uiScale=\"1.0\">\r\n"
                                  "  <Part channel=\"1\" ")) << text.substring (0, 200);
    EXPECT_TRUE (text.endsWith ("</ORV1>\r\n"));
    EXPECT_FALSE (text.contains ("soundFont"));
    EXPECT_FALSE (text.contains ("displayColour"));
    // All 16 parts carry mute="0" even though parts 1 and 4 were muted, so mute and solo are not
    // saved.
    EXPECT_EQ (occurrences (text, "mute=\"0\""), 16);
    EXPECT_EQ (occurrences (text, "solo=\"0\""), 16);
    EXPECT_EQ (namesInFolder(), "live.orvperf");

    const auto read = readPerformance (file);
    ASSERT_TRUE (read.has_value());
    // What is read back equals the state as a performance, and each saved section equals the
    // original.
    EXPECT_TRUE (*read == asPerformance (state));
    EXPECT_TRUE (read->parts == state.parts);
    EXPECT_EQ (read->output, state.output);
    EXPECT_EQ (read->effects, state.effects);
    EXPECT_EQ (read->system, state.system);

    // A plug-in state saved as a file by hand loads without its instance settings
    const auto handMade = fileNamed ("state.xml");
    // The full plug-in state tree, instance settings included, is still accepted as a performance.
    ASSERT_TRUE (synthStateToTree (state).createXml()->writeTo (handMade));
    const auto fromHandMade = readPerformance (handMade);
    ASSERT_TRUE (fromHandMade.has_value());
    EXPECT_TRUE (*fromHandMade == asPerformance (state));
}

TEST_F (PerformanceFileTest, PartOnOutput3RoundTrips)
{
    SynthState state;
    // Part 5 goes to the third output, index 2.
    state.output[4] = 2;

    const auto file = fileNamed ("outputs.orvperf");
    ASSERT_TRUE (writePerformance (state, file));

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // The fifth child is part 5: parts are written in channel order and outputs are stored
    // one-based, so index 2 appears as "3" and the default 0 as "1".
    EXPECT_EQ (xml->getChildElement (4)->getStringAttribute ("output"), "3");
    EXPECT_EQ (xml->getChildElement (3)->getStringAttribute ("output"), "1");

    const auto read = readPerformance (file);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->output[4], 2);
}

TEST_F (PerformanceFileTest, RefusesWhatIsNotAPerformance)
{
    std::string deep;

    // 100,000 unclosed opening tags, deep enough to exhaust the stack of a recursive parser.
    for (int i = 0; i < 100000; ++i)
        deep += "<ORV1>";

    struct Case { const char* name; std::string contents; };
    const Case cases[] =
    {
        { "empty",          "" },
        { "not XML",        "This is not a performance.\nJust text.\n" },
        { "another root",   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Performance version=\"1\"/>\n" },
        { "newer version",  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ORV1 version=\"2\" uiScale=\"1.0\"/>\n" },
        { "binary",         std::string ("\x00\xff\xfe<ORV1\x00/>", 10) },
        // The framework's file parser would read /dev/zero for the declared
        // type definition until memory runs out.
        { "external DTD",   "<!DOCTYPE ORV1 SYSTEM \"/dev/zero\">\n<ORV1 version=\"1\" soundFont=\"&x;\"/>\n" },
        // Nested this deep, the parser's recursion overflows the stack.
        { "deep nesting",   deep },
        { "too large",      std::string (17 * 1024 * 1024, ' ') + "<ORV1/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = fileNamed ("refused.orvperf");
        // With no data, replaceWithData does not succeed, so the empty case is let through here.
        ASSERT_TRUE (file.replaceWithData (c.contents.data(), c.contents.size()) || c.contents.empty());
        // Recreating the file makes the empty case test an empty file rather than a missing one.
        ASSERT_TRUE (file.create().wasOk());     // replaceWithData deletes the file for no data
        EXPECT_FALSE (readPerformance (file).has_value());
    }

    // A missing path and a directory are refused like bad contents.
    EXPECT_FALSE (readPerformance (fileNamed ("missing.orvperf")).has_value());
    EXPECT_FALSE (readPerformance (folder).has_value());

    // Missing elements are defaults, not a refusal
    const auto bare = fileNamed ("bare.orvperf");
    // No XML declaration and a single part: the part with channel 2 fills parts[1], and everything
    // absent keeps its default.
    ASSERT_TRUE (bare.replaceWithText ("<ORV1 version=\"1\"><Part channel=\"2\" level=\"9\"/></ORV1>"));
    const auto read = readPerformance (bare);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->parts[1].level, 9);
    EXPECT_EQ (read->effects, EffectSettings {});
}

TEST_F (PerformanceFileTest, FailedWriteLeavesNoPartialFile)
{
    // The tests run as root, whom permission bits do not stop, so the folder
    // is made unwritable in ways that hold for root too: its path runs
    // through a regular file, or it does not exist.
    const auto plainFile = fileNamed ("plain.txt");
    ASSERT_TRUE (plainFile.replaceWithText ("not a folder"));

    // Neither parent can be created: one runs through a regular file, the other does not exist.
    const juce::File targets[] = { plainFile.getChildFile ("song.orvperf"),
                                   fileNamed ("missing").getChildFile ("song.orvperf") };

    for (const auto& target : targets)
    {
        SCOPED_TRACE (target.getFullPathName());
        EXPECT_FALSE (writePerformance (editedState(), target));
        // A failed write must not create the target.
        EXPECT_FALSE (target.exists());
    }

    EXPECT_EQ (plainFile.loadFileAsString().toStdString(), "not a folder");
    // No temporary file is left beside the untouched plain file.
    EXPECT_EQ (namesInFolder(), "plain.txt");
}

TEST_F (PerformanceFileTest, ShortWriteKeepsTheExistingFile)
{
    // A file-size limit makes write() stop short without an error, as a full
    // disk does; the framework's stream does not report it.
    const auto file = fileNamed ("kept.orvperf");
    ASSERT_TRUE (file.replaceWithText ("the previous performance"));

    // With SIGXFSZ ignored, going over the limit makes write() return short instead of killing the
    // test process.
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit oldLimit {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &oldLimit), 0);
    rlimit limit = oldLimit;
    // A 1024-byte limit, smaller than the edited performance, so the save is cut off partway.
    limit.rlim_cur = 1024;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limit), 0);

    const bool written = writePerformance (editedState(), file);

    // Limit and handler are restored before any expectation, so later tests run without them.
    setrlimit (RLIMIT_FSIZE, &oldLimit);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (written);
    EXPECT_EQ (file.loadFileAsString().toStdString(), "the previous performance");
    EXPECT_EQ (namesInFolder(), "kept.orvperf");
}

// A save replaces the file it lands on in one step, keeps that file's
// permissions and, through a symbolic link (relative or absolute, or a chain
// of them), lands on the file the link names and keeps the link.
TEST_F (PerformanceFileTest, SavingKeepsTheFilesPlaceAndPermissions)
{
    ASSERT_TRUE (fileNamed ("store").createDirectory());
    const auto stored = fileNamed ("store/Live.orvperf");

    struct Case { const char* saveAs; const char* linkTo; const char* chainTo; mode_t mode; };
    // Cases cover a direct save, a relative link, an absolute link and a chain Chain -> Link ->
    // store. Each uses a different mode to show the original permissions are kept.
    const Case cases[] {
        { "store/Live.orvperf", nullptr,              nullptr,         0600 },
        { "Link.orvperf",       "store/Live.orvperf", nullptr,         0640 },    // relative
        { "Link.orvperf",       nullptr,              nullptr,         0604 },    // absolute (below)
        { "Chain.orvperf",      "Link.orvperf",       nullptr,         0600 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.saveAs) + " -> " + (c.linkTo != nullptr ? c.linkTo : "absolute"));
        const auto saveAs = fileNamed (c.saveAs);
        ASSERT_TRUE (stored.replaceWithText ("the previous performance"));
        ASSERT_EQ (chmod (stored.getFullPathName().toRawUTF8(), c.mode), 0);

        if (saveAs != stored)
        {
            // Links left by the previous case are removed first, or symlink() would fail because
            // the name is taken.
            fileNamed ("Link.orvperf").deleteFile();
            saveAs.deleteFile();
            const auto linkTarget = c.linkTo != nullptr ? juce::String (c.linkTo) : stored.getFullPathName();

            // For the chain, Link.orvperf is recreated as a relative link to the stored file, and
            // Chain.orvperf then points at Link.orvperf.
            if (saveAs.getFileName() == "Chain.orvperf")
                ASSERT_EQ (symlink ("store/Live.orvperf", fileNamed ("Link.orvperf").getFullPathName().toRawUTF8()), 0);

            ASSERT_EQ (symlink (linkTarget.toRawUTF8(), saveAs.getFullPathName().toRawUTF8()), 0);
        }

        // A reader of the old file keeps reading the old text: the file is
        // replaced whole, not rewritten in place.
        juce::FileInputStream reader (stored);
        // Opened before the save, this reader must still see the old text afterwards, which holds
        // only if the file is replaced rather than rewritten in place.
        ASSERT_TRUE (reader.openedOk());

        ASSERT_TRUE (writePerformance (editedState(), saveAs));

        const auto read = readPerformance (stored);
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (read->parts[1].level, 77);

        struct stat info {};
        ASSERT_EQ (stat (stored.getFullPathName().toRawUTF8(), &info), 0);
        // The new file takes the mode set on the old one just before this case's save.
        EXPECT_EQ (info.st_mode & 07777, c.mode);
        EXPECT_TRUE (S_ISREG (info.st_mode));

        if (saveAs != stored)
            EXPECT_TRUE (saveAs.isSymbolicLink());

        EXPECT_EQ (reader.readEntireStreamAsString(), "the previous performance");
        // The store folder holds only Live.orvperf: no temporary file is left beside it, and no
        // link was replaced by a regular file.
        EXPECT_EQ (fileNamed ("store").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    }

    // A loop of links is refused and stays as it was.
    const auto loop = fileNamed ("Loop.orvperf");
    // A link that names itself cannot be resolved: the save fails, and the link stays.
    ASSERT_EQ (symlink ("Loop.orvperf", loop.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (writePerformance (editedState(), loop));
    EXPECT_TRUE (loop.isSymbolicLink());
}
