#include "FactoryPrograms.h"

// Placeholder until the full table lands: 150 copies of the defaults.
namespace
{
    constexpr FactoryProgram kDefault { "Factory", "Factory Default", 10, 10, 5.0f, 5.0f, 2, 2, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };

    template <std::size_t... I>
    constexpr std::array<FactoryProgram, sizeof... (I)> repeatDefault (std::index_sequence<I...>)
    {
        return { { ((void) I, kDefault)... } };
    }
}

const std::array<FactoryProgram, 150> kPrograms = repeatDefault (std::make_index_sequence<150>());
