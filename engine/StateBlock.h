#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

//==============================================================================
/** Reading the XML text of a saved state block in one bounded, linear pass.

    JUCE's own reader recurses once per nesting level, decodes character references by
    appending one character at a time, never checks that an end tag names the element it
    closes, and closes every open element when the text is cut short. The reader here checks
    that the text is well-formed XML and inside the limits below, and builds the element tree
    itself without recursion. A block that breaks any rule gives no element.

    The limits sit far above anything this processor writes (two levels, a few KB, two
    attributes per element, six names), yet keep every block cheap to restore and save:
    - the text size bounds all the work and the memory;
    - the depth bounds the recursion of JUCE's tree copies and of the writer;
    - attributes per element bound JUCE's attribute lookups, which walk a list;
    - distinct names bound what a block adds to JUCE's global pool of identifiers, a sorted
      array that every new name is inserted into.
*/
namespace StateBlock
{
    constexpr std::size_t kMaxTextBytes = 1u << 20;
    constexpr int kMaxDepth = 32;
    constexpr int kMaxAttributesPerElement = 256;
    constexpr int kMaxDistinctNames = 1024;

    /** The root element of a block in JUCE's binary XML wrapper (magic, length, text, zero),
        or nothing when the wrapper, the text or a limit is not met. The text runs for the
        length field's bytes, or up to the end of the data or a zero byte if either comes first.
    */
    std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    /** The root element of an XML text, or nothing when it is not well-formed or breaks a limit.
        Text, CDATA sections, comments and processing instructions are checked and left out of
        the tree. A document type declaration is refused: this processor never writes one.
    */
    std::unique_ptr<juce::XmlElement> parse (const char* text, std::size_t length);
}
