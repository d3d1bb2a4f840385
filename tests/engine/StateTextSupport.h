#pragma once

#include <string>

// Pieces of hand-made state texts, shared by the state tests and the XML differential test.
namespace StateTexts
{
    inline std::string repeated (const std::string& s, int times)
    {
        std::string out;
        out.reserve (s.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            out += s;

        return out;
    }

    inline std::string nested (int depth)
    {
        return repeated ("<N>", depth) + repeated ("</N>", depth);
    }

    /** Attributes a0="0" a1="1" ... with distinct names. */
    inline std::string attributes (int count)
    {
        std::string out;

        for (int i = 0; i < count; ++i)
            out += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";

        return out;
    }

    /** Empty children <n0/> <n1/> ... with distinct names. */
    inline std::string distinctChildren (int count)
    {
        std::string out;

        for (int i = 0; i < count; ++i)
            out += "<n" + std::to_string (i) + "/>";

        return out;
    }
}
