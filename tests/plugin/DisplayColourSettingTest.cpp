/*
 * Checks that a new ORV1Processor takes its starting display colour from the settings file in a
 * temporary home, and that reading it leaves the file unchanged. Only the exact lowercase name
 * under the exact key displayColour selects a colour. A missing file, a name in other case,
 * another key or text that is not XML all leave amber, index 0.
 */
#include "plugin/ORV1Processor.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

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
        // Each case starts with no settings file, so a previous case's file never answers for this
        // one.
        home.settingsFile().deleteFile();

        if (c.file != nullptr)
            home.writeSettings (c.file);

        // The contents are read before the processor is built, so the check after it shows whether
        // construction changed the file.
        const auto before = home.settingsFile().loadFileAsString();
        ORV1Processor processor;
        EXPECT_EQ (processor.displayColour.load(), c.colour);
        EXPECT_EQ (home.settingsFile().loadFileAsString(), before) << "reading never writes";
    }
}
