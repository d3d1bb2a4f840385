/*
 * Checks the factory program table kPrograms directly and then checks how the processor applies a
 * program. The table tests check category order and counts, names against a list kept apart from
 * the table, value ranges, column totals, sample records, identical pairs, and that record zero
 * equals the parameter defaults. The processor tests check that setCurrentProgram first raises
 * resetCounter and then writes 20 parameters, each in its own begin, change, end gesture. They
 * also check that it leaves power and sc alone and that it ignores out-of-range indices.
 * ParameterLog records listener callbacks in arrival order so that this ordering can be checked.
 */
#include "PluginProcessor.h"
#include "FactoryPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace
{
    // Kept apart from the table on purpose: a slip in a name is a fault a user sees.
    const char* const kExpectedNames[] {
        "Factory Default",
        "Wider Mix: Centre Squeeze",
        "Tame Wide Sides",
        "Mono Bass Anchor",
        "Vocal Front, Band Wide",
        "Room Bloom Sides",
        "Punchy Centre Drums",
        "Harsh Sides Smoother",
        "Pad Spread Wide",
        "Vinyl Mono Safe",
        "Breathing Sides",
        "Master Club Loud Mono Low (Lat/Vert)",
        "Parallel Crush",
        "Master Bright Clear Lift",
        "Jazz Kit Natural",
        "Master EDM Pump Loud",
        "Vocal Rock Scream Crush",
        "Drum Room Annihilator (Lat/Vert)",
        "Vocal Airy Light Touch",
        "Master Wide & Loud (Lat/Vert)",
        "Lead Vocal Slam",
        "Drum Bus Gentle Glue (Lat/Vert)",
        "Master Maximum Loudness",
        "Breakbeat Destroyer",
        "Lo-Fi Breathing",
        "Master Tight Sides Loud (Lat/Vert)",
        "Vocal Gentle Leveler",
        "Live Kit Natural Width (Lat/Vert)",
        "Colour Only Drive",
        "Brickwall 917",
        "Master Loud Centre Wide (Lat/Vert)",
        "Mix Bus Smash",
        "Doubles Wall Of Sound (Lat/Vert)",
        "Pumping Sidechain Feel",
        "Overheads Explode (Lat/Vert)",
        "Position 5 Mix Bus Auto",
        "Master Punch & Loud",
        "Choir Slow Rider (Lat/Vert)",
        "Mix Bus Gentle Glue",
        "Drum Bus Wide Glue (Lat/Vert)",
        "Studio A Tired Unit",
        "Position 1 Fast Grab",
        "Master Dense Rock Loud",
        "Vocal Rap Wall",
        "Room Mics Pump (Lat/Vert)",
        "Bass Smash Sustain",
        "Lead Guitar Sustain",
        "Organ Swell Monster (Lat/Vert)",
        "Broadcast Limiter 1960",
        "Mix Bus Pump Middle (Lat/Vert)",
        "Master Clear & Loud",
        "Position 5 Auto (Lat/Vert)",
        "Vocal Silk Smooth",
        "Funk Kit Tight Pocket",
        "Upright Bass Natural",
        "Nylon Guitar Soft",
        "Harpsichord Gentle",
        "Wide Sides Lift (Lat/Vert)",
        "Position 2 Drum Bus",
        "Tired Lathe Unit (Lat/Vert)",
        "Master Modern Loud",
        "Vocal Broadcast Voice",
        "Snare Monster Crack",
        "Synth Bass Brick Wall",
        "Electric Wall Of Sound (Lat/Vert)",
        "Mix Bus Pump & Push",
        "Piano Rock Bash (Lat/Vert)",
        "Radio Chain Squeeze",
        "Position 6 Program (Lat/Vert)",
        "Master Pop Radio Ready",
        "Vocal Clean Pop Polish",
        "Kick Tight Click",
        "Bass Steady Even",
        "Acoustic Gentle Polish (Lat/Vert)",
        "Soft Knee Late Fat",
        "Piano Gentle Even (Lat/Vert)",
        "Position 1 Vocal Grab",
        "Mix Bus Tame Sides (Lat/Vert)",
        "Vocal Whisper Lift",
        "Master Max Width Loud (Lat/Vert)",
        "Drum Bus Slam",
        "808 Sub Hold Down",
        "Metal Rhythm Wall",
        "Synth Pad Pump (Lat/Vert)",
        "Tube Grit Starved B+",
        "Centre Punch (Lat/Vert)",
        "Position 6 Long Program",
        "Master Vocal Forward Loud (Lat/Vert)",
        "Bass Clean Clarity",
        "Backing Vox Glue (Lat/Vert)",
        "Clean Guitar Snap",
        "Drum Bus Punch (Lat/Vert)",
        "Clean Headroom High B+",
        "Strings Section Lift (Lat/Vert)",
        "Position 5 Auto Release",
        "Vinyl Cut Safe (Lat/Vert)",
        "Vocal Soul Grit",
        "Master Dense Loud (Lat/Vert)",
        "Slap Bass Control",
        "Stereo Drums Slam (Lat/Vert)",
        "Slide Guitar Singing",
        "Organ Growl Drive",
        "Mix Bus Focus Centre (Lat/Vert)",
        "Thump Vintage Unit",
        "Position 6 Vocal Ride",
        "Master Clear Punch (Lat/Vert)",
        "Vocal Crooner Velvet Ride",
        "Kick Big Thud",
        "Fingerstyle Bass Warm",
        "Stereo Guitars Wide (Lat/Vert)",
        "Position 4 Vocal Bloom",
        "Synth Stack Wide Weight (Lat/Vert)",
        "Vocal Bus Thick",
        "Mix Bus Wide Glue (Lat/Vert)",
        "Rock Kit Smash",
        "Thump Sides (Lat/Vert)",
        "Bass DI Growl Drive",
        "Master Mono Bass Loud (Lat/Vert)",
        "Blues Guitar Tube Grit",
        "Brass Section Bite",
        "Mono Lock Bass (Lat/Vert)",
        "Thump Heavy Unbalanced",
        "Position 2 Musical",
        "Master Vinyl Pre-Cut Loud (Lat/Vert)",
        "Vocal Fat Tube Warmth",
        "Snare Fat Body",
        "Bass Pick Punch",
        "Funk Strum Tight",
        "Rhodes Thick Tubes",
        "Subgroup Glue",
        "Hot Plate High B+ Snap",
        "Position 4 Slow Bloom",
        "Master Hip-Hop Heavy Loud",
        "Podcast Voice Lock",
        "Toms Thunder Sustain",
        "Bass Round Tube Fat",
        "Crunch Rhythm Lock",
        "Upright Piano Saloon",
        "Stems Even Level",
        "Worn Out Pair",
        "Position 3 Even Hold",
        "Master Loud & Proud",
        "Vocal Up Front Punch",
        "Hip-Hop Knock Pump",
        "Motown Bass Thump",
        "Acoustic Big Strum (Lat/Vert)",
        "Clav Funk Snap",
        "Mix Bus Thick & Warm",
        "Hard Knee Early Grab",
        "Position 3 Bass Hold",
    };

    /** The real value each of the 20 program parameters must hold after a program is chosen. */
    std::vector<std::pair<juce::String, float>> expectedValues (const FactoryProgram& r)
    {
        // The table stores time constants from 1 to 6, but the parameters hold 0 to 5. For
        // example, record 29's tc 1 must read back as 0. metL and metR always expect 1 and the
        // four calibration values always expect 0, whatever the record holds.
        return { { "inL", (float) r.inL }, { "inR", (float) r.inR }, { "thL", r.thL }, { "thR", r.thR },
                 { "tcL", (float) (r.tcL - 1) }, { "tcR", (float) (r.tcR - 1) },
                 { "agc", (float) r.agc }, { "link", (float) r.link }, { "metL", 1.0f }, { "metR", 1.0f },
                 { "dcL", r.dcL }, { "dcR", r.dcR }, { "bplus", r.bplus }, { "balL", r.balL }, { "balR", r.balR },
                 { "makeup", r.makeup }, { "zeroL", 0.0f }, { "zeroR", 0.0f }, { "vuzL", 0.0f }, { "vuzR", 0.0f } };
    }

    // Precondition: id must name a parameter in parameterState, since the returned pointer is used
    // without a check. convertFrom0to1 maps the stored normalised value back into the parameter's
    // own range.
    float realValue (OrvProcessor& p, const juce::String& id)
    {
        auto* param = p.parameterState.getParameter (id);
        return param->convertFrom0to1 (param->getValue());
    }

    // Goes through setValueNotifyingHost, so listeners see the change just as they would see a
    // user edit.
    void setReal (OrvProcessor& p, const juce::String& id, float value)
    {
        auto* param = p.parameterState.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    // Collects normalised values in getParameters order, so two processors' vectors line up index
    // by index.
    std::vector<float> allNormalisedValues (OrvProcessor& p)
    {
        std::vector<float> values;

        for (auto* param : p.getParameters())
            values.push_back (param->getValue());

        return values;
    }

    // Compares the 14 numeric columns with exact float equality and ignores category and name. Two
    // records with different names can therefore count as identical.
    bool sameNumbers (const FactoryProgram& a, const FactoryProgram& b)
    {
        return a.inL == b.inL && a.inR == b.inR && a.thL == b.thL && a.thR == b.thR
            && a.tcL == b.tcL && a.tcR == b.tcR && a.agc == b.agc && a.link == b.link
            && a.dcL == b.dcL && a.dcR == b.dcR && a.bplus == b.bplus
            && a.balL == b.balL && a.balR == b.balR && a.makeup == b.makeup;
    }

    /** Logs gestures and value changes of every parameter, in the order they arrive. */
    struct ParameterLog final : public juce::AudioProcessorParameter::Listener
    {
        // Precondition: the processor outlives the log, because the destructor calls back into it
        // to remove the listener. Each test declares the log after the processor, so the log is
        // destroyed first.
        explicit ParameterLog (OrvProcessor& p) : processor (p)
        {
            for (auto* param : processor.getParameters())
                param->addListener (this);
        }

        ~ParameterLog() override
        {
            for (auto* param : processor.getParameters())
                param->removeListener (this);
        }

        // Also records resetCounter at the moment of each value change. That is how the ordering
        // test proves the counter rose before any value moved.
        void parameterValueChanged (int index, float) override
        {
            events.push_back ({ 'v', index });
            countersSeen.push_back (processor.resetCounter.load());
        }

        // 'b' marks a gesture beginning and 'e' marks a gesture ending.
        void parameterGestureChanged (int index, bool starting) override
        {
            events.push_back ({ starting ? 'b' : 'e', index });
        }

        OrvProcessor& processor;
        std::vector<std::pair<char, int>> events;
        std::vector<int> countersSeen;
    };

    // Gives the index in getParameters order, which is the index the listener callbacks receive.
    int indexOf (OrvProcessor& p, const juce::String& id)
    {
        return p.parameterState.getParameter (id)->getParameterIndex();
    }
}

//==============================================================================
TEST (FactoryPrograms, CategoriesInOrderWithTheirCounts)
{
    // Categories are listed in order of first appearance. The counts sum to
    // 1+10+20+20+18+16+15+14+12+12+12 = 150.
    const std::vector<std::pair<std::string, int>> expected {
        { "Factory", 1 }, { "Lat/Vert Showcase", 10 }, { "Mastering", 20 }, { "Drums", 20 },
        { "Vocals", 18 }, { "Character & Trimmers", 16 }, { "Classic Time Constants", 15 },
        { "Mix Bus & Stereo", 14 }, { "Bass", 12 }, { "Guitars", 12 }, { "Keys & Strings", 12 }
    };

    ASSERT_EQ (kPrograms.size(), 150u);

    std::vector<std::pair<std::string, int>> seen;

    // A category that reappears later in the table adds to its first entry. So order means
    // first-appearance order, not contiguous blocks: records 40 and 139 are both Character &
    // Trimmers, with other categories in between.
    for (const auto& r : kPrograms)
    {
        auto it = std::find_if (seen.begin(), seen.end(), [&] (const auto& s) { return s.first == r.category; });

        if (it == seen.end())
            seen.push_back ({ r.category, 1 });
        else
            ++it->second;
    }

    EXPECT_EQ (seen, expected);
}

TEST (FactoryPrograms, NamesAreExactAndUnique)
{
    // Checks the list size before indexing, so the loop never reads past either array.
    ASSERT_EQ (std::size (kExpectedNames), kPrograms.size());

    std::set<std::string> unique;

    for (size_t i = 0; i < kPrograms.size(); ++i)
    {
        EXPECT_STREQ (kPrograms[i].name, kExpectedNames[i]) << "program " << i;
        unique.insert (kPrograms[i].name);

        // Each byte must be 1 to 126. With a signed char, bytes of 128 and above are negative and
        // fail the first test; with an unsigned char, they fail the second.
        for (const auto* text : { kPrograms[i].name, kPrograms[i].category })
            for (auto* c = text; *c != 0; ++c)
                EXPECT_TRUE (*c > 0 && *c < 127) << "program " << i << " has a non-ASCII character";
    }

    // Because the set drops repeats, a size equal to the table size means no name appears twice.
    EXPECT_EQ (unique.size(), kPrograms.size());
}

TEST (FactoryPrograms, ValuesLieInTheirRangesAndAgcNeverMeetsLink)
{
    for (size_t i = 0; i < kPrograms.size(); ++i)
    {
        const auto& r = kPrograms[i];
        SCOPED_TRACE ("program " + std::to_string (i));

        for (auto step : { r.inL, r.inR })        EXPECT_TRUE (step >= 0 && step <= 20);
        for (auto th : { r.thL, r.thR })          EXPECT_TRUE (th >= 0.0f && th <= 10.0f);
        for (auto tc : { r.tcL, r.tcR })          EXPECT_TRUE (tc >= 1 && tc <= 6);
        for (auto flag : { r.agc, r.link })       EXPECT_TRUE (flag == 0 || flag == 1);
        for (auto trim : { r.dcL, r.dcR, r.bplus, r.balL, r.balR })
            EXPECT_TRUE (trim >= -1.0f && trim <= 1.0f);
        EXPECT_TRUE (r.makeup >= 0.0f && r.makeup <= 24.0f);

        // At most one of the two flags may be set in a record.
        EXPECT_FALSE (r.agc == 1 && r.link == 1);
    }
}

TEST (FactoryPrograms, ColumnTotalsMatchTheTable)
{
    // Totals of every numeric column over all 150 records: a changed or shifted number shows here.
    double sums[14] {};

    for (const auto& r : kPrograms)
    {
        // The position in this row is the column number printed on failure. For example, column 13
        // is makeup and column 6 is agc.
        const double row[] { (double) r.inL, (double) r.inR, r.thL, r.thR, (double) r.tcL, (double) r.tcR,
                             (double) r.agc, (double) r.link, r.dcL, r.dcR, r.bplus, r.balL, r.balR, r.makeup };

        for (size_t c = 0; c < 14; ++c)
            sums[c] += row[c];
    }

    // Since the range test limits agc and link to 0 or 1, their totals are counts: 53 records set
    // agc and 75 set link.
    const double expected[14] { 2474.0, 2400.0, 540.83, 503.1, 446.0, 485.0, 53.0, 75.0,
                                15.3, 16.7, -20.0, 5.05, 4.9, 164.5 };

    // The 1e-4 tolerance covers the rounding from adding 150 float values in double.
    for (size_t c = 0; c < 14; ++c)
        EXPECT_NEAR (sums[c], expected[c], 1.0e-4) << "column " << c;
}

TEST (FactoryPrograms, SampleRecordsInFull)
{
    struct Case { int index; FactoryProgram expected; };

    // FactoryProgram is initialised by position: category, name, inL, inR, thL, thR, tcL, tcR,
    // agc, link, dcL, dcR, bplus, balL, balR, makeup.
    const Case cases[] {
        { 0,   { "Factory", "Factory Default", 10, 10, 5.0f, 5.0f, 2, 2, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { 9,   { "Lat/Vert Showcase", "Vinyl Mono Safe", 13, 18, 1.23f, 4.09f, 5, 1, 1, 0, 0.0f, 0.6f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { 17,  { "Drums", "Drum Room Annihilator (Lat/Vert)", 20, 18, 10.0f, 6.0f, 1, 2, 1, 0, 1.0f, 1.0f, -1.0f, 0.0f, 0.0f, 12.6f } },
        { 29,  { "Classic Time Constants", "Brickwall 917", 20, 20, 2.22f, 2.22f, 1, 1, 0, 1, 0.9f, 0.9f, 0.0f, 0.0f, 0.0f, 0.7f } },
        { 40,  { "Character & Trimmers", "Studio A Tired Unit", 15, 15, 1.32f, 1.32f, 3, 3, 0, 0, 0.3f, -0.2f, -0.6f, 0.25f, 0.2f, 0.0f } },
        { 79,  { "Mastering", "Master Max Width Loud (Lat/Vert)", 19, 13, 0.79f, 0.13f, 2, 6, 1, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { 139, { "Character & Trimmers", "Worn Out Pair", 17, 17, 5.06f, 5.06f, 2, 2, 0, 0, 0.0f, 0.0f, -0.7f, 0.5f, -0.4f, 4.5f } },
        { 149, { "Classic Time Constants", "Position 3 Bass Hold", 16, 16, 2.5f, 2.5f, 3, 3, 0, 1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        const auto& r = kPrograms[(size_t) c.index];
        EXPECT_STREQ (r.category, c.expected.category) << c.index;
        EXPECT_STREQ (r.name, c.expected.name) << c.index;
        // Strings are checked separately above, because sameNumbers compares only the numbers.
        EXPECT_TRUE (sameNumbers (r, c.expected)) << c.index;
    }
}

TEST (FactoryPrograms, OnlyTheThreeKnownPairsAreIdentical)
{
    std::set<std::pair<int, int>> identical;

    // Checks all 150 × 149 / 2 = 11175 unordered pairs. Names differ within each pair, so only the
    // numbers can match.
    for (int a = 0; a < 150; ++a)
        for (int b = a + 1; b < 150; ++b)
            if (sameNumbers (kPrograms[(size_t) a], kPrograms[(size_t) b]))
                identical.insert ({ a, b });

    const std::set<std::pair<int, int>> expected { { 55, 56 }, { 109, 111 }, { 127, 146 } };
    EXPECT_EQ (identical, expected);
}

TEST (FactoryPrograms, RecordZeroHoldsTheParameterDefaults)
{
    OrvProcessor p;

    // Comparing defaults with record 0 means a fresh processor already matches program 0, and
    // ProgramZeroRestoresEveryDefault relies on this.
    for (const auto& [id, value] : expectedValues (kPrograms[0]))
    {
        auto* param = p.parameterState.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        // getDefaultValue is normalised, so it is converted back into the parameter's range before
        // it is compared.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getDefaultValue()), value) << id;
    }
}

//==============================================================================
TEST (ProgramInterface, CountsAndNames)
{
    OrvProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 150);
    EXPECT_EQ (p.getCurrentProgram(), 0);

    EXPECT_EQ (p.getProgramName (0), "Factory Default");
    EXPECT_EQ (p.getProgramName (29), "Brickwall 917");
    EXPECT_EQ (p.getProgramName (149), "Position 3 Bass Hold");

    // Any invalid index, including the int extremes, yields an empty name rather than a
    // neighbouring one.
    for (int index : { -1, 150, INT_MIN, INT_MAX })
        EXPECT_EQ (p.getProgramName (index), juce::String()) << index;

    // Names cannot be changed.
    p.changeProgramName (3, "Renamed");
    EXPECT_EQ (p.getProgramName (3), "Mono Bass Anchor");

    // Editing a parameter afterwards does not reset the current program index.
    p.setCurrentProgram (42);
    p.parameterState.getParameter ("thL")->setValueNotifyingHost (0.1f);
    EXPECT_EQ (p.getCurrentProgram(), 42);      // editing a value keeps the program index
    EXPECT_EQ (p.getNumPrograms(), 150);
}

TEST (ProgramInterface, EveryProgramWritesItsTwentyValues)
{
    // power and sc are moved away from their defaults first, so the loop can see that no program
    // touches them.
    OrvProcessor p;
    setReal (p, "power", 0.0f);
    setReal (p, "sc", 1.0f);

    for (int i = 0; i < 150; ++i)
    {
        const auto counterBefore = p.resetCounter.load();
        p.setCurrentProgram (i);

        EXPECT_EQ (p.getCurrentProgram(), i);
        // Each call raises the counter by exactly one.
        EXPECT_EQ (p.resetCounter.load(), counterBefore + 1);

        // The 1e-5 tolerance covers the round trip through the normalised value.
        for (const auto& [id, value] : expectedValues (kPrograms[(size_t) i]))
            EXPECT_NEAR (realValue (p, id), value, 1.0e-5f) << "program " << i << " " << id;

        // Power and sidechain belong to the user, not to the program.
        EXPECT_EQ (realValue (p, "power"), 0.0f) << i;
        EXPECT_EQ (realValue (p, "sc"), 1.0f) << i;
    }
}

TEST (ProgramInterface, OutOfRangeIndicesChangeNothing)
{
    OrvProcessor p;
    // Editing after choosing program 12 makes the state differ from the program itself, so a
    // rewrite of the program would be seen.
    p.setCurrentProgram (12);
    setReal (p, "thL", 7.25f);
    setReal (p, "metL", 2.0f);

    const auto before = allNormalisedValues (p);
    const auto counterBefore = p.resetCounter.load();

    for (int index : { 150, 151, -1, -150, 1000, INT_MIN, INT_MAX })
    {
        // A fresh log for each index. Empty events means no parameter reported a value or any
        // gesture.
        ParameterLog log (p);
        p.setCurrentProgram (index);

        EXPECT_EQ (p.getCurrentProgram(), 12) << index;
        EXPECT_EQ (p.resetCounter.load(), counterBefore) << index;
        // The normalised values are compared exactly, because nothing should have been written.
        EXPECT_EQ (allNormalisedValues (p), before) << index;
        EXPECT_TRUE (log.events.empty()) << index;
    }
}

TEST (ProgramInterface, EachValueInItsOwnGestureAfterTheCounterRises)
{
    OrvProcessor p;
    p.setCurrentProgram (29);

    // Choosing the current program again still restarts the engine and rewrites every value.
    const auto counterBefore = p.resetCounter.load();
    // The log is attached after the first call, so it records only the repeated call.
    ParameterLog log (p);
    p.setCurrentProgram (29);

    // The order in which the processor must write: left and right pairs, then flags, meter modes,
    // trims, makeup and calibration.
    const char* order[] { "inL", "inR", "thL", "thR", "tcL", "tcR", "agc", "link", "metL", "metR",
                          "dcL", "dcR", "bplus", "balL", "balR", "makeup", "zeroL", "zeroR", "vuzL", "vuzR" };

    std::vector<std::pair<char, int>> expected;

    // Three events per parameter, 60 in all. Each value sits inside its own gesture rather than
    // one gesture spanning the whole program.
    for (auto* id : order)
    {
        const auto index = indexOf (p, id);
        expected.push_back ({ 'b', index });
        expected.push_back ({ 'v', index });
        expected.push_back ({ 'e', index });
    }

    EXPECT_EQ (log.events, expected);
    EXPECT_EQ (p.resetCounter.load(), counterBefore + 1);

    // Twenty value events arrive even though every value already matches program 29.
    ASSERT_EQ (log.countersSeen.size(), 20u);
    for (auto seen : log.countersSeen)
        EXPECT_EQ (seen, counterBefore + 1);    // raised before the first value moved

    // Record 29 stores tc 1 on both sides, which reads back as 0, and it sets link to 1.
    EXPECT_EQ (realValue (p, "tcL"), 0.0f);
    EXPECT_EQ (realValue (p, "tcR"), 0.0f);
    EXPECT_EQ (realValue (p, "link"), 1.0f);
}

TEST (ProgramInterface, MeterCalibrationIsUndoneByAProgram)
{
    OrvProcessor p;
    // Both meter modes are moved away from 1 and the four calibration values away from 0, so
    // resetting each one is visible.
    setReal (p, "metL", 0.0f);
    setReal (p, "metR", 2.0f);

    for (auto* id : { "zeroL", "zeroR", "vuzL", "vuzR" })
        setReal (p, id, -0.6f);

    // Program 5 is chosen arbitrarily, because every program writes the same meter mode and
    // calibration values.
    p.setCurrentProgram (5);

    EXPECT_EQ (realValue (p, "metL"), 1.0f);
    EXPECT_EQ (realValue (p, "metR"), 1.0f);
    EXPECT_EQ (p.parameterState.getParameter ("metL")->getCurrentValueAsText(), "ZERO");

    for (auto* id : { "zeroL", "zeroR", "vuzL", "vuzR" })
        EXPECT_EQ (realValue (p, id), 0.0f) << id;
}

TEST (ProgramInterface, ProgramZeroRestoresEveryDefault)
{
    OrvProcessor fresh;
    OrvProcessor p;

    // Program 17 and two manual edits move the state away from the defaults before program 0 is
    // chosen.
    p.setCurrentProgram (17);
    setReal (p, "metL", 0.0f);
    setReal (p, "vuzR", 0.4f);
    p.setCurrentProgram (0);

    const auto a = allNormalisedValues (fresh);
    const auto b = allNormalisedValues (p);
    ASSERT_EQ (a.size(), b.size());

    // Every parameter is compared, including power and sc. They were never edited here, so they
    // stay at their defaults, and getName(100) labels any mismatch.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR (b[i], a[i], 1.0e-6f) << p.getParameters()[(int) i]->getName (100);
}
