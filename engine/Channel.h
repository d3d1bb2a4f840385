#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace ov
{

class RemoteCutoffTable;

//==============================================================================
/** A second-order section in transposed direct form II, coefficients normalised so a0 = 1.
    The defaults pass the signal through. */
struct Biquad final
{
    void setLowPass (double frequency, double q, double fs) noexcept;

    inline double process (double x) noexcept
    {
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;
};

//==============================================================================
/** One row of the time-constant network: resistors in kilohms, capacitors in microfarads. */
struct TimeConstantRow
{
    std::int32_t stages;
    double ra;
    double c1, c2, c3;
    double r12, r23;
    double r1, r2, r3;
};

/** The row for a time-constant switch position minus one; the index is clamped to 0 ... 5. */
const TimeConstantRow& timeConstant (int index) noexcept;

//==============================================================================
/** The seven settings the processor copies into a channel. */
struct ChannelSettings
{
    std::int32_t inputSteps = 10;   // input-gain switch 0 ... 20, gain (inputSteps - 20) dB
    float threshold = 5.0f;         // threshold dial 0 ... 10
    std::int32_t tcIndex = 1;       // time-constant position minus one, 0 ... 5
    float dcThreshold = 0.0f;       // DC threshold trim -1 ... 1
    float balance = 0.0f;           // push-pull balance trim -1 ... 1
    float bplusTrim = 0.0f;         // B+ supply trim -1 ... 1 (+-30 V around 240 V)
    float makeupDb = 0.0f;          // output make-up, dB 0 ... 24
};

//==============================================================================
/** One limiter channel at the oversampled rate. A plain value: the processor copies whole
    channels when a crossfade starts. Host-scale samples are driven into the tube curve in
    volts (x 9.75 on the way in, / 9.75 on the way out).
*/
struct Channel final
{
    Channel();

    /** Measures the tube curve at the -1 V bias point into gm0, halfInvGm0 and pairRatio. */
    void calibrate();

    /** Readies the channel for processSample at fs samples per second. */
    void prepare (double fs) noexcept;

    /** One oversampled sample in host scale; the result is before the pair's output stage. */
    double processSample (double x, double key, bool useKey) noexcept;

    /** Brings the memos up to date with the settings and tells whether the block can run
        settled: no snap pending and every smoother (input gain, B+, balance, DC trim, make-up)
        at a bitwise fixed point of its own update, so none of them can move in the block. */
    bool prepareSettledBlock() noexcept;

    /** False when any of the model's running state has become NaN or infinite. */
    bool hasFiniteState() const noexcept;

    /** Back to a prepared channel in silence, output mean square included: the way out for a
        state that hasFiniteState() rejects. Settings and calibration stay. */
    void clearToSilence() noexcept;

    static constexpr double kMaxControl = 110.0;      // upper limit of the control voltages (V)
    static constexpr double kVoltsPerUnit = 9.75;     // host full scale driven into the grids, in volts
    static constexpr double kSecondTubeScale = 1.03;  // the second tube sees 3 % more grid voltage

    ChannelSettings settings;
    double fs = 44100.0;
    double dt = 1.0 / 44100.0;
    double inputHpCoef = 0.0;
    double inputHpIn = 0.0;
    double inputHpOut = 0.0;
    double pairHpCoef = 0.0;
    double pairHpIn = 0.0;
    double pairHpOut = 0.0;
    Biquad lowpass21k;
    Biquad lowpassTop;
    double controlV1 = 0.0;         // volts on the first time-constant capacitor
    double controlV2 = 0.0;
    double controlV3 = 0.0;
    double makeupGain = 1.0;
    double outputMeanSquare = 0.0;
    double lp2500State = 0.0;
    double lp2500Coef = 0.1;
    double lp160State = 0.0;
    double lp160Coef = 0.01;
    double grDb = 0.0;              // gain reduction of the latest sample, dB (negative when limiting)
    double gm0 = 1.0;
    double halfInvGm0 = 1.0;
    double pairRatio = 1.0;
    double inputGain = 0.316;
    double bplusSmoothed = 0.0;
    double smooth6ms = 0.01;
    double balanceSmoothed = 0.0;
    double dcSmoothed = 0.0;
    double smooth40ms = 0.001;
    bool snapSmoothers = false;
    bool snapMakeup = false;
    Biquad bell48;
    double lfSatCoef = 0.0;
    double lfSatState = 0.0;

    //==============================================================================
    /** Results that depend only on settings or on smoothed values that settle, kept with the
        exact argument they came from and reused while that argument is bit-identical. They hold
        no state of the model: any value of them gives the same output. */
    struct Memo
    {
        // Keys start as a signalling NaN, which no arithmetic produces, so the first use misses.
        static constexpr double kNoKey = std::numeric_limits<double>::signaling_NaN();
        static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

        std::int64_t inputSteps = std::numeric_limits<std::int64_t>::min();
        double inputTarget = kNone;
        double drive = kNone, driveColour = kNone;   // (inputSteps - 10) / 10 clamped, 1.6 drive + 1

        std::int64_t makeupKey = std::numeric_limits<std::int64_t>::min();   // inputSteps and makeupDb bits
        double makeupTarget = kNone;

        double bplus = kNoKey;          // bplusSmoothed
        double au = kNone, colour = kNone, colourCapped = kNone, lowBplusOdd = kNone;
        double clipTop = kNone, clipKnee = kNone, clipSpan = kNone;

        float threshold = std::numeric_limits<float>::signaling_NaN();
        double detectorLevel = kNone;

        double dc = kNoKey;             // dcSmoothed
        double bias = kNone, knee = kNone;

        std::int64_t tcIndex = std::numeric_limits<std::int64_t>::min();
        const TimeConstantRow* row = nullptr;
        double attackDt = kNoKey;       // dt that attackCoef was made for
        double attackCoef = kNone;

        double u = kNoKey;              // grid bias over B+ at which fc, fd and grDb were taken
        double fc = kNone, fd = kNone, grDb = kNone;
    };

    const RemoteCutoffTable* curve = nullptr;   // the process's one table, set by calibrate
    Memo memo;

    // The memos' refreshers, shared by the per-sample path and the settled block's setup.
    void updateInputMemo() noexcept;
    void updateBplusMemo() noexcept;
    void updateThresholdMemo() noexcept;
    void updateDcMemo() noexcept;
    void updateTimeConstantMemo() noexcept;
    void updateAttackMemo() noexcept;
    void updateMakeupMemo() noexcept;
};

//==============================================================================
// In silence the output stage's mean square grows once it passes (1 / 0.015)^2 = 4444.4. The cap
// sits 1 % below, where it still drains by itself: it stops the runaway and leaves alone the hot
// spells that the formula survives on its own.
constexpr double kMaxOutputMeanSquare = 4400.0;

/** The pair's shared output stage for one sample of one output: a mild second harmonic whose DC
    the running mean square removes, then a soft limit toward 0.966. The mean square is held
    just below (1 / 0.015)^2, above which it would feed itself even in silence. */
double outputStage (double x, double& meanSquare) noexcept;

//==============================================================================
/** A run of oversampled samples for ProcessPair::processBlock. Keys and thresholds are at the
    host rate, each held for `factor` oversampled samples. */
struct PairBlock
{
    const float* main[2] {};        // main[1] may be null: the right channel then reads main[0]
    const float* key[2] {};         // read only when the pair uses the key
    const float* threshold[2] {};   // null: the channels keep their threshold settings
    double* out[2] {};              // out[1] is written for a stereo pair only
    int numSamples = 0;             // oversampled
    int factor = 1;
};

/** Runs one oversampled sample of a channel pair: Lat/Vert encode and decode, the link of the
    control voltages and the shared output stage. Made once per block with that block's channel
    count (1 or 2) and whether the external key is in use.
*/
struct ProcessPair final
{
    void operator() (std::array<Channel, 2>& channels, bool latVert, bool link,
                     double mainL, double mainR, double keyL, double keyR,
                     double (&out)[2]) const noexcept;

    /** A run of samples, bit for bit as many calls of the one-sample operator would give. A
        settled stereo pair keeps both channels' state in lanes for the run (from its second
        sample on after a snap); returns how many samples ran that way. */
    int processBlock (std::array<Channel, 2>& channels, bool latVert, bool link,
                      const PairBlock& block) const noexcept;

    int numChannels = 2;
    bool useKey = false;

private:
    void processOneByOne (std::array<Channel, 2>& channels, bool latVert, bool link,
                          const PairBlock& block, int begin, int end) const noexcept;
    void processSettledStereo (std::array<Channel, 2>& channels, bool latVert, bool link,
                               const PairBlock& block, int begin) const noexcept;
};

} // namespace ov
