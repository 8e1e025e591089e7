#include "editor/AppSettings.h"
#include "plugin/ORV1Processor.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    /** Points HOME at an empty temporary folder for the test's lifetime, so the
        user's own settings file is never read or written. */
    class TemporaryHome
    {
    public:
        TemporaryHome()
        {
            previous = juce::SystemStats::getEnvironmentVariable ("HOME", {});
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }

        ~TemporaryHome()
        {
            setenv ("HOME", previous.toRawUTF8(), 1);
            home.deleteRecursively();
        }

        juce::File settingsFile() const     { return home.getChildFile (".config/Orvanta/Orvanta.settings"); }

        void writeSettings (const juce::String& xml) const
        {
            settingsFile().getParentDirectory().createDirectory();
            settingsFile().replaceWithText (xml);
        }

    private:
        juce::File home { createTemporaryFolder ("orvanta-home") };
        juce::String previous;
    };
}

TEST (DisplayColourSetting, SettingsFileLivesInTheUsersConfigFolder)
{
    TemporaryHome home;
    EXPECT_EQ (settingsFileOptions().getDefaultFile(), home.settingsFile());
}

TEST (DisplayColourSetting, NewInstancesStartWithTheStoredColour)
{
    TemporaryHome home;

    struct Case { const char* file; int colour; };
    const Case cases[] = {
        { nullptr, 0 },     // no settings file
        { R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="displayColour" val="amber"/></PROPERTIES>)", 0 },
        { R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="displayColour" val="green"/></PROPERTIES>)", 1 },
        { R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="displayColour" val="blue"/></PROPERTIES>)", 2 },
        { R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="displayColour" val="violet"/></PROPERTIES>)", 3 },
        { R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="displayColour" val="Green"/></PROPERTIES>)", 0 },
        { R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="DisplayColour" val="green"/></PROPERTIES>)", 0 },
        { R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES><VALUE name="language" val="fr"/></PROPERTIES>)", 0 },
        { "this is not XML", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file != nullptr ? c.file : "no file");
        home.settingsFile().deleteFile();

        if (c.file != nullptr)
            home.writeSettings (c.file);

        const auto before = home.settingsFile().loadFileAsString();
        ORV1Processor processor;
        EXPECT_EQ (processor.displayColour.load(), c.colour);
        EXPECT_EQ (home.settingsFile().loadFileAsString(), before) << "reading never writes";
    }
}
