#include "StateBlock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
    constexpr std::uint32_t kMagic = 0x21324356;    // JUCE's binary XML wrapper

    bool isSpace (char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    /** The name characters of XML 1.0 (fifth edition), which takes every name the fourth did. */
    bool isNameStart (std::uint32_t c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'
            || (c >= 0xc0 && c <= 0xd6) || (c >= 0xd8 && c <= 0xf6) || (c >= 0xf8 && c <= 0x2ff)
            || (c >= 0x370 && c <= 0x37d) || (c >= 0x37f && c <= 0x1fff) || (c >= 0x200c && c <= 0x200d)
            || (c >= 0x2070 && c <= 0x218f) || (c >= 0x2c00 && c <= 0x2fef) || (c >= 0x3001 && c <= 0xd7ff)
            || (c >= 0xf900 && c <= 0xfdcf) || (c >= 0xfdf0 && c <= 0xfffd) || (c >= 0x10000 && c <= 0xeffff);
    }

    bool isNameChar (std::uint32_t c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xb7
            || (c >= 0x300 && c <= 0x36f) || (c >= 0x203f && c <= 0x2040);
    }

    /** The character that starts at s, in text already checked as UTF-8, and its size in bytes. */
    std::uint32_t characterAt (const char* s, int& size) noexcept
    {
        const auto* u = reinterpret_cast<const unsigned char*> (s);

        if (u[0] < 0x80)
        {
            size = 1;
            return u[0];
        }

        if (u[0] < 0xe0)
        {
            size = 2;
            return ((u[0] & 0x1fu) << 6) | (u[1] & 0x3fu);
        }

        if (u[0] < 0xf0)
        {
            size = 3;
            return ((u[0] & 0x0fu) << 12) | ((u[1] & 0x3fu) << 6) | (u[2] & 0x3fu);
        }

        size = 4;
        return ((u[0] & 0x07u) << 18) | ((u[1] & 0x3fu) << 12) | ((u[2] & 0x3fu) << 6) | (u[3] & 0x3fu);
    }

    /** Encoding names are compared without regard to letter case. */
    bool isUtf8Name (std::string_view s) noexcept
    {
        constexpr std::string_view utf8 { "utf-8" };

        if (s.size() != utf8.size())
            return false;

        for (std::size_t i = 0; i < s.size(); ++i)
        {
            const auto c = (s[i] >= 'A' && s[i] <= 'Z') ? (char) (s[i] - 'A' + 'a') : s[i];

            if (c != utf8[i])
                return false;
        }

        return true;
    }

    /** XML 1.0's version numbers: "1." and digits. */
    bool isVersionNumber (std::string_view s) noexcept
    {
        return s.size() > 2 && s.substr (0, 2) == "1."
            && s.find_first_not_of ("0123456789", 2) == std::string_view::npos;
    }

    /** The characters XML allows in a document. */
    bool isXmlChar (std::uint32_t c) noexcept
    {
        return c == 0x9 || c == 0xa || c == 0xd
            || (c >= 0x20 && c <= 0xd7ff)
            || (c >= 0xe000 && c <= 0xfffd)
            || (c >= 0x10000 && c <= 0x10ffff);
    }

    /** Strict UTF-8 (shortest forms, no surrogates) of characters XML allows. */
    bool isValidText (const char* text, const char* end) noexcept
    {
        auto* s = reinterpret_cast<const unsigned char*> (text);
        auto* e = reinterpret_cast<const unsigned char*> (end);

        while (s != e)
        {
            const auto b = *s;

            if (b < 0x80)
            {
                if (! isXmlChar (b))
                    return false;

                ++s;
                continue;
            }

            int more = 0;
            std::uint32_t c = 0, smallest = 0;

            if ((b & 0xe0) == 0xc0)       { more = 1; c = b & 0x1fu; smallest = 0x80; }
            else if ((b & 0xf0) == 0xe0)  { more = 2; c = b & 0x0fu; smallest = 0x800; }
            else if ((b & 0xf8) == 0xf0)  { more = 3; c = b & 0x07u; smallest = 0x10000; }
            else                          return false;

            if (e - s <= more)
                return false;

            for (int i = 1; i <= more; ++i)
            {
                if ((s[i] & 0xc0) != 0x80)
                    return false;

                c = (c << 6) | (s[i] & 0x3fu);
            }

            if (c < smallest || ! isXmlChar (c))
                return false;

            s += more + 1;
        }

        return true;
    }

    void appendUtf8 (std::string& out, std::uint32_t c)
    {
        if (c < 0x80)
        {
            out.push_back ((char) c);
        }
        else if (c < 0x800)
        {
            out.push_back ((char) (0xc0 | (c >> 6)));
            out.push_back ((char) (0x80 | (c & 0x3f)));
        }
        else if (c < 0x10000)
        {
            out.push_back ((char) (0xe0 | (c >> 12)));
            out.push_back ((char) (0x80 | ((c >> 6) & 0x3f)));
            out.push_back ((char) (0x80 | (c & 0x3f)));
        }
        else
        {
            out.push_back ((char) (0xf0 | (c >> 18)));
            out.push_back ((char) (0x80 | ((c >> 12) & 0x3f)));
            out.push_back ((char) (0x80 | ((c >> 6) & 0x3f)));
            out.push_back ((char) (0x80 | (c & 0x3f)));
        }
    }

    //==============================================================================
    /** One pass over the text with an explicit stack of open elements. Every step moves
        forward; searches for a closing sequence start where the construct does and end
        where it ends, so no byte is looked at more than a few times.
    */
    class Parser
    {
    public:
        Parser (const char* text, std::size_t length) noexcept
            : p (text), end (text + length)
        {
        }

        juce::ValueTree run()
        {
            if (end - p >= 3 && std::memcmp (p, "\xef\xbb\xbf", 3) == 0)
                p += 3;     // byte order mark

            // The declaration comes first or not at all; later, its target is refused.
            if (startsWith ("<?"))
            {
                const auto* start = p;
                p += 2;

                if (readName() == "xml")
                {
                    if (! readDeclaration())
                        return {};
                }
                else
                {
                    p = start;
                }
            }

            if (! readMisc() || p == end || *p != '<')
                return {};

            if (! readElements() || ! readMisc() || p != end)
                return {};

            return root;
        }

    private:
        struct Open
        {
            juce::ValueTree tree;
            std::string_view name;
        };

        bool startsWith (std::string_view s) const noexcept
        {
            return (std::size_t) (end - p) >= s.size() && std::memcmp (p, s.data(), s.size()) == 0;
        }

        /** Moves past the next occurrence of the closing sequence, if there is one. */
        bool skipPast (std::string_view closing) noexcept
        {
            const auto rest = std::string_view (p, (std::size_t) (end - p));
            const auto at = rest.find (closing);

            if (at == std::string_view::npos)
                return false;

            p += at + closing.size();
            return true;
        }

        bool skipSpace() noexcept
        {
            const auto* start = p;

            while (p != end && isSpace (*p))
                ++p;

            return p != start;
        }

        std::string_view readName() noexcept
        {
            const auto* start = p;

            while (p != end)
            {
                int size = 0;
                const auto c = characterAt (p, size);

                if (! (p == start ? isNameStart (c) : isNameChar (c)))
                    break;

                p += size;
            }

            return { start, (std::size_t) (p - start) };
        }

        /** The identifier of a name, made once per distinct name of the block. */
        const juce::Identifier* identifierFor (std::string_view name)
        {
            const auto found = identifiers.find (name);

            if (found != identifiers.end())
                return &found->second;

            if ((int) identifiers.size() >= StateBlock::kMaxDistinctNames)
                return nullptr;

            const auto text = juce::String::fromUTF8 (name.data(), (int) name.size());
            return &identifiers.emplace (name, juce::Identifier (text)).first->second;
        }

        /** After "<?xml": the version, then the encoding and the standalone flag if given, in
            that order. Every text is read as UTF-8, so no other encoding may be declared. */
        bool readDeclaration() noexcept
        {
            std::string_view version, encoding, standalone;

            if (! readPseudoAttribute ("version", version) || ! isVersionNumber (version))
                return false;

            if (readPseudoAttribute ("encoding", encoding) && ! isUtf8Name (encoding))
                return false;

            if (readPseudoAttribute ("standalone", standalone) && standalone != "yes" && standalone != "no")
                return false;

            skipSpace();

            if (! startsWith ("?>"))
                return false;

            p += 2;
            return true;
        }

        /** White space, the name, '=' and a quoted value; where any part is missing, nothing is
            read and the declaration's end is looked for here instead. */
        bool readPseudoAttribute (std::string_view name, std::string_view& found) noexcept
        {
            const auto* start = p;

            if (skipSpace() && startsWith (name))
            {
                p += name.size();
                skipSpace();

                if (p != end && *p == '=')
                {
                    ++p;
                    skipSpace();

                    if (p != end && (*p == '"' || *p == '\''))
                    {
                        const auto quote = *p++;
                        const auto* valueStart = p;

                        while (p != end && *p != quote)
                            ++p;

                        if (p != end)
                        {
                            found = { valueStart, (std::size_t) (p - valueStart) };
                            ++p;
                            return true;
                        }
                    }
                }
            }

            p = start;
            return false;
        }

        /** Comments, processing instructions and white space around the root element. */
        bool readMisc()
        {
            for (;;)
            {
                skipSpace();

                if (startsWith ("<!--"))
                {
                    if (! readComment())
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    if (! readInstruction())
                        return false;
                }
                else
                {
                    return true;
                }
            }
        }

        bool readComment() noexcept
        {
            p += 4;

            // "--" may only close the comment.
            if (! skipPast ("--"))
                return false;

            if (p == end || *p != '>')
                return false;

            ++p;
            return true;
        }

        bool readInstruction() noexcept
        {
            p += 2;
            const auto target = readName();

            if (target.empty())
                return false;

            // "xml" in any letter case is reserved for the declaration at the very start.
            if (target.size() == 3
                && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
                return false;

            if (startsWith ("?>"))
            {
                p += 2;
                return true;
            }

            return skipSpace() && skipPast ("?>");
        }

        bool readCharacterData() noexcept
        {
            p += 9;
            return skipPast ("]]>");
        }

        /** A reference after '&': one of the five named ones or a character number. The
            character goes to out when there is one. */
        bool readReference (std::string* out)
        {
            ++p;

            if (p != end && *p == '#')
            {
                ++p;
                const auto hex = p != end && *p == 'x';

                if (hex)
                    ++p;

                std::uint32_t code = 0;
                int digits = 0;

                for (; p != end && *p != ';'; ++p, ++digits)
                {
                    const auto d = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *p);

                    if (d < 0 || (! hex && d > 9))
                        return false;

                    if (code <= 0x10ffff)   // past the last character it stays too large
                        code = code * (hex ? 16u : 10u) + (std::uint32_t) d;
                }

                if (p == end || digits == 0 || ! isXmlChar (code))
                    return false;

                ++p;

                if (out != nullptr)
                    appendUtf8 (*out, code);

                return true;
            }

            const auto name = readName();

            if (p == end || *p != ';')
                return false;

            ++p;
            char c = 0;

            if (name == "amp")          c = '&';
            else if (name == "lt")      c = '<';
            else if (name == "gt")      c = '>';
            else if (name == "quot")    c = '"';
            else if (name == "apos")    c = '\'';
            else                        return false;

            if (out != nullptr)
                out->push_back (c);

            return true;
        }

        bool readText()
        {
            while (p != end && *p != '<')
            {
                if (*p == '&')
                {
                    if (! readReference (nullptr))
                        return false;
                }
                else
                {
                    if (*p == ']' && startsWith ("]]>"))
                        return false;

                    ++p;
                }
            }

            return true;
        }

        /** Adds an element, its attributes set and no children yet: a tree that gets a child
            tells the child's whole subtree, so the tree grows from the top down. */
        void attach (const juce::ValueTree& element)
        {
            if (stack.empty())
                root = element;
            else
                stack.back().tree.appendChild (element, nullptr);
        }

        /** An attribute as JUCE's trees read one from XML: a "base64:" name whose value decodes
            gives binary data under the name without it. Returns the name it is kept under, or
            an empty name when that is past the limit of names or the data is not sound. */
        std::string_view addAttribute (std::string_view name, const juce::Identifier& identifier, juce::String text)
        {
            static constexpr std::string_view kBase64 { "base64:" };

            if (name.size() > kBase64.size() && name.substr (0, kBase64.size()) == kBase64)
            {
                // JUCE's form is "size.characters", and it makes room for the size before it
                // reads a character: a size the characters cannot fill (our own writer never
                // gives one) could ask for gigabytes.
                const auto dot = text.indexOfChar ('.');

                if (dot >= 0)
                {
                    const auto size = (juce::int64) text.substring (0, dot).getIntValue();

                    if (size < 0 || size > (juce::int64) (text.length() - dot - 1) * 6 / 8)
                        return {};
                }

                juce::MemoryBlock data;

                if (data.fromBase64Encoding (text))
                {
                    const auto plainName = name.substr (kBase64.size());
                    const auto* plain = identifierFor (plainName);

                    if (plain == nullptr)
                        return {};

                    attributes.push_back ({ plainName, plain, juce::var (data) });
                    return plainName;
                }
            }

            attributes.push_back ({ name, &identifier, juce::var (std::move (text)) });
            return name;
        }

        bool readStartTag()
        {
            ++p;
            const auto name = readName();

            if (name.empty() || (int) stack.size() >= StateBlock::kMaxDepth)
                return false;

            const auto* tag = identifierFor (name);

            if (tag == nullptr)
                return false;

            juce::ValueTree element (*tag);
            attributes.clear();

            for (;;)
            {
                const auto spaced = skipSpace();

                if (p == end)
                    return false;

                if (*p == '>' || *p == '/')
                {
                    if (*p == '/' && ! startsWith ("/>"))
                        return false;

                    // By the names they are kept under: "x" and a "base64:x" that decodes meet.
                    // Checked before any is set: JUCE compares a value it replaces with the new
                    // one, and two empty binary values meet in a memcmp of null pointers.
                    keptNames.clear();

                    for (const auto& a : attributes)
                        keptNames.push_back (a.keptName);

                    std::sort (keptNames.begin(), keptNames.end());

                    if (std::adjacent_find (keptNames.begin(), keptNames.end()) != keptNames.end())
                        return false;

                    for (const auto& a : attributes)
                        element.setProperty (*a.identifier, a.value, nullptr);

                    const auto selfClosing = *p == '/';
                    p += selfClosing ? 2 : 1;
                    attach (element);

                    if (! selfClosing)
                        stack.push_back ({ element, name });

                    return true;
                }

                if (! spaced || (int) attributes.size() >= StateBlock::kMaxAttributesPerElement)
                    return false;

                const auto attributeName = readName();
                const auto* identifier = attributeName.empty() ? nullptr : identifierFor (attributeName);

                if (identifier == nullptr)
                    return false;

                skipSpace();

                if (p == end || *p != '=')
                    return false;

                ++p;
                skipSpace();

                if (p == end || (*p != '"' && *p != '\''))
                    return false;

                const auto quote = *p++;
                value.clear();

                for (;;)
                {
                    const auto* run = p;

                    while (p != end && *p != quote && *p != '&' && *p != '<' && ! isSpace (*p))
                        ++p;

                    value.append (run, (std::size_t) (p - run));

                    if (p == end || *p == '<')
                        return false;

                    if (*p == quote)
                        break;

                    if (*p == '&')
                    {
                        if (! readReference (&value))
                            return false;

                        continue;
                    }

                    // Literal white space reads as a space, and a line end "\r\n" as one; white
                    // space by reference stays as it is.
                    if (*p == '\r' && end - p > 1 && p[1] == '\n')
                        ++p;

                    ++p;
                    value.push_back (' ');
                }

                ++p;
                const auto keptAs = addAttribute (attributeName, *identifier,
                                                  juce::String::fromUTF8 (value.data(), (int) value.size()));

                if (keptAs.empty())
                    return false;
            }
        }

        bool readEndTag()
        {
            p += 2;
            const auto name = readName();
            skipSpace();

            if (p == end || *p != '>' || name != stack.back().name)
                return false;

            ++p;
            stack.pop_back();
            return true;
        }

        /** The root element and everything inside it. */
        bool readElements()
        {
            if (! readStartTag())
                return false;

            while (! stack.empty())
            {
                if (p == end)
                    return false;

                bool ok = true;

                if (*p != '<')                      ok = readText();
                else if (startsWith ("</"))         ok = readEndTag();
                else if (startsWith ("<!--"))       ok = readComment();
                else if (startsWith ("<![CDATA["))  ok = readCharacterData();
                else if (startsWith ("<?"))         ok = readInstruction();
                else if (startsWith ("<!"))         ok = false;
                else                                ok = readStartTag();

                if (! ok)
                    return false;
            }

            return true;
        }

        const char* p;
        const char* const end;
        juce::ValueTree root;
        std::vector<Open> stack;
        std::unordered_map<std::string_view, juce::Identifier> identifiers;
        struct Attribute
        {
            std::string_view keptName;
            const juce::Identifier* identifier;
            juce::var value;
        };

        std::vector<Attribute> attributes;          // of the start tag being read
        std::vector<std::string_view> keptNames;
        std::string value;
    };
}

//==============================================================================
juce::ValueTree StateBlock::parse (const char* text, std::size_t length)
{
    if (text == nullptr || length > kMaxTextBytes || ! isValidText (text, text + length))
        return {};

    return Parser (text, length).run();
}

juce::ValueTree StateBlock::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return {};

    const auto lengthField = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (lengthField <= 0)
        return {};

    // Looks no further than one byte past the limit for the end of the text.
    const auto available = (std::size_t) juce::jmin (lengthField, sizeInBytes - 8);
    const auto scanned = juce::jmin (available, kMaxTextBytes + 1);
    const auto* text = bytes + 8;
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, scanned));
    const auto length = zero != nullptr ? (std::size_t) (zero - text) : scanned;

    return parse (text, length);
}
