#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>

//==============================================================================
/** Reading the XML text of a saved state block in one bounded, linear pass.

    JUCE's own reader recurses once per nesting level, decodes character references by
    appending one character at a time, never checks that an end tag names the element it
    closes, and closes every open element when the text is cut short. The reader here checks
    that the text is well-formed XML and inside the limits below, and builds the tree itself
    without recursion, as JUCE's trees would read the XML: elements and their attributes. A
    block that breaks any rule gives an invalid tree.

    The limits sit far above anything this processor writes (two levels, under 2 KB, two
    attributes per element, six names), yet keep every block cheap to restore and save:
    - the text size bounds all the work and the memory: a block filled with the smallest
      elements becomes about 65,000 of JUCE's trees, whose making, copying and freeing is most
      of the cost of a restore and of every later save;
    - the depth bounds the recursion of JUCE's tree copies and of the writer;
    - attributes per element bound JUCE's attribute lookups, which walk a list;
    - distinct names bound what a block adds to JUCE's global pool of identifiers, a sorted
      array that every new name is inserted into.
*/
namespace StateBlock
{
    constexpr std::size_t kMaxTextBytes = 256u << 10;
    constexpr int kMaxDepth = 32;
    constexpr int kMaxAttributesPerElement = 256;
    constexpr int kMaxDistinctNames = 1024;

    /** The tree of a block in JUCE's binary XML wrapper (magic, length, text, zero), or an
        invalid tree when the wrapper, the text or a limit is not met. The text runs for the
        length field's bytes, or up to the end of the data or a zero byte if either comes first.
    */
    juce::ValueTree read (const void* data, int sizeInBytes);

    /** The tree of an XML text, or an invalid tree when it is not well-formed or breaks a
        limit. Text, CDATA sections, comments and processing instructions are checked and left
        out of the tree, as JUCE's trees have no place for them. A document type declaration is
        refused: this processor never writes one. The text is read as UTF-8, so a declaration of
        any other encoding is refused too. Names follow the fifth edition of XML 1.0, and
        attribute values are normalised as XML's are: each literal tab, line end or space is one
        space, while white space by character reference is kept.
    */
    juce::ValueTree parse (const char* text, std::size_t length);
}
