#include "Channel.h"
#include "RemoteCutoffTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ov
{

namespace
{
    constexpr double kTwoPi = 6.283185307179586476925286766559;

    /** Input-gain switch: 1 dB per step, step 20 at 0 dB. */
    double inputGainTarget (std::int32_t inputSteps) noexcept
    {
        const auto dB = inputSteps < 0 ? -20.0 : (inputSteps > 20 ? 0.0 : (double) inputSteps - 20.0);
        return std::pow (10.0, dB / 20.0);
    }

    /** Make-up: the dial plus 0.6 dB for every input step above 10. */
    double makeupGainTarget (const ChannelSettings& s) noexcept
    {
        const auto stepsAbove10 = std::max ((double) s.inputSteps - 10.0, 0.0);
        const auto dial = std::clamp ((double) s.makeupDb, 0.0, 24.0);
        return std::pow (10.0, (0.6 * stepsAbove10 + dial) / 20.0);
    }

    double sign (double x) noexcept { return x < 0.0 ? -1.0 : 1.0; }

    /** Detector level for the threshold dial: -20 dB just above 0 to +10 dB at 10, faded out
        below 0.6. */
    double detectorLevel (float threshold) noexcept
    {
        const auto p = std::clamp ((double) threshold, 0.0, 10.0);

        if (! (p > 0.0))
            return 0.0;

        const auto a = p / 0.6;
        const auto fade = p < 0.6 ? a * a * (3.0 - 2.0 * a) : 1.0;
        return std::pow (10.0, (10.0 - 3.0 * (10.0 - p)) / 20.0) * fade * 30.0;
    }

    template <typename T>
    bool sameBits (T a, T b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (T)) == 0;
    }

    /** The two settings the make-up target depends on, packed into one key. */
    std::int64_t makeupMemoKey (const ChannelSettings& s) noexcept
    {
        std::uint32_t dbBits;
        std::memcpy (&dbBits, &s.makeupDb, sizeof (dbBits));
        return (std::int64_t) (((std::uint64_t) (std::uint32_t) s.inputSteps << 32) | dbBits);
    }

    /** Whether x + (target - x) * s leaves x's bits alone. */
    bool isFixedPoint (double x, double target, double s) noexcept
    {
        return sameBits (x + (target - x) * s, x);
    }
}

//==============================================================================
void Biquad::setLowPass (double frequency, double q, double fs) noexcept
{
    const auto w = kTwoPi * frequency / fs;
    const auto cosW = std::cos (w);
    const auto alpha = std::sin (w) / (2.0 * q);
    const auto a0 = 1.0 + alpha;

    b0 = (1.0 - cosW) * 0.5 / a0;
    b2 = b0;
    b1 = (1.0 - cosW) / a0;
    a1 = -2.0 * cosW / a0;
    a2 = (1.0 - alpha) / a0;
}

//==============================================================================
const TimeConstantRow& timeConstant (int index) noexcept
{
    // Resistors in kilohms, capacitors in microfarads; zeros belong to unused stages.
    static const TimeConstantRow t[6] {
        //  stages  ra     c1   c2   c3    r12    r23     r1       r2       r3
        { 1, 0.1,  2.0, 0.0, 0.0,  0.0,   0.0,    150.0,   0.0,     0.0 },
        { 1, 0.05, 4.0, 0.0, 0.0,  0.0,   0.0,    200.0,   0.0,     0.0 },
        { 1, 0.5,  4.0, 0.0, 0.0,  0.0,   0.0,    500.0,   0.0,     0.0 },
        { 1, 0.4,  8.0, 0.0, 0.0,  0.0,   0.0,    625.0,   0.0,     0.0 },
        { 2, 0.1,  2.0, 8.0, 0.0,  800.0, 0.0,    8000.0,  1700.0,  0.0 },
        { 3, 0.4,  1.0, 4.0, 10.0, 250.0, 1200.0, 25000.0, 25000.0, 2800.0 },
    };

    return t[std::clamp (index, 0, 5)];
}

//==============================================================================
Channel::Channel()
{
    calibrate();
}

void Channel::calibrate()
{
    const auto& table = RemoteCutoffTable::get();
    curve = &table;
    memo = {};

    // Slope and pair balance at the nominal -1 V grid bias.
    gm0 = (table.lookup (-0.998) - table.lookup (-1.002)) / 0.004;
    halfInvGm0 = 1.0 / (2.0 * gm0);
    pairRatio = table.lookup (-1.0) / table.lookup (-1.03);
}

void Channel::prepare (double newFs) noexcept
{
    fs = newFs;
    dt = 1.0 / newFs;

    inputHpCoef = std::exp (-kTwoPi * 8.0 / newFs);
    pairHpCoef = std::exp (-kTwoPi * 17.0 / newFs);
    lfSatCoef = std::exp (-kTwoPi * 25.0 / newFs);

    smooth6ms = 1.0 - std::exp (-1.0 / (0.006 * newFs));
    smooth40ms = 1.0 - std::exp (-1.0 / (0.04 * newFs));

    {
        // Peaking bell, +1.8 dB at 48 Hz, Q 0.75.
        const auto A = std::pow (10.0, 0.045);
        const auto w = kTwoPi * 48.0 / newFs;
        const auto cosW = std::cos (w);
        const auto alpha = std::sin (w) / 1.5;
        const auto a0 = 1.0 + alpha / A;

        bell48.b0 = (1.0 + alpha * A) / a0;
        bell48.b1 = -2.0 * cosW / a0;
        bell48.b2 = (1.0 - alpha * A) / a0;
        bell48.a1 = -2.0 * cosW / a0;
        bell48.a2 = (1.0 - alpha / A) / a0;
    }

    lp2500Coef = 1.0 - std::exp (-kTwoPi * 2500.0 / newFs);
    lp160Coef = 1.0 - std::exp (-kTwoPi * 160.0 / newFs);

    // Both corners stay below the oversampled Nyquist frequency, whatever rate the host runs at.
    lowpass21k.setLowPass (std::min (0.45 * newFs, 21000.0), 0.7071, newFs);
    lowpassTop.setLowPass (std::min (0.45 * newFs, 30000.0), 0.6, newFs);

    inputHpIn = inputHpOut = 0.0;
    pairHpIn = pairHpOut = 0.0;

    for (auto* b : { &lowpass21k, &lowpassTop, &bell48 })
        b->s1 = b->s2 = 0.0;

    inputGain = inputGainTarget (settings.inputSteps);
    bplusSmoothed = (double) settings.bplusTrim;
    balanceSmoothed = (double) settings.balance;
    dcSmoothed = (double) settings.dcThreshold;

    lfSatState = lp2500State = lp160State = 0.0;
    controlV1 = controlV2 = controlV3 = 0.0;
    grDb = 0.0;

    makeupGain = makeupGainTarget (settings);
}

double Channel::processSample (double x, double key, bool useKey) noexcept
{
    const auto& table = *curve;
    const auto bplusTarget = (double) settings.bplusTrim;
    const auto balanceTarget = (double) settings.balance;
    const auto dcTarget = (double) settings.dcThreshold;

    // 1. Parameter smoothing; a program change jumps straight to the targets.
    updateInputMemo();

    const auto inputTarget = memo.inputTarget;

    if (snapSmoothers)
    {
        inputGain = inputTarget;
        bplusSmoothed = bplusTarget;
        balanceSmoothed = balanceTarget;
        dcSmoothed = dcTarget;
        snapSmoothers = false;
        snapMakeup = true;
    }
    else
    {
        inputGain += (inputTarget - inputGain) * smooth6ms;
    }

    bplusSmoothed += (bplusTarget - bplusSmoothed) * smooth6ms;
    balanceSmoothed += (balanceTarget - balanceSmoothed) * smooth40ms;
    dcSmoothed += (dcTarget - dcSmoothed) * smooth40ms;

    updateBplusMemo();

    // 2. Input gain into volts, then the 8 Hz coupling high-pass.
    const auto s = x * inputGain * kVoltsPerUnit;
    const auto m = (inputHpOut + s - inputHpIn) * inputHpCoef;
    inputHpIn = s;
    inputHpOut = m;

    // 3. Operating point: B+ relative to 240 V, and the grid bias deepened by the control voltage.
    const auto au = memo.au;
    const auto t = -1.0 - controlV1;
    const auto u = t / au;
    const auto v = 0.6 * balanceSmoothed;

    // The curve around the operating point alone: the same while the bias stands still.
    if (! sameBits (memo.u, u))
    {
        memo.u = u;
        memo.fc = table.lookup (u);
        memo.fd = table.lookup (u * kSecondTubeScale);

        // 14. (taken here) Gain reduction: the curve's slope at this operating point against
        //     the nominal.
        const auto slope = (table.lookup (u + 0.002) - table.lookup (u - 0.002)) / 0.004;
        memo.grDb = 20.0 * std::log10 (std::max (slope / gm0, 1e-9));
    }

    // 4. Push-pull pair; the quiescent currents are subtracted so that the pair is silent at rest.
    const auto fa = table.lookup ((t + m) / au);
    const auto fb = table.lookup (((t - m) / au) * kSecondTubeScale);
    const auto fc = memo.fc;
    const auto fd = memo.fd;
    const auto P = (1.0 + v) * fa - (1.0 - v) * fb * pairRatio - 0.92 * v * (fc + pairRatio * fd);
    const auto B = ((au * P) * halfInvGm0) * 3.1623;

    // 5. Even-order colour grows with gain reduction, drive, imbalance and low B+; the odd-order
    //    term is a soft compression.
    const auto drive = memo.drive;
    const auto g18 = std::min (18.0, -grDb);
    const auto C = memo.colour;
    const auto K = C * (((g18 * 0.08 + 1.0) * 0.05) * memo.driveColour) * (4.0 * std::abs (balanceSmoothed) + 1.0);
    const auto e = B / 10.0;
    const auto even = K * B * e + B;
    const auto q = memo.colourCapped * (0.25 * drive + memo.lowBplusOdd);
    const auto odd = even - (q * even * e * e) / (0.5 * std::abs (e * q * e) + 1.0);

    // 6. 17 Hz high-pass after the pair: takes out the DC of an unbalanced pair.
    const auto h = (pairHpOut + odd - pairHpIn) * pairHpCoef;
    pairHpIn = odd;
    pairHpOut = h;

    // 7. Low-frequency bell.
    const auto y = bell48.process (h);

    // 8. Low-frequency saturation.
    lfSatState = lfSatCoef * lfSatState + (1.0 - lfSatCoef) * y;
    const auto j = y - 0.008 * lfSatState * lfSatState * lfSatState;

    // 9. Top-end low-passes.
    const auto l = lowpassTop.process (lowpass21k.process (j));

    // 10. B+ tilt: positive B+ brightens the highs and thins the lows.
    lp2500State += (l - lp2500State) * lp2500Coef;
    const auto b = l + (l - lp2500State) * (0.8 * bplusSmoothed);
    lp160State += (b - lp160State) * lp160Coef;
    auto n = b - 0.35 * bplusSmoothed * lp160State;

    // 11. Soft clip against the supply.
    const auto knee = memo.clipKnee;
    const auto absN = std::abs (n);

    if (absN > knee)
        n = sign (n) * (knee + memo.clipSpan * std::tanh ((absN - knee) / memo.clipSpan));

    // 12. Detector: thresholded, soft-kneed rectifier.
    updateThresholdMemo();
    const auto r = memo.detectorLevel;
    updateDcMemo();

    const auto k = useKey ? key * kVoltsPerUnit : n;
    const auto bias = memo.bias;
    const auto z = std::abs (k) * r - bias;
    const auto w = memo.knee;
    double U;

    if (z <= -w)
        U = 0.0;
    else if (z >= w)
        U = z;
    else
        U = (z + w) * (z + w) / (4.0 * w);

    // 13. Time-constant network, in farads and ohms.
    updateTimeConstantMemo();

    const auto& row = *memo.row;
    const auto C1 = row.c1 * 1e-6;

    // The attack only ever charges the first capacitor toward a higher detector voltage.
    if (U > controlV1)
    {
        updateAttackMemo();
        controlV1 += memo.attackCoef * (U - controlV1);
    }

    const auto i12 = row.stages >= 2 ? (controlV1 - controlV2) / (row.r12 * 1000.0) : 0.0;
    const auto i23 = row.stages >= 3 ? (controlV2 - controlV3) / (row.r23 * 1000.0) : 0.0;

    controlV1 -= (controlV1 / (row.r1 * 1000.0) + i12) * dt / C1;

    if (row.stages >= 2)
        controlV2 += (i12 - i23 - controlV2 / (row.r2 * 1000.0)) * dt / (row.c2 * 1e-6);

    if (row.stages >= 3)
        controlV3 += (i23 - controlV3 / (row.r3 * 1000.0)) * dt / (row.c3 * 1e-6);

    controlV1 = std::clamp (controlV1, 0.0, kMaxControl);
    controlV2 = std::clamp (controlV2, 0.0, kMaxControl);
    controlV3 = std::clamp (controlV3, 0.0, kMaxControl);

    // Capacitors the position does not use keep draining slowly after a switch.
    if (row.stages <= 2)
        controlV3 = 0.99999 * controlV3;

    if (row.stages == 1)
        controlV2 = 0.99999 * controlV2;

    // 14. Gain reduction, taken with the curve above.
    grDb = memo.grDb;

    // 15. Make-up.
    updateMakeupMemo();
    const auto makeupTarget = memo.makeupTarget;

    if (snapMakeup)
    {
        makeupGain = makeupTarget;
        snapMakeup = false;
    }

    makeupGain += (makeupTarget - makeupGain) * smooth6ms;

    // 16. Back to host scale.
    return n * makeupGain / kVoltsPerUnit;
}

void Channel::updateInputMemo() noexcept
{
    if (memo.inputSteps != settings.inputSteps)
    {
        memo.inputSteps = settings.inputSteps;
        memo.inputTarget = inputGainTarget (settings.inputSteps);
        memo.drive = std::clamp (((double) settings.inputSteps - 10.0) / 10.0, 0.0, 1.0);
        memo.driveColour = 1.6 * memo.drive + 1.0;
    }
}

void Channel::updateBplusMemo() noexcept
{
    // Everything that follows from B+ alone, redone only when the smoothed B+ moves.
    if (! sameBits (memo.bplus, bplusSmoothed))
    {
        memo.bplus = bplusSmoothed;
        memo.au = (30.0 * bplusSmoothed + 240.0) / 240.0;
        memo.colour = std::pow (2.0, -1.4 * bplusSmoothed);
        memo.colourCapped = std::min (memo.colour, 2.0);
        memo.lowBplusOdd = bplusSmoothed < 0.0 ? -0.4 * bplusSmoothed : 0.0;
        memo.clipTop = 24.5 * memo.au;
        memo.clipKnee = 0.75 * memo.clipTop;
        memo.clipSpan = memo.clipTop - memo.clipKnee;
    }
}

void Channel::updateThresholdMemo() noexcept
{
    if (! sameBits (memo.threshold, settings.threshold))
    {
        memo.threshold = settings.threshold;
        memo.detectorLevel = detectorLevel (settings.threshold);
    }
}

void Channel::updateDcMemo() noexcept
{
    if (! sameBits (memo.dc, dcSmoothed))
    {
        memo.dc = dcSmoothed;
        memo.bias = std::pow (10.0, -8.0 * dcSmoothed / 20.0) * 41.37;
        memo.knee = 0.3 * memo.bias;
    }
}

void Channel::updateTimeConstantMemo() noexcept
{
    if (memo.tcIndex != settings.tcIndex)
    {
        memo.tcIndex = settings.tcIndex;
        memo.row = &timeConstant (settings.tcIndex);
        memo.attackDt = Memo::kNoKey;
    }
}

void Channel::updateAttackMemo() noexcept
{
    if (! sameBits (memo.attackDt, dt))
    {
        const auto C1 = memo.row->c1 * 1e-6;
        memo.attackDt = dt;
        memo.attackCoef = 1.0 - std::exp (-dt / (memo.row->ra * 1000.0 * C1));
    }
}

void Channel::updateMakeupMemo() noexcept
{
    const auto makeupKey = makeupMemoKey (settings);

    if (memo.makeupKey != makeupKey)
    {
        memo.makeupKey = makeupKey;
        memo.makeupTarget = makeupGainTarget (settings);
    }
}

bool Channel::prepareSettledBlock() noexcept
{
    updateInputMemo();
    updateBplusMemo();
    updateThresholdMemo();
    updateDcMemo();
    updateTimeConstantMemo();
    updateAttackMemo();
    updateMakeupMemo();

    return ! snapSmoothers && ! snapMakeup
        && isFixedPoint (inputGain, memo.inputTarget, smooth6ms)
        && isFixedPoint (bplusSmoothed, (double) settings.bplusTrim, smooth6ms)
        && isFixedPoint (balanceSmoothed, (double) settings.balance, smooth40ms)
        && isFixedPoint (dcSmoothed, (double) settings.dcThreshold, smooth40ms)
        && isFixedPoint (makeupGain, memo.makeupTarget, smooth6ms);
}

bool Channel::hasFiniteState() const noexcept
{
    // A sum is NaN or infinite as soon as one term is; finite states are far too small to
    // overflow it.
    const auto sum = inputHpIn + inputHpOut + pairHpIn + pairHpOut
                   + lowpass21k.s1 + lowpass21k.s2 + lowpassTop.s1 + lowpassTop.s2 + bell48.s1 + bell48.s2
                   + controlV1 + controlV2 + controlV3 + makeupGain + outputMeanSquare
                   + lp2500State + lp160State + grDb + inputGain + bplusSmoothed + balanceSmoothed
                   + dcSmoothed + lfSatState;
    return std::isfinite (sum);
}

void Channel::clearToSilence() noexcept
{
    prepare (fs);
    outputMeanSquare = 0.0;
    snapSmoothers = snapMakeup = false;
}

//==============================================================================
double outputStage (double x, double& meanSquare) noexcept
{
    // A mild second harmonic whose DC the running mean square takes back out...
    auto y = x - 0.015 * (x * x - meanSquare);
    meanSquare += 0.0002 * (y * y - meanSquare);

    // ...but the mean square also feeds back into y, and above (1 / 0.015)^2 it would keep
    // growing even in silence until it overflowed. Held below that, a hot spell can only pin it,
    // and it drains again once the signal calms down.
    meanSquare = std::min (meanSquare, kMaxOutputMeanSquare);

    // ...then peaks above 0.5313 are rounded toward 0.966.
    const auto absY = std::abs (y);

    if (absY > 0.5313)
    {
        const auto d = (absY - 0.5313) / 0.4347;
        y = sign (y) * (0.5313 + 0.4347 * d / std::sqrt (d * d + 1.0));
    }

    return y;
}

void ProcessPair::operator() (std::array<Channel, 2>& channels, bool latVert, bool link,
                              double mainL, double mainR, double keyL, double keyR,
                              double (&out)[2]) const noexcept
{
    const auto n = std::clamp (numChannels, 0, 2);
    const auto midSide = latVert && n == 2;   // Lat/Vert needs both sides

    double main[2] { mainL, mainR };
    double key[2] { keyL, keyR };

    if (midSide)
    {
        main[0] = (mainL + mainR) * 0.5;
        main[1] = (mainL - mainR) * 0.5;
        key[0] = (keyL + keyR) * 0.5;
        key[1] = (keyL - keyR) * 0.5;
    }

    for (int i = 0; i < n; ++i)
        out[i] = channels[(size_t) i].processSample (main[i], key[i], useKey);

    // Linked channels share the deeper bias from the next sample on.
    if (n == 2 && link)
    {
        auto& a = channels[0];
        auto& b = channels[1];
        a.controlV1 = b.controlV1 = std::max (a.controlV1, b.controlV1);
        a.controlV2 = b.controlV2 = std::max (a.controlV2, b.controlV2);
        a.controlV3 = b.controlV3 = std::max (a.controlV3, b.controlV3);
    }

    if (midSide)
    {
        const auto lat = out[0];
        const auto vert = out[1];
        out[0] = lat + vert;
        out[1] = lat - vert;
    }

    for (int i = 0; i < n; ++i)
        out[i] = outputStage (out[i], channels[(size_t) i].outputMeanSquare);
}

int ProcessPair::processBlock (std::array<Channel, 2>& channels, bool latVert, bool link,
                               const PairBlock& block) const noexcept
{
    if (block.numSamples <= 0)
        return 0;

    // Both channels are checked, so both have fresh memos whichever way the run goes.
    const auto settled = [&channels]
    {
        const auto left = channels[0].prepareSettledBlock();
        const auto right = channels[1].prepareSettledBlock();
        return left && right;
    };

    if (numChannels != 2)
    {
        processOneByOne (channels, latVert, link, block, 0, block.numSamples);
        return 0;
    }

    auto begin = 0;

    if (! settled())
    {
        // A snap is over after one sample (a program change): the rest may run settled.
        processOneByOne (channels, latVert, link, block, 0, 1);
        begin = 1;

        if (begin == block.numSamples || ! settled())
        {
            processOneByOne (channels, latVert, link, block, begin, block.numSamples);
            return 0;
        }
    }

    processSettledStereo (channels, latVert, link, block, begin);
    return block.numSamples - begin;
}

void ProcessPair::processOneByOne (std::array<Channel, 2>& channels, bool latVert, bool link,
                                   const PairBlock& block, int begin, int end) const noexcept
{
    const auto factor = block.factor > 0 ? block.factor : 1;
    const auto n = std::clamp (numChannels, 0, 2);
    double key[2] { 0.0, 0.0 };
    double out[2] { 0.0, 0.0 };

    for (int i = begin; i < end; ++i)
    {
        if (i == begin || i % factor == 0)
        {
            const auto j = i / factor;

            for (int c = 0; c < 2; ++c)
            {
                if (block.threshold[c] != nullptr)
                    channels[(size_t) c].settings.threshold = block.threshold[c][j];

                if (useKey)
                    key[c] = (double) block.key[c][j];
            }
        }

        const double x0 = block.main[0][i];
        const double x1 = block.main[1] != nullptr ? (double) block.main[1][i] : x0;

        (*this) (channels, latVert, link, x0, x1, key[0], key[1], out);

        for (int c = 0; c < n; ++c)
            block.out[c][i] = out[c];
    }
}

} // namespace ov
