#include "StateXml.h"

#include <cstring>

namespace
{
    //==============================================================================
    // The parser advances over a multi-byte sequence by its lead byte alone,
    // so a lead byte without its continuation bytes would carry it past the
    // end of the text.
    bool isValidUtf8 (const char* text) noexcept
    {
        for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0;)
        {
            const auto lead = *p++;

            if (lead < 0x80)
                continue;

            int continuations = 0;

            if (lead < 0xc2)            return false;   // a continuation byte, or an overlong form
            else if (lead < 0xe0)       continuations = 1;
            else if (lead < 0xf0)       continuations = 2;
            else if (lead < 0xf5)       continuations = 3;
            else                        return false;

            for (; continuations > 0; --continuations)
                if ((*p++ & 0xc0) != 0x80)
                    return false;
        }

        return true;
    }

    //==============================================================================
    // Walks UTF-8 text the way juce::XmlDocument does and says whether it may
    // be parsed. It refuses every construct on which the two could disagree
    // about where an element starts or ends (a '<' inside a tag, an entity
    // reference other than the predefined and numeric ones, whose expansion
    // the parser would read on to the next ';' or even parse as elements),
    // so that the depth it counts is the depth the parser will reach.
    // Multi-byte UTF-8 sequences never contain ASCII bytes, so the structural
    // characters can be found byte by byte.
    class StructureCheck
    {
    public:
        explicit StructureCheck (const char* utf8) noexcept  : p (utf8) {}

        bool isSafe() noexcept
        {
            for (;;)
            {
                const auto c = *p;

                if (c == 0)
                    return true;

                if (c == '&')
                {
                    if (! skipReference())
                        return false;
                }
                else if (c != '<')
                {
                    ++p;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast (4, "-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! skipPast (9, "]]>"))
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    // Inside an element, a processing instruction followed by
                    // text sends the parser round in a loop for ever.
                    if (depth > 0 || ! skipPast (2, "?>"))
                        return false;
                }
                else if (startsWith ("<!"))
                {
                    return false;       // document type declarations and the like
                }
                else if (startsWith ("</"))
                {
                    if (--depth < 0 || ! skipPast (2, ">"))
                        return false;

                    if (depth == 0)
                        return true;    // the parser reads no further than the root's end
                }
                else
                {
                    if (++depth > maxStateXmlDepth || ! readStartTag())
                        return false;

                    if (depth == 0)
                        return true;
                }
            }
        }

    private:
        const char* p;
        int depth = 0;

        static bool isSpace (char c) noexcept   { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        static bool isNameChar (char c) noexcept
        {
            const auto u = static_cast<unsigned char> (c);
            return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
                    || c == '_' || c == '-' || c == ':' || c == '.';
        }

        static bool isDigit (char c) noexcept   { return c >= '0' && c <= '9'; }

        static bool isHexDigit (char c) noexcept
        {
            return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }

        bool startsWith (const char* s) const noexcept       { return std::strncmp (p, s, std::strlen (s)) == 0; }

        bool skipPast (size_t offset, const char* terminator) noexcept
        {
            const auto* end = std::strstr (p + offset, terminator);

            if (end == nullptr)
                return false;

            p = end + std::strlen (terminator);
            return true;
        }

        void skipSpace() noexcept
        {
            while (isSpace (*p))
                ++p;
        }

        bool skipName() noexcept
        {
            const auto* start = p;

            while (isNameChar (*p))
                ++p;

            return p != start;
        }

        // At '&': accepts what the parser expands to one character, with the
        // number of digits it allows.
        bool skipReference() noexcept
        {
            ++p;

            for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = std::strlen (name);

                if (juce::CharacterFunctions::compareIgnoreCaseUpTo (juce::CharPointer_UTF8 (p),
                                                                     juce::CharPointer_ASCII (name),
                                                                     static_cast<int> (length)) == 0)
                {
                    p += length;
                    return true;
                }
            }

            if (*p++ != '#')
                return false;

            const bool hex = (*p == 'x' || *p == 'X');
            const int maxDigits = hex ? 8 : 12;

            if (hex)
                ++p;

            int digits = 0;

            while (hex ? isHexDigit (*p) : isDigit (*p))
            {
                ++p;

                if (++digits > maxDigits)
                    return false;
            }

            return digits > 0 && *p++ == ';';
        }

        // After '<'; the element is already counted. Leaves depth one lower
        // for an empty-element tag.
        bool readStartTag() noexcept
        {
            ++p;
            skipSpace();            // the parser allows a gap before the name

            if (! skipName())
                return false;

            for (;;)
            {
                skipSpace();

                if (p[0] == '/' && p[1] == '>')
                {
                    p += 2;
                    --depth;
                    return true;
                }

                if (*p == '>')
                {
                    ++p;
                    return true;
                }

                if (! skipName())
                    return false;

                skipSpace();

                if (*p++ != '=')
                    return false;

                skipSpace();
                const auto quote = *p++;

                if (quote != '"' && quote != '\'')
                    return false;

                while (*p != quote)
                {
                    if (*p == 0 || *p == '<')
                        return false;

                    if (*p == '&')
                    {
                        if (! skipReference())
                            return false;
                    }
                    else
                    {
                        ++p;
                    }
                }

                ++p;
            }
        }
    };
}

std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();

    if (! isValidUtf8 (utf8) || ! StructureCheck (utf8).isSafe())
        return nullptr;

    // Built from text, the parser has no file to resolve external entities against.
    juce::XmlDocument document (text);
    return document.getDocumentElement();
}
