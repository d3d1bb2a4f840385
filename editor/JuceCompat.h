#pragma once

#include <juce_graphics/juce_graphics.h>

/** The few font calls that differ between JUCE 7.0.5 (Debian's package) and JUCE 8. Everything
    else in the project compiles unchanged against both.
*/
namespace orv::compat
{

/** A font of the given height from a typeface, or JUCE's default sans-serif when the typeface
    is null. */
inline juce::Font makeFont (juce::Typeface::Ptr typeface, float height)
{
   #if JUCE_MAJOR_VERSION >= 8
    if (typeface != nullptr)
        return juce::Font (juce::FontOptions (typeface).withHeight (height));

    return juce::Font (juce::FontOptions (height));
   #else
    if (typeface != nullptr)
        return juce::Font (typeface).withHeight (height);

    return juce::Font (height);
   #endif
}

/** A font of the given height in JUCE's default sans-serif typeface. */
inline juce::Font makeFont (float height)
{
    return makeFont (nullptr, height);
}

/** A font of the given height and style flags (juce::Font::bold, ...) in JUCE's default
    sans-serif typeface. */
inline juce::Font makeFont (float height, int styleFlags)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height, styleFlags));
   #else
    return juce::Font (height, styleFlags);
   #endif
}

/** The width a line of text takes in the given font, as laid out by a glyph arrangement. */
inline float stringWidth (const juce::Font& font, const juce::String& text)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringBounds (font, text).getWidth();
   #else
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
   #endif
}

} // namespace orv::compat
