#include "Lang.h"

#include "TranslationTable.h"
#include "editor/AppSettings.h"

#include <string_view>
#include <unordered_map>

namespace Lang
{
namespace
{
    using TranslationMap = std::unordered_map<std::string_view, const TranslationRow*>;

    const TranslationMap& translationMap()
    {
        // Built on the first translation; initialising a static is thread-safe.
        static const TranslationMap map = []
        {
            TranslationMap rows;
            rows.reserve (translationTable.size());

            for (const auto& row : translationTable)
                rows.emplace (row[0], &row);

            return rows;
        }();

        return map;
    }

    juce::String withEllipses (const juce::String& text)
    {
        return text.replace ("...", juce::String::fromUTF8 ("…"));
    }

    juce::String withDefaultBankLabel (const juce::String& text)
    {
        return text.replace ("GeneralUser GS", juce::String::fromUTF8 (ORVANTA_DEFAULT_BANK_LABEL));
    }
}

//==============================================================================
juce::String translate (const char* english)
{
    if (english == nullptr)
        return {};

    const auto& map = translationMap();
    const auto found = map.find (english);

    if (found == map.end())
        return withEllipses (juce::String::fromUTF8 (english));

    const auto language = juce::jlimit (0, numLanguages - 1, currentLanguage());
    const auto text = juce::String::fromUTF8 ((*found->second)[(size_t) language]);
    return withDefaultBankLabel (language == 0 ? withEllipses (text) : text);
}

juce::String translatePhrases (const juce::String& text, std::span<const char* const> phrases)
{
    auto result = text;

    for (const auto* phrase : phrases)
    {
        if (phrase == nullptr || *phrase == 0)
            continue;

        const auto english = juce::String::fromUTF8 (phrase);

        if (result.contains (english))
            result = result.replace (english, translate (phrase));
    }

    return result;
}

juce::String translatePhrases (const juce::String& text, std::initializer_list<const char*> phrases)
{
    return translatePhrases (text, std::span<const char* const> (phrases.begin(), phrases.size()));
}

//==============================================================================
int& currentLanguage()
{
    static int language = readLanguageSetting();
    return language;
}

std::vector<Listener*>& listeners()
{
    static std::vector<Listener*> editors;
    return editors;
}

void chooseLanguage (int language)
{
    language = juce::jlimit (0, numLanguages - 1, language);

    // Stored even when it is the current language: another process may have
    // stored a different one since this process read it. An unchanged file is
    // not rewritten, and a file that cannot be written still leaves the
    // choice to this process.
    writeSetting (SettingsKeys::language, languageCodes[(size_t) language]);

    if (language == currentLanguage())
        return;

    currentLanguage() = language;

    // Told from a copy, so an editor may add or remove itself meanwhile.
    const auto editors = listeners();

    for (auto* editor : editors)
        editor->languageChanged();
}

int readLanguageSetting()
{
    const auto code = readSetting (SettingsKeys::language, languageCodes[0]);

    for (int i = 0; i < numLanguages; ++i)
        if (code == languageCodes[(size_t) i])   // exact: "IT" is not a code
            return i;

    return 0;
}
}
