#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "Channel.h"
#include "ParameterGestures.h"

//==============================================================================
/** What the engine publishes once per processed block for the editor's meters. Each value is
    an independent lock-free atomic: a reader may see values of two different blocks at once.
*/
struct MeterBlock
{
    std::array<std::atomic<float>, 2> gainReductionDb { { 0.0f, 0.0f } };  // positive dB while limiting
    std::array<std::atomic<float>, 2> inputRms { { 0.0f, 0.0f } };         // linear, over the block
    std::array<std::atomic<float>, 2> outputRms { { 0.0f, 0.0f } };        // linear, over the block
    std::atomic<float> warmUp { 1.0f };                                     // power warm-up level 0 ... 1
};

//==============================================================================
/** The limiter's audio processor: two channels of an oversampled variable-mu tube model with
    power warm-up, sidechain, stereo link and Lat/Vert mode, 22 parameters, 150 factory programs
    and a saved state.
*/
class OrvProcessor final : public juce::AudioProcessor
{
public:
    OrvProcessor();
    ~OrvProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    /** The host's bypass: the input delayed by the reported latency, so a bypassed track stays
        lined up with the rest of the session. The model keeps running unheard, and the switch
        either way is a short crossfade. */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    //==============================================================================
    /** The 22 host parameters, in host order. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    //==============================================================================
    juce::AudioProcessorValueTreeState parameterState;
    MeterBlock meters;
    ParameterGestures gestures;   // one change gesture per parameter towards the host
    // Written on the message thread; a host may save the state from any thread.
    std::atomic<float> editorScale { 0.7f };    // editor width / 1518, written by the editor on every resize

    // The audio path below is used by the constructor, prepareToPlay and processBlock only.
    std::array<ov::Channel, 2> channels;
    std::array<ov::Channel, 2> previousChannels;
    std::array<ov::ChannelSettings, 2> lastSettings;
    bool lastLatVert = false;
    bool lastLink = false;
    bool previousLatVert = false;
    bool previousLink = false;
    bool primed = false;
    int crossfadeRemaining = 0;     // oversampled samples
    int crossfadeLength = 1;        // oversampled samples, never 0
    std::atomic<int> resetCounter { 0 };
    int lastSeenReset = 0;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    double sampleRate = 44100.0;
    double powerRamp = 1.0;
    double bypassMix = 0.0;         // 0 the unit is heard, 1 only the delayed input
    std::atomic<int> currentProgram { 0 };     // read by saves on any thread
    std::uint32_t noiseState = 22222;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 2> thresholdSmoothers;
    std::array<juce::HeapBlock<float>, 2> dryBuffers;
    int dryCapacity = 0;
    juce::AudioBuffer<float> sidechainScratch;
    int latencySamples = 0;         // host samples
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> dryDelay { 1024 };

private:
    //==============================================================================
    /** The sidechain's channels inside the host's buffer. */
    struct KeyView
    {
        const float* const* channels = nullptr;
        int numChannels = 0;
    };

    /** What one block runs with, read once at its start. */
    struct BlockParameters
    {
        std::array<ov::ChannelSettings, 2> settings;   // threshold: the latest smoothed value
        int numChannels = 0;
        bool useKey = false;
        bool latVert = false;
        bool link = false;
        bool powerOn = false;
    };

    /** Every parameter the engine reads passes here: a value that is not finite counts as the
        parameter's default. */
    float readParameter (const char* id) noexcept;

    void process (juce::AudioBuffer<float>&, bool bypassed) noexcept;
    KeyView findKey (const juce::AudioBuffer<float>&) const noexcept;
    BlockParameters readBlockParameters (int numChannels, bool useKey) noexcept;
    void publishInputMeters (const juce::AudioBuffer<float>&, int numChannels) noexcept;
    void startCrossfadeOrReset (const BlockParameters&) noexcept;
    void copyKey (const KeyView&, int start, int length);
    void runDryPath (const juce::AudioBuffer<float>&, int numChannels, int start, int length) noexcept;
    void runModel (juce::AudioBuffer<float>&, BlockParameters&, int start, int length) noexcept;
    void applyPowerRampAndHiss (juce::AudioBuffer<float>&, int numChannels, bool powerOn, int start, int length) noexcept;
    void applyBypass (juce::AudioBuffer<float>&, int numChannels, bool bypassed, int start, int length) noexcept;
    bool silenceNonFiniteState (bool previousPairRan) noexcept;
    void publishOutputMeters (const juce::AudioBuffer<float>&, int numChannels) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvProcessor)
};
