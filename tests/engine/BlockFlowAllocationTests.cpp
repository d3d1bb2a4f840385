// The audio thread must not allocate. This binary's malloc, calloc and realloc count the calls
// that a test's thread makes while it has switched counting on, and otherwise hand straight
// over to the C library's own. operator new and JUCE's HeapBlock both end up here.

#include "BlockFlowRig.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

using namespace flowtest;

// Sanitizers bring their own allocator, and other C libraries have no __libc_malloc: there the
// counting is left out and the tests skip.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define ORV_COUNT_ALLOCATIONS 0
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define ORV_COUNT_ALLOCATIONS 0
 #endif
#endif

#if ! defined (ORV_COUNT_ALLOCATIONS)
 #if defined (__GLIBC__)
  #define ORV_COUNT_ALLOCATIONS 1
 #else
  #define ORV_COUNT_ALLOCATIONS 0
 #endif
#endif

namespace
{
    // Only the test's own thread counts: JUCE's timer thread may allocate at any moment.
    thread_local bool countAllocations = false;
    thread_local int allocationCount = 0;

    [[maybe_unused]] void noteAllocation() noexcept
    {
        if (countAllocations)
            ++allocationCount;
    }

    struct CountedScope
    {
        CountedScope()  { allocationCount = 0; countAllocations = true; }
        ~CountedScope() { countAllocations = false; }
        int count() const { return allocationCount; }
    };
}

#if ORV_COUNT_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size)                    { noteAllocation(); return __libc_malloc (size); }
    void* calloc (std::size_t count, std::size_t size) { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* p, std::size_t size)          { noteAllocation(); return __libc_realloc (p, size); }
}
#endif

TEST (BlockFlowAllocation, ProcessingNeverAllocatesOnceItIsPrepared)
{
    if (! ORV_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocation counting is not available in this build";

    // Sidechain in use, crossfades, a program reset, the power ramp in both directions, and
    // host blocks both shorter and four times longer than the prepared size.
    Rig rig;
    ASSERT_TRUE (rig.setLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()));
    rig.set ("sc", 1.0f);
    rig.set ("thL", 9.0f);
    rig.prepare (44100.0, 256);

    const auto width = rig.p.getTotalNumInputChannels();
    juce::AudioBuffer<float> shortBlock (width, 100), preparedBlock (width, 256), longBlock (width, 1024);
    juce::MidiBuffer midi;

    for (auto* b : { &shortBlock, &preparedBlock, &longBlock })
        for (int c = 0; c < width; ++c)
            for (int i = 0; i < b->getNumSamples(); ++i)
                b->setSample (c, i, 0.5f * std::sin ((float) (i * (c + 1)) * 0.05f));

    int allocations = 0;

    auto process = [&] (juce::AudioBuffer<float>& b)
    {
        CountedScope counted;
        rig.p.processBlock (b, midi);
        allocations += counted.count();
    };

    process (preparedBlock);
    rig.set ("tcL", 5.0f);
    process (shortBlock);
    ++rig.p.resetCounter;
    process (longBlock);
    rig.set ("power", 0.0f);
    process (longBlock);
    rig.set ("agc", 1.0f);
    rig.set ("power", 1.0f);
    process (preparedBlock);
    process (longBlock);

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (rig.p.crossfadeRemaining, 0);
}

TEST (BlockFlowAllocation, CounterSeesAllocations)
{
    // The check above means something only if the counter works.
    if (! ORV_COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocation counting is not available in this build";

    CountedScope counted;
    auto* vector = new std::vector<float> (100);
    delete vector;
    juce::HeapBlock<float> block (64, true);
    EXPECT_GE (counted.count(), 3);
}
