// Cost of restoring a state block: a normal block against the worst shapes a block up to the
// size limit can take (each filled to about the limit), accepted or refused, in one run.
// The ratio of the worst case to the normal block is the figure to read.
//
// Also: restoring into a new processor against restoring into one that is kept, which is what
// the state fuzzer gains by keeping its processors.
// Run: build/bench/orv_bench --benchmark_filter=State

#include "PluginProcessor.h"
#include "StateBlock.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
    std::string repeated (const std::string& s, std::size_t times)
    {
        std::string out;
        out.reserve (s.size() * times);

        for (std::size_t i = 0; i < times; ++i)
            out += s;

        return out;
    }

    /** Our own block's text, with extra root attributes and content before the end tag. */
    std::string stateText (const std::string& rootAttributes, const std::string& content)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ORVANE program=\"9\" editorScale=\"1.25\""
                         + rootAttributes + ">";

        for (auto* id : { "inL", "inR", "thL", "thR", "tcL", "tcR", "metL", "metR", "agc", "zeroL", "zeroR",
                          "balL", "balR", "vuzL", "vuzR", "bplus", "dcL", "dcR", "power", "link", "sc", "makeup" })
            text += std::string ("<PARAM id=\"") + id + "\" value=\"0.5\"/>";

        return text + content + "</ORVANE>";
    }

    /** Content made of copies of a unit, filling the text to just under the size limit. */
    std::string filling (const std::string& unit)
    {
        const auto room = StateBlock::kMaxTextBytes - stateText ({}, {}).size() - 64;
        return repeated (unit, room / unit.size());
    }

    juce::MemoryBlock blockOf (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    std::string attributes (int count)
    {
        std::string out;

        for (int i = 0; i < count; ++i)
            out += " a" + std::to_string (i) + "=\"\"";

        return out;
    }

    std::string distinctChildren (int count)
    {
        std::string out;

        for (int i = 0; i < count; ++i)
            out += "<n" + std::to_string (i) + "/>";

        return out;
    }

    struct Shape
    {
        const char* name;
        std::function<std::string()> make;
    };

    const Shape kShapes[] {
        { "normal block",                         [] { return stateText ({}, {}); } },
        { "unknown children to the limit",        [] { return stateText ({}, filling ("<u/>")); } },
        { "32 levels, repeated to the limit",     [] { return stateText ({}, filling (repeated ("<N>", 31) + repeated ("</N>", 31))); } },
        { "256 attributes per element, to limit", [] { return stateText ({}, filling ("<e" + attributes (256) + "/>")); } },
        { "references in one value to the limit", [] { return stateText (" v=\"" + filling ("&#65;") + "\"", {}); } },
        { "1,024 names, children to the limit",   [] { return stateText ({}, filling (distinctChildren (1018))); } },
        { "refused: cut short at the limit",      [] { auto t = stateText ({}, filling ("<u/>")); return t.substr (0, t.size() - 3); } },
        { "refused: 30,000 nested elements",      [] { return stateText ({}, repeated ("<N>", 30000) + repeated ("</N>", 30000)); } },
        { "refused: 10,000 attributes on root",   [] { return stateText (attributes (10000), {}); } },
        { "refused: 1 M unknown children (31 MB)", [] { return stateText ({}, repeated ("<UNKNOWN a=\"0123456789abcdef\"/>", 1000000)); } },
    };
}

/** One restore of a shape into a kept processor. */
static void StateRestore (benchmark::State& state)
{
    const auto& shape = kShapes[state.range (0)];
    const auto block = blockOf (shape.make());
    OrvProcessor p;

    for (auto _ : state)
        p.setStateInformation (block.getData(), (int) block.getSize());

    state.SetLabel (shape.name);
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) block.getSize());
}

BENCHMARK (StateRestore)->DenseRange (0, (int) std::size (kShapes) - 1)->Unit (benchmark::kMillisecond);

/** A save after restoring a shape: what every later save of the host costs. */
static void StateSaveAfterRestore (benchmark::State& state)
{
    const auto& shape = kShapes[state.range (0)];
    const auto block = blockOf (shape.make());
    OrvProcessor p;
    p.setStateInformation (block.getData(), (int) block.getSize());

    for (auto _ : state)
    {
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        benchmark::DoNotOptimize (saved.getData());
    }

    state.SetLabel (shape.name);
}

BENCHMARK (StateSaveAfterRestore)->DenseRange (0, 5)->Unit (benchmark::kMillisecond);

/** A normal block restored into a new, prepared processor, against a kept one (above). */
static void StateRestoreIntoNewProcessor (benchmark::State& state)
{
    const auto block = blockOf (kShapes[0].make());

    for (auto _ : state)
    {
        OrvProcessor p;
        p.prepareToPlay (44100.0, 32);
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    state.SetLabel ("normal block, new processor each time");
}

BENCHMARK (StateRestoreIntoNewProcessor)->Unit (benchmark::kMillisecond);

/** What new names cost in JUCE's global pool, which a block's names go into: why a block may
    bring no more than 1,024. Each iteration adds that many names never seen before. */
static void StateNewNamesInJucePool (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    int round = 0;

    for (auto _ : state)
    {
        std::vector<juce::Identifier> names;
        names.reserve ((size_t) count);
        const auto prefix = "r" + juce::String (round++) + "n";

        for (int i = 0; i < count; ++i)
            names.emplace_back (prefix + juce::String (i));

        state.PauseTiming();
        names.clear();
        juce::StringPool::getGlobalPool().garbageCollect();
        state.ResumeTiming();
    }
}

BENCHMARK (StateNewNamesInJucePool)->Arg (1024)->Arg (65536)->Unit (benchmark::kMillisecond);
