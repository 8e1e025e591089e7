#pragma once

#include <juce_core/juce_core.h>

#include <memory>

//==============================================================================
/** Parses the XML text of a saved state or a performance: the whole document,
    by the framework's XML parser, or nothing.

    The framework's parser recurses once per nesting level, so a document
    nested a few tens of thousands of levels deep overflows the stack; it
    reads past the end of text that is not valid UTF-8; it never returns
    from a processing instruction followed by text inside an element; and
    given a file it reads whatever files a document type declaration names.
    None of that has a place in a state, so the text is first checked to be
    valid UTF-8 and plain XML that the parser will read the same way:
    elements with quoted attributes, text, comments and CDATA, processing
    instructions only before the root element, the five predefined and
    numeric character references, no document type declaration, and no
    deeper nesting than maxStateXmlDepth. Text that fails the check gives
    nullptr, like text the parser refuses.

    Keeps no state; runs on whichever thread calls it.
*/
std::unique_ptr<juce::XmlElement> parseStateXml (const juce::String& text);

/** The deepest nesting parseStateXml accepts; a state nests three levels
    (ORV1, Part, DrumNote), so this leaves ample room for foreign content. */
inline constexpr int maxStateXmlDepth = 32;
