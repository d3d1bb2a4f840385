// The state reader beside expat, which decides what is well-formed XML. Where expat takes a
// text that is inside our limits and has no document type, our reader must give the same
// elements, attributes and values; where expat refuses one, ours must refuse it too. Our reader
// is stricter in three places, all of them refusals: a declared encoding other than UTF-8 (the
// only one the processor writes), a version number outside 1.x, and the limits. Names are the
// one place where it takes more: it follows the fifth edition of XML 1.0, expat the fourth, and
// the rows that show it are marked below.

#include "PluginProcessor.h"
#include "StateBlock.h"
#include "../engine/StateTextSupport.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
    using StateTexts::attributes;
    using StateTexts::distinctChildren;
    using StateTexts::repeated;

    /** A value with its quotes, backslashes and control characters spelled out, so that a tab
        and a space differ in a failure message. */
    std::string escaped (const std::string& s)
    {
        std::string out;

        for (const auto c : s)
        {
            if ((unsigned char) c < 0x20 || c == '"' || c == '\\')
            {
                char hex[8];
                std::snprintf (hex, sizeof (hex), "\\x%02x", (unsigned int) (unsigned char) c);
                out += hex;
            }
            else
            {
                out += c;
            }
        }

        return out;
    }

    /** One line per element: its name and its attributes in document order, indented by depth. */
    void describe (const juce::ValueTree& tree, int depth, std::string& out)
    {
        out += std::string ((size_t) depth, ' ') + tree.getType().toString().toStdString();

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            out += " " + name.toString().toStdString() + "=\""
                 + escaped (tree.getProperty (name).toString().toStdString()) + "\"";
        }

        out += "\n";

        for (const auto& child : tree)
            describe (child, depth + 1, out);
    }

    std::string describe (const juce::ValueTree& tree)
    {
        std::string out;
        describe (tree, 0, out);
        return out;
    }

    //==============================================================================
    /** What expat makes of a text, and what of it decides how our reader must answer. */
    struct ExpatView
    {
        bool wellFormed = false;
        std::string tree;                   // as describe() writes ours

        bool documentType = false;
        bool otherEncoding = false;         // declared and not UTF-8, or UTF-16
        bool otherVersion = false;          // declared outside 1.x
        bool pastLimits = false;

        /** Whether our reader must take the text and give the same tree. */
        bool oursMustAccept() const
        {
            return wellFormed && ! documentType && ! otherEncoding && ! otherVersion && ! pastLimits;
        }
    };

    class ExpatReader final
    {
    public:
        static ExpatView read (const std::string& text)
        {
            ExpatReader reader;
            auto* parser = XML_ParserCreate (nullptr);
            XML_SetUserData (parser, &reader);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetXmlDeclHandler (parser, declaration);
            XML_SetStartDoctypeDeclHandler (parser, documentType);

            auto& view = reader.view;
            view.wellFormed = XML_Parse (parser, text.data(), (int) text.size(), XML_TRUE) == XML_STATUS_OK;
            XML_ParserFree (parser);

            // Expat also finds UTF-16 by its byte order mark or by the zero bytes of its ASCII.
            view.otherEncoding = view.otherEncoding || text.find ('\0') != std::string::npos
                              || text.rfind ("\xfe\xff", 0) == 0 || text.rfind ("\xff\xfe", 0) == 0;

            view.pastLimits = text.size() > StateBlock::kMaxTextBytes
                           || reader.deepest > StateBlock::kMaxDepth
                           || reader.mostAttributes > StateBlock::kMaxAttributesPerElement
                           || (int) reader.names.size() > StateBlock::kMaxDistinctNames;
            return view;
        }

    private:
        static void startElement (void* data, const XML_Char* name, const XML_Char** attributes)
        {
            auto& r = *static_cast<ExpatReader*> (data);
            r.view.tree += std::string ((size_t) r.depth, ' ') + name;
            r.names.insert (name);
            r.deepest = std::max (r.deepest, ++r.depth);

            int count = 0;

            for (auto** a = attributes; *a != nullptr; a += 2, ++count)
            {
                r.view.tree += std::string (" ") + a[0] + "=\"" + escaped (a[1]) + "\"";
                r.names.insert (a[0]);
            }

            r.view.tree += "\n";
            r.mostAttributes = std::max (r.mostAttributes, count);
        }

        static void endElement (void* data, const XML_Char*)
        {
            --static_cast<ExpatReader*> (data)->depth;
        }

        static void declaration (void* data, const XML_Char* version, const XML_Char* encoding, int)
        {
            auto& view = static_cast<ExpatReader*> (data)->view;

            if (encoding != nullptr)
                view.otherEncoding = ! juce::String (encoding).equalsIgnoreCase ("UTF-8");

            if (version != nullptr)
            {
                const std::string v (version);
                view.otherVersion = v.size() < 3 || v.compare (0, 2, "1.") != 0
                                 || v.find_first_not_of ("0123456789", 2) != std::string::npos;
            }
        }

        static void documentType (void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            static_cast<ExpatReader*> (data)->view.documentType = true;
        }

        ExpatView view;
        int depth = 0, deepest = 0, mostAttributes = 0;
        std::set<std::string> names;
    };

    //==============================================================================
    /** Checks our reader against expat on one text; empty when they agree. */
    std::string disagreement (const std::string& text, bool* oursAccepts = nullptr)
    {
        const auto expat = ExpatReader::read (text);
        const auto ours = StateBlock::parse (text.data(), text.size());

        if (oursAccepts != nullptr)
            *oursAccepts = ours.isValid();

        if (expat.oursMustAccept())
        {
            if (! ours.isValid())
                return "expat accepts, ours refuses";

            const auto tree = describe (ours);

            if (tree != expat.tree)
                return "trees differ\n  expat:\n" + expat.tree + "  ours:\n" + tree;

            return {};
        }

        if (ours.isValid())
            return expat.wellFormed ? "ours accepts a text outside its own rules" : "expat refuses, ours accepts";

        return {};
    }

    std::string shown (const std::string& text)
    {
        return escaped (text.size() > 300 ? text.substr (0, 300) + "..." : text);
    }
}

//==============================================================================
TEST (StateXml, TrickyTextsReadAsExpatReadsThem)
{
    const std::string decl = "<?xml version=\"1.0\"?>";

    const std::vector<std::string> cases {
        // The declaration: only at the very start, parsed, in its order.
        decl + "<a/>",
        "<?xml version='1.0' encoding='UTF-8' standalone='yes'?><a/>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>",
        "<?xml version = \"1.0\"  standalone=\"no\"  ?><a/>",
        "<?xml\tversion=\"1.0\"\n?><a/>",
        "<?xml version=\"1.1\"?><a/>",
        "<?xml?><a/>",
        "<?xml ?><a/>",
        "<?xml encoding=\"UTF-8\"?><a/>",
        "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
        "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>",
        "<?xml version=\"1.0\"encoding=\"UTF-8\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"\"?><a/>",
        "<?xml version=\"1.0\" encoding=UTF-8?><a/>",
        "<?xml version=\"1.0\" note=\"x\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><a/>",
        "<?xml version=\"1.0\"? ><a/>",
        "<?xml version=\"1.0\"><a/>",
        "<?xml version=\"\"?><a/>",
        "<?xml version=\" 1.0\"?><a/>",
        "\n" + decl + "<a/>",
        " " + decl + "<a/>",
        "<?XML version=\"1.0\"?><a/>",
        "<?xMl version=\"1.0\"?><a/>",
        decl + decl + "<a/>",
        "<!-- c -->" + decl + "<a/>",
        "<a/>" + decl,
        "<a>" + decl + "</a>",
        "\xef\xbb\xbf" + decl + "<a/>",
        "\xef\xbb\xbf<a/>",
        "<?xmlfoo?><a/>",
        "<?xml-stylesheet href=\"x\"?><a/>",
        "<?XmL-x?><a/>",
        "<?pi?><a/>",
        "<?pi?x?><a/>",
        "<?pi x ?> ?><a/>",

        // Declared encodings and versions our reader refuses whatever expat does.
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xc3\xa9\"/>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"UTF8\"?><a/>",
        "<?xml version=\"2.0\"?><a/>",
        "<?xml version=\"1.x\"?><a/>",
        "<?xml version=\"1.\"?><a/>",
        std::string ("\xff\xfe<\0a\0/\0>\0", 10),
        std::string ("<\0a\0/\0>\0", 8),

        // Names: XML's name characters, not any byte past ASCII.
        "<a\xc3\x97" "b/>",             // U+00D7
        "<a\xc2\xa0" "b/>",             // U+00A0
        "<\xcc\x80/>",                  // U+0300, not at the start
        "<a\xcc\x80/>",
        "<\xc3\xa9/>",
        "<a\xc2\xb7" "b/>",             // U+00B7
        "<\xc2\xb7" "a/>",
        "<\xe6\x97\xa5\xe6\x9c\xac/>",  // CJK
        "<a\xcd\xbe/>",                 // U+037E
        "<a\xe2\x80\xa8/>",             // U+2028
        "<a b\xc3\x97=\"1\"/>",
        "<a></a\xc3\x97>",
        "<?p\xc3\x97?><a/>",
        "<-a/>", "<1a/>", "<.a/>", "<a-1.b_c:d/>", "<:a/>", "<a :=\"1\"/>",

        // Attribute values: white space normalised, references kept as they are.
        "<a b=\"x\ty\"/>",
        "<a b=\"x\r\ny\"/>",
        "<a b=\"x\ry\"/>",
        "<a b=\"x\n\ny\"/>",
        "<a b=\"\r\n\r\n\r\"/>",
        "<a b=\"x&#9;y&#13;&#10;z&#32;\"/>",
        "<a b=\"&#x10FFFF;&#x41;&#65;&#0065;\"/>",
        "<a b=\"&#xFFFE;\"/>", "<a b=\"&#xD800;\"/>", "<a b=\"&#0;\"/>", "<a b=\"&#X41;\"/>", "<a b=\"&#x;\"/>",
        "<a b=\"a>b\"/>",
        "<a b='\"' c=\"'\"/>",
        "<a b=\"<\"/>", "<a b=\"&\"/>", "<a b=\"&amp\"/>", "<a b=\"&nbsp;\"/>",
        "<a b=\"&amp;&lt;&gt;&quot;&apos;\"/>",
        "<a b=\"1\" b=\"2\"/>", "<a b=\"1\"c=\"2\"/>", "<a b=1/>", "<a b/>", "<a b =\n'1'\t/>",

        // Structure, comments, sections and text.
        "<a/>", "<a></a >", "<a></b>", "<a>", "", "   ", "<a/><b/>", "<a/>x", "x<a/>",
        "<a/>\n<!-- c -->\n<?p?>\n",
        "<a><![CDATA[ <&> ]]></a>", "<![CDATA[x]]><a/>", "<a>]]></a>",
        "<a><!-- -- --></a>", "<a><!---></a>", "<a><!----></a>", "<a><!-----></a>", "<a><!-- - --></a>",
        "<a>&#65;&amp;\r\n</a>", "<a>&#0;</a>", "<a>&</a>", "<a><b></a></b>", "<a/ >", "<a / >",
        "<a\x01/>", "<a b=\"\xff\"/>", "<a b=\"\xc0\xaf\"/>", "<a b=\"\xed\xa0\x80\"/>", "<a b=\"\xef\xbf\xbe\"/>",

        // A document type, and the limits: expat takes them, ours does not.
        "<!DOCTYPE a><a/>",
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a b=\"&e;\"/>",
        repeated ("<a>", 32) + repeated ("</a>", 32),
        repeated ("<a>", 33) + repeated ("</a>", 33),
        "<a" + attributes (256) + "/>",
        "<a" + attributes (257) + "/>",
        "<r>" + distinctChildren (1023) + "</r>",
        "<r>" + distinctChildren (1024) + "</r>",
    };

    for (const auto& text : cases)
        EXPECT_EQ (disagreement (text), "") << shown (text);
}

TEST (StateXml, FifthEditionNamesAreTheOneDifference)
{
    // Name characters that the fifth edition of XML 1.0 allows and the fourth did not: expat
    // refuses these, our reader takes them.
    struct Case { std::string text, tree; };
    const Case cases[] {
        { "<a\xf0\x9f\x98\x80/>",   "a\xf0\x9f\x98\x80\n" },     // U+1F600
        { "<\xd9\xa0/>",            "\xd9\xa0\n" },              // U+0660, a digit in the fourth
        { "<a\xe2\x82\xac/>",       "a\xe2\x82\xac\n" },         // U+20AC
        { "<\xf0\x90\x80\x80/>",    "\xf0\x90\x80\x80\n" },      // U+10000
        { "<a b\xcd\xbf=\"1\"/>",   "a b\xcd\xbf=\"1\"\n" },     // U+037F
        { "<a\xef\xbf\xbd/>",        "a\xef\xbf\xbd\n" },          // U+FFFD
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (ExpatReader::read (c.text).wellFormed) << shown (c.text);

        const auto ours = StateBlock::parse (c.text.data(), c.text.size());
        ASSERT_TRUE (ours.isValid()) << shown (c.text);
        EXPECT_EQ (describe (ours), c.tree) << shown (c.text);
    }
}

TEST (StateXml, MutantsOfASavedBlockReadAsExpatReadsThem)
{
    OrvProcessor processor;
    processor.setCurrentProgram (4);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const std::string saved (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);

    // A short block with every construct the reader knows, so mutations meet them often.
    const std::string dense = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                              "<!-- c --><ORVANE program='4' note=\"a&#9;b\tc &amp; \xc3\xa9\r\n\">"
                              "<PARAM id=\"thL\" value=\"9\"/><?orv x?><![CDATA[ < ]]>t&#65;"
                              "<X\xc2\xb7y a:b=\"\"></X\xc2\xb7y></ORVANE>\n";

    // Only characters whose standing as name characters is the same in both editions.
    const std::vector<std::string> pieces {
        "<", ">", "&", ";", "#", "x", "X", "m", "M", "l", "\"", "'", "=", "/", "?", "!", "-", "[", "]",
        " ", "\t", "\r", "\n", ":", ".", "_", "0", "1", "a", "Z",
        "\xc3\xa9", "\xc3\x97", "\xc2\xa0", "\xcc\x80", "\xc2\xb7", "\xe6\x97\xa5",
        "&#9;", "&#13;", "&amp;", "&lt;", "<!--", "-->", "<?", "?>", "]]>", "<![CDATA[", "</", "/>",
        "<?xml ", "version=\"1.0\"", " encoding=\"UTF-8\"", " encoding=\"utf-8\"", " standalone=\"no\"",
    };

    std::mt19937 random (9170);
    auto below = [&random] (std::size_t n) { return (std::size_t) (random() % (unsigned int) n); };

    int accepted = 0, refused = 0, reported = 0;

    for (const auto* base : { &saved, &dense })
    {
        for (int n = 0; n < 20000; ++n)
        {
            auto text = *base;
            const auto edits = 1 + below (3);

            for (std::size_t e = 0; e < edits && ! text.empty(); ++e)
            {
                // Half of the edits land in the first 64 bytes, where the declaration is.
                const auto at = below (2) == 0 ? below (std::min<std::size_t> (64, text.size()))
                                               : below (text.size());
                const auto& piece = pieces[below (pieces.size())];

                switch (below (4))
                {
                    case 0:  text.replace (at, 1, piece); break;
                    case 1:  text.insert (at, piece); break;
                    case 2:  text.erase (at, 1 + below (4)); break;
                    default: text.insert (at, text.substr (at, 1 + below (8))); break;
                }
            }

            bool oursAccepts = false;
            const auto problem = disagreement (text, &oursAccepts);
            ++(oursAccepts ? accepted : refused);

            if (! problem.empty() && ++reported <= 20)
                ADD_FAILURE() << problem << "\n  text: " << shown (text);
        }
    }

    EXPECT_EQ (reported, 0);

    // Both answers must come up often, or the mutants test little.
    EXPECT_GT (accepted, 1000);
    EXPECT_GT (refused, 1000);
}
