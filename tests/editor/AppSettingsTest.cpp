/*
 * Checks the application settings against a temporary home folder. It tests where the file is
 * written, that the language and display colour keys round-trip without disturbing each other, and
 * that rewriting a stored value leaves the file's bytes alone. It also tests that damaged or
 * unwritable files fall back to the defaults. storedValue parses the file's XML directly, so each
 * check sees what is on disk rather than what a reader returns.
 */
#include "editor/AppSettings.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    juce::String storedValue (const TemporaryHome& home, const char* key)
    {
        // Straight from the bytes on disk, not through a PropertiesFile.
        const auto xml = juce::parseXML (home.settingsText());

        // Marker strings that none of the expected values equal, so a bad file or a missing key
        // fails the comparison with a readable message.
        if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
            return "<unreadable>";

        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getStringAttribute ("val");

        return "<absent>";
    }
}

TEST (AppSettings, WritesLandInTheUsersConfigFolder)
{
    TemporaryHome home;
    ASSERT_TRUE (writeDisplayColourSetting (2));

    EXPECT_EQ (settingsFileOptions().getDefaultFile(), home.settingsFile());
    EXPECT_EQ (storedValue (home, SettingsKeys::displayColour), "blue");

    // Nothing lands directly in the home folder (JUCE's Linux folderName is
    // relative to it, so "Orvanta" alone would give ~/Orvanta).
    const auto children = home.folder().findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*");
    // Non-recursive and skipping hidden entries: settings under a hidden folder are not counted,
    // but any visible file or folder directly in home is.
    EXPECT_TRUE (children.isEmpty()) << children[0].getFullPathName();
}

TEST (AppSettings, BothKeysRoundTripAndEachWriteKeepsTheOther)
{
    TemporaryHome home;
    // The file starts with only the language, so the first colour write must add its key beside
    // it.
    home.writeSettings (settingsXml ({ { "language", "it" } }));

    // Read back at once, from the bytes on disk and through the readers.
    const auto expectStored = [&] (const char* step, const char* language, const char* colour, int colourIndex)
    {
        SCOPED_TRACE (step);
        EXPECT_EQ (storedValue (home, SettingsKeys::language), language);
        EXPECT_EQ (storedValue (home, SettingsKeys::displayColour), colour);
        EXPECT_EQ (readSetting (SettingsKeys::language, "en"), language);
        EXPECT_EQ (readDisplayColourSetting(), colourIndex);
    };

    EXPECT_TRUE (writeDisplayColourSetting (3));
    expectStored ("violet", "it", "violet", 3);
    EXPECT_TRUE (writeSetting (SettingsKeys::language, "fr"));
    expectStored ("fr", "fr", "violet", 3);
    EXPECT_TRUE (writeDisplayColourSetting (1));
    expectStored ("green", "fr", "green", 1);
    EXPECT_TRUE (writeSetting (SettingsKeys::language, "de"));
    expectStored ("de", "de", "green", 1);

    // Indexes 0 to 3 are stored as colour names; values outside that range are clamped, so 4 is
    // stored as violet and -1 as amber.
    struct Case { int written; const char* stored; int read; };
    const Case colours[] = {
        { 0, "amber",  0 },
        { 1, "green",  1 },
        { 2, "blue",   2 },
        { 3, "violet", 3 },
        { 4, "violet", 3 },     // out of range: clamped
        { -1, "amber", 0 },
    };

    for (const auto& c : colours)
    {
        EXPECT_TRUE (writeDisplayColourSetting (c.written));
        expectStored (c.stored, "de", c.stored, c.read);
    }
}

TEST (AppSettings, AValueTheFileAlreadyHoldsRewritesNothing)
{
    TemporaryHome home;

    // Written by hand, in a form the framework would not write: any save
    // would show as a change of bytes.
    const juce::String handWritten = "<PROPERTIES>\n  <VALUE name=\"language\" val=\"fr\"/>\n  <VALUE name=\"displayColour\" val=\"green\"/>\n</PROPERTIES>\n";
    home.writeSettings (handWritten);
    const auto before = home.settingsText();

    // Both values equal what the file holds, so neither write may save; a save would reformat the
    // hand-written XML.
    EXPECT_TRUE (writeSetting (SettingsKeys::language, "fr"));
    EXPECT_TRUE (writeDisplayColourSetting (1));
    EXPECT_EQ (home.settingsText(), before);
}

TEST (AppSettings, DamagedOrUnwritableFilesLeaveTheDefaults)
{
    const auto complete = settingsXml ({ { "language", "fr" }, { "displayColour", "violet" } });

    struct Case { const char* name; std::function<void (const TemporaryHome&)> damage; bool writable; };
    // The first four cases leave a file that exists but does not read as settings; the last two
    // make the path unwritable, with a folder where the file belongs or a file where its folder
    // belongs.
    const Case cases[] = {
        { "truncated",           [&] (auto& h) { h.writeSettings (complete.substring (0, complete.length() - 16)); }, true },
        { "empty",               [&] (auto& h) { h.writeSettings ({}); },                                              true },
        { "not XML",             [&] (auto& h) { h.writeSettings ("language=fr\ndisplayColour=violet\n"); },           true },
        { "another root",        [&] (auto& h) { h.writeSettings (complete.replace ("PROPERTIES", "SETTINGS")); },     true },
        { "a folder",            [&] (auto& h) { h.settingsFile().createDirectory(); },                                false },
        { "folder is a file",    [&] (auto& h) { h.settingsFile().getParentDirectory().getParentDirectory().createDirectory();
                                                 h.settingsFile().getParentDirectory().replaceWithText ("x"); },       false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        c.damage (home);

        // Even where the damaged text still says fr, nothing in it is read.
        EXPECT_EQ (readSetting (SettingsKeys::language, "en"), "en");
        EXPECT_EQ (readDisplayColourSetting(), 0);

        // A damaged file is replaced by one that holds the new value; one that
        // cannot be written reports it and changes nothing.
        EXPECT_EQ (writeDisplayColourSetting (2), c.writable);
        EXPECT_EQ (readDisplayColourSetting(), c.writable ? 2 : 0);
        // In both kinds the language reads en: a replaced file holds only the new colour.
        EXPECT_EQ (readSetting (SettingsKeys::language, "en"), "en");
    }
}
