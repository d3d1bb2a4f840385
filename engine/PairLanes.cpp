// The settled stereo pair on lanes: lane 0 is the left (Lat) channel, lane 1 the right (Vert).
// Channel::processSample is the reference; every line here performs its operations in its
// order, so the two give the same bits. Settled means the smoothers cannot move, so their
// values and everything memoised from them stay put for the whole run.

#include "Channel.h"
#include "Lanes.h"
#include "RemoteCutoffTable.h"

#include <algorithm>
#include <cmath>

namespace ov
{

#if defined (__GNUC__)
 #define ORV_OUT_OF_LINE __attribute__ ((noinline))
#else
 #define ORV_OUT_OF_LINE
#endif

// GCC would otherwise call the sample loop's larger helpers; clang inlines them by itself and
// takes no attribute in that place.
#if defined (__GNUC__) && ! defined (__clang__)
 #define ORV_IN_LINE __attribute__ ((always_inline))
#else
 #define ORV_IN_LINE
#endif

namespace
{
    /** The rare lookup off the interpolated part, kept out of the sample loop's way. */
    ORV_OUT_OF_LINE Lanes lookupEachLane (const RemoteCutoffTable& table, Lanes x) noexcept
    {
        return { table.lookup (x.lane0()), table.lookup (x.lane1()) };
    }

    /** Both lanes' curve values: one segment load per lane when both fall on the interpolated
        part of the table, the scalar lookup otherwise. */
    inline Lanes lookup (const RemoteCutoffTable& table, Lanes x) noexcept
    {
        const auto a = (x - Lanes (RemoteCutoffTable::kBottomVolts)) * Lanes (table.pointsPerVolt);
        const auto last = Lanes ((double) (table.values.size() - 2));

        if (! ((a > Lanes (0.0)) & (a < last)).all())
            return lookupEachLane (table, x);

        int i0, i1;
        const auto frac = a - truncated (a, i0, i1);
        Lanes step;
        const auto value = loadFirsts (&table.segments[(size_t) i0].value,
                                       &table.segments[(size_t) i1].value, step);
        return value + step * frac;
    }

    /** One biquad per lane, as Biquad::process. */
    struct BiquadLanes
    {
        BiquadLanes (const Biquad& l, const Biquad& r) noexcept
            : b0 (l.b0, r.b0), b1 (l.b1, r.b1), b2 (l.b2, r.b2), a1 (l.a1, r.a1), a2 (l.a2, r.a2),
              s1 (l.s1, r.s1), s2 (l.s2, r.s2)
        {
        }

        Lanes process (Lanes x) noexcept
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }

        void store (Biquad& l, Biquad& r) const noexcept
        {
            l.s1 = s1[0];  r.s1 = s1[1];
            l.s2 = s2[0];  r.s2 = s2[1];
        }

        Lanes b0, b1, b2, a1, a2;
        Lanes s1, s2;
    };

    /** Lat/Vert's sum and difference: {a0 + a1, a0 - a1}. */
    Lanes sumAndDifference (Lanes a) noexcept
    {
        const auto swapped = a.swapped();
        return Lanes::join (a + swapped, swapped - a);
    }

    /** As outputStage, both channels at once. */
    Lanes outputStages (Lanes x, Lanes& meanSquare) noexcept
    {
        auto y = x - Lanes (0.015) * (x * x - meanSquare);
        meanSquare = meanSquare + Lanes (0.0002) * (y * y - meanSquare);
        meanSquare = min (meanSquare, Lanes (kMaxOutputMeanSquare));

        const auto absY = abs (y);
        const auto rounded = absY > Lanes (0.5313);

        if (rounded.any())
        {
            const auto d = (absY - Lanes (0.5313)) / Lanes (0.4347);
            const auto soft = signOf (y) * (Lanes (0.5313) + Lanes (0.4347) * d / sqrt (d * d + Lanes (1.0)));
            y = select (rounded, soft, y);
        }

        return y;
    }

    template <typename Field>
    Lanes load (const std::array<Channel, 2>& c, Field field) noexcept
    {
        return { c[0].*field, c[1].*field };
    }

    template <typename Field>
    void store (std::array<Channel, 2>& c, Field field, Lanes x) noexcept
    {
        c[0].*field = x[0];
        c[1].*field = x[1];
    }
}

void ProcessPair::processSettledStereo (std::array<Channel, 2>& channels, bool latVert, bool link,
                                        const PairBlock& block, int begin) const noexcept
{
    auto& left = channels[0];
    auto& right = channels[1];
    const auto& table = *left.curve;
    const auto factor = block.factor > 0 ? block.factor : 1;
    const auto& rowL = *left.memo.row;
    const auto& rowR = *right.memo.row;

    // Block constants: the settled smoothers and what the memos made of them.
    const auto inputGain = load (channels, &Channel::inputGain);
    const auto bplus = load (channels, &Channel::bplusSmoothed);
    const auto balance = load (channels, &Channel::balanceSmoothed);
    const auto makeupGain = load (channels, &Channel::makeupGain);
    const Lanes au { left.memo.au, right.memo.au };
    const Lanes colour { left.memo.colour, right.memo.colour };
    const Lanes colourCapped { left.memo.colourCapped, right.memo.colourCapped };
    const Lanes lowBplusOdd { left.memo.lowBplusOdd, right.memo.lowBplusOdd };
    const Lanes clipKnee { left.memo.clipKnee, right.memo.clipKnee };
    const Lanes clipSpan { left.memo.clipSpan, right.memo.clipSpan };
    const Lanes detectorBias { left.memo.bias, right.memo.bias };
    const Lanes detectorKnee { left.memo.knee, right.memo.knee };
    const Lanes drive { left.memo.drive, right.memo.drive };
    const Lanes driveColour { left.memo.driveColour, right.memo.driveColour };
    const Lanes attackCoef { left.memo.attackCoef, right.memo.attackCoef };
    const auto gm0 = load (channels, &Channel::gm0);
    const auto halfInvGm0 = load (channels, &Channel::halfInvGm0);
    const auto pairRatio = load (channels, &Channel::pairRatio);
    const auto dt = load (channels, &Channel::dt);
    const auto inputHpCoef = load (channels, &Channel::inputHpCoef);
    const auto pairHpCoef = load (channels, &Channel::pairHpCoef);
    const auto lfSatCoef = load (channels, &Channel::lfSatCoef);
    const auto lp2500Coef = load (channels, &Channel::lp2500Coef);
    const auto lp160Coef = load (channels, &Channel::lp160Coef);

    const auto v = Lanes (0.6) * balance;
    const auto pushGain = Lanes (1.0) + v;
    const auto pullGain = Lanes (1.0) - v;
    const auto quiescentGain = Lanes (0.92) * v;
    const auto imbalanceColour = Lanes (4.0) * abs (balance) + Lanes (1.0);
    const auto oddAmount = colourCapped * (Lanes (0.25) * drive + lowBplusOdd);
    const auto lfSatFeed = Lanes (1.0) - lfSatCoef;
    const auto tiltHigh = Lanes (0.8) * bplus;
    const auto tiltLow = Lanes (0.35) * bplus;
    const auto kneeFloor = -detectorKnee;
    const auto kneeScale = Lanes (4.0) * detectorKnee;

    // The time-constant network; a stage a position lacks divides by 1 and is masked away.
    const auto secondStage = laneMask (rowL.stages >= 2, rowR.stages >= 2);
    const auto thirdStage = laneMask (rowL.stages >= 3, rowR.stages >= 3);
    const auto drainsThird = laneMask (rowL.stages <= 2, rowR.stages <= 2);
    const auto drainsSecond = laneMask (rowL.stages == 1, rowR.stages == 1);
    const auto anySecondStage = secondStage.any();
    const auto anyThirdStage = thirdStage.any();
    const auto kilohms = [] (double r, bool used) { return used ? r * 1000.0 : 1.0; };
    const auto microfarads = [] (double c, bool used) { return used ? c * 1e-6 : 1.0; };
    const Lanes C1 { rowL.c1 * 1e-6, rowR.c1 * 1e-6 };
    const Lanes C2 { microfarads (rowL.c2, rowL.stages >= 2), microfarads (rowR.c2, rowR.stages >= 2) };
    const Lanes C3 { microfarads (rowL.c3, rowL.stages >= 3), microfarads (rowR.c3, rowR.stages >= 3) };
    const Lanes R1 { rowL.r1 * 1000.0, rowR.r1 * 1000.0 };
    const Lanes R2 { kilohms (rowL.r2, rowL.stages >= 2), kilohms (rowR.r2, rowR.stages >= 2) };
    const Lanes R3 { kilohms (rowL.r3, rowL.stages >= 3), kilohms (rowR.r3, rowR.stages >= 3) };
    const Lanes R12 { kilohms (rowL.r12, rowL.stages >= 2), kilohms (rowR.r12, rowR.stages >= 2) };
    const Lanes R23 { kilohms (rowL.r23, rowL.stages >= 3), kilohms (rowR.r23, rowR.stages >= 3) };

    // Running state.
    auto inputHpIn = load (channels, &Channel::inputHpIn);
    auto inputHpOut = load (channels, &Channel::inputHpOut);
    auto pairHpIn = load (channels, &Channel::pairHpIn);
    auto pairHpOut = load (channels, &Channel::pairHpOut);
    auto lfSatState = load (channels, &Channel::lfSatState);
    auto lp2500State = load (channels, &Channel::lp2500State);
    auto lp160State = load (channels, &Channel::lp160State);
    auto controlV1 = load (channels, &Channel::controlV1);
    auto controlV2 = load (channels, &Channel::controlV2);
    auto controlV3 = load (channels, &Channel::controlV3);
    auto grDb = load (channels, &Channel::grDb);
    auto outputMeanSquare = load (channels, &Channel::outputMeanSquare);
    BiquadLanes bell48 (left.bell48, right.bell48);
    BiquadLanes lowpass21k (left.lowpass21k, right.lowpass21k);
    BiquadLanes lowpassTop (left.lowpassTop, right.lowpassTop);

    const auto volts = Lanes (Channel::kVoltsPerUnit);
    const auto secondTube = Lanes (Channel::kSecondTubeScale);

    // The curve around an operating point, kept with the bias it was taken at (the memo's u,
    // fc, fd and grDb) and taken again only for a lane whose bias has moved.
    struct Curve
    {
        Lanes bias, fc, fd, grDb;
    };

    const auto curveAt = [&] (Curve c, Lanes u) noexcept ORV_IN_LINE
    {
        const auto unchanged = Lanes::sameBits (c.bias, u);

        if (! unchanged.all())
        {
            c.bias = u;
            c.fc = lookup (table, u);
            c.fd = lookup (table, u * secondTube);

            const auto slope = (lookup (table, u + Lanes (0.002)) - lookup (table, u - Lanes (0.002))) / Lanes (0.004);
            const auto ratio = max (slope / gm0, Lanes (1e-9));
            c.grDb = { unchanged.lane (0) ? c.grDb[0] : 20.0 * std::log10 (ratio[0]),
                       unchanged.lane (1) ? c.grDb[1] : 20.0 * std::log10 (ratio[1]) };
        }

        return c;
    };

    // The input of sample i into volts and through the coupling high-pass.
    const auto coupledInput = [&] (int i) noexcept ORV_IN_LINE
    {
        const double mainL = block.main[0][i];
        const double mainR = block.main[1] != nullptr ? (double) block.main[1][i] : mainL;
        const Lanes main { mainL, mainR };
        const auto x = latVert ? sumAndDifference (main) * Lanes (0.5) : main;

        const auto s = x * inputGain * volts;
        const auto m = (inputHpOut + s - inputHpIn) * inputHpCoef;
        inputHpIn = s;
        inputHpOut = m;
        return m;
    };

    // The push-pull pair and its colour: everything of a sample that follows from its coupled
    // input, the control voltage it starts with and the gain reduction the sample before left.
    // Its curve memo moves on to this sample's operating point.
    const auto pairStage = [&] (Lanes m, Lanes v1, Lanes previousGrDb, Curve& curve) noexcept ORV_IN_LINE
    {
        const auto t = Lanes (-1.0) - v1;
        const auto u = t / au;
        curve = curveAt (curve, u);

        const auto fa = lookup (table, (t + m) / au);
        const auto fb = lookup (table, ((t - m) / au) * secondTube);
        const auto P = pushGain * fa - pullGain * fb * pairRatio - quiescentGain * (curve.fc + pairRatio * curve.fd);
        const auto B = ((au * P) * halfInvGm0) * Lanes (3.1623);

        // Even-order colour grows with gain reduction; the odd-order term is a soft compression.
        const auto g18 = min (Lanes (18.0), -previousGrDb);
        const auto K = colour * (((g18 * Lanes (0.08) + Lanes (1.0)) * Lanes (0.05)) * driveColour) * imbalanceColour;
        const auto e = B / Lanes (10.0);
        const auto even = K * B * e + B;
        return even - (oddAmount * even * e * e) / (Lanes (0.5) * abs (e * oddAmount * e) + Lanes (1.0));
    };

    // The network after the attack (if any): the stages, their limits, the drain of unused
    // capacitors and the link.
    const auto discharge = [&] (Lanes& v1, Lanes& v2, Lanes& v3) noexcept ORV_IN_LINE
    {
        auto i12 = Lanes (0.0);
        auto i23 = Lanes (0.0);

        if (anySecondStage)
            i12 = select (secondStage, (v1 - v2) / R12, Lanes (0.0));

        if (anyThirdStage)
            i23 = select (thirdStage, (v2 - v3) / R23, Lanes (0.0));

        v1 = v1 - (v1 / R1 + i12) * dt / C1;

        if (anySecondStage)
            v2 = select (secondStage, v2 + (i12 - i23 - v2 / R2) * dt / C2, v2);

        if (anyThirdStage)
            v3 = select (thirdStage, v3 + (i23 - v3 / R3) * dt / C3, v3);

        v1 = clamp (v1, Lanes (0.0), Lanes (Channel::kMaxControl));
        v2 = clamp (v2, Lanes (0.0), Lanes (Channel::kMaxControl));
        v3 = clamp (v3, Lanes (0.0), Lanes (Channel::kMaxControl));

        v3 = select (drainsThird, Lanes (0.99999) * v3, v3);
        v2 = select (drainsSecond, Lanes (0.99999) * v2, v2);

        // Linked channels share the deeper bias from the next sample on.
        if (link)
        {
            v1 = max (v1, v1.swapped()).broadcast0();
            v2 = max (v2, v2.swapped()).broadcast0();
            v3 = max (v3, v3.swapped()).broadcast0();
        }
    };

    Lanes detectorLevel { left.memo.detectorLevel, right.memo.detectorLevel };
    Lanes keyVolts (0.0);
    auto hostCountdown = 0;
    auto hostIndex = begin / factor;

    // Each sample's front half (its pair stage) runs one sample ahead, on the control voltages
    // the sample before leaves when it does not attack; an attack takes it again. The front
    // half then overlaps the long chain of the sample before instead of waiting for it.
    Curve curve { { left.memo.u, right.memo.u }, { left.memo.fc, right.memo.fc },
                  { left.memo.fd, right.memo.fd }, { left.memo.grDb, right.memo.grDb } };
    auto odd = pairStage (coupledInput (begin), controlV1, grDb, curve);

    for (int i = begin; i < block.numSamples; ++i)
    {
        if (i == begin || hostCountdown == 0)
        {
            if (i != begin)
                ++hostIndex;

            hostCountdown = factor - (i % factor);

            for (int c = 0; c < 2; ++c)
            {
                if (block.threshold[c] != nullptr)
                {
                    channels[(size_t) c].settings.threshold = block.threshold[c][hostIndex];
                    channels[(size_t) c].updateThresholdMemo();
                }
            }

            detectorLevel = { left.memo.detectorLevel, right.memo.detectorLevel };

            if (useKey)
            {
                const Lanes key { (double) block.key[0][hostIndex], (double) block.key[1][hostIndex] };
                keyVolts = (latVert ? sumAndDifference (key) * Lanes (0.5) : key) * volts;
            }
        }

        --hostCountdown;

        // The next sample's front half, taken ahead on the voltages this sample leaves when
        // neither lane attacks.
        const auto last = i + 1 == block.numSamples;
        auto nextV1 = controlV1;
        auto nextV2 = controlV2;
        auto nextV3 = controlV3;
        discharge (nextV1, nextV2, nextV3);

        Lanes nextM (0.0), nextOdd (0.0);
        auto nextCurve = curve;

        if (! last)
        {
            nextM = coupledInput (i + 1);
            nextOdd = pairStage (nextM, nextV1, curve.grDb, nextCurve);
        }

        // 6. High-pass after the pair, bell, low-frequency saturation, top-end low-passes.
        const auto h = (pairHpOut + odd - pairHpIn) * pairHpCoef;
        pairHpIn = odd;
        pairHpOut = h;

        const auto y = bell48.process (h);
        lfSatState = lfSatCoef * lfSatState + lfSatFeed * y;
        const auto jv = y - Lanes (0.008) * lfSatState * lfSatState * lfSatState;
        const auto l = lowpassTop.process (lowpass21k.process (jv));

        // B+ tilt.
        lp2500State = lp2500State + (l - lp2500State) * lp2500Coef;
        const auto b = l + (l - lp2500State) * tiltHigh;
        lp160State = lp160State + (b - lp160State) * lp160Coef;
        auto n = b - tiltLow * lp160State;

        // Soft clip against the supply: tanh per lane, only where it is reached.
        const auto absN = abs (n);
        const auto clipped = absN > clipKnee;

        if (clipped.any())
        {
            double clip[2] { n[0], n[1] };

            for (int c = 0; c < 2; ++c)
                if (clipped.lane (c))
                    clip[c] = (clip[c] < 0.0 ? -1.0 : 1.0)
                            * (clipKnee[c] + clipSpan[c] * std::tanh ((absN[c] - clipKnee[c]) / clipSpan[c]));

            n = { clip[0], clip[1] };
        }

        // Detector.
        const auto k = useKey ? keyVolts : n;
        const auto z = abs (k) * detectorLevel - detectorBias;
        const auto below = z <= kneeFloor;
        const auto above = z >= detectorKnee;
        auto U = select (below, Lanes (0.0), z);

        // The knee's square only where a lane is inside it (or NaN).
        if (! (below | above).all())
        {
            const auto zk = z + detectorKnee;
            U = select (below, Lanes (0.0), select (above, z, zk * zk / kneeScale));
        }

        // Time-constant network: an attack only ever charges the first capacitor, and it voids
        // the front half taken ahead.
        const auto attack = U > controlV1;

        if (attack.any())
        {
            nextV1 = select (attack, controlV1 + attackCoef * (U - controlV1), controlV1);
            nextV2 = controlV2;
            nextV3 = controlV3;
            discharge (nextV1, nextV2, nextV3);

            if (! last)
            {
                nextCurve = curve;
                nextOdd = pairStage (nextM, nextV1, curve.grDb, nextCurve);
            }
        }

        controlV1 = nextV1;
        controlV2 = nextV2;
        controlV3 = nextV3;
        grDb = curve.grDb;

        auto out = n * makeupGain / volts;

        if (latVert)
            out = sumAndDifference (out);

        out = outputStages (out, outputMeanSquare);
        block.out[0][i] = out[0];
        block.out[1][i] = out[1];

        odd = nextOdd;
        curve = nextCurve;
    }

    store (channels, &Channel::inputHpIn, inputHpIn);
    store (channels, &Channel::inputHpOut, inputHpOut);
    store (channels, &Channel::pairHpIn, pairHpIn);
    store (channels, &Channel::pairHpOut, pairHpOut);
    store (channels, &Channel::lfSatState, lfSatState);
    store (channels, &Channel::lp2500State, lp2500State);
    store (channels, &Channel::lp160State, lp160State);
    store (channels, &Channel::controlV1, controlV1);
    store (channels, &Channel::controlV2, controlV2);
    store (channels, &Channel::controlV3, controlV3);
    store (channels, &Channel::grDb, grDb);
    store (channels, &Channel::outputMeanSquare, outputMeanSquare);
    bell48.store (left.bell48, right.bell48);
    lowpass21k.store (left.lowpass21k, right.lowpass21k);
    lowpassTop.store (left.lowpassTop, right.lowpassTop);

    left.memo.u = curve.bias[0];      right.memo.u = curve.bias[1];
    left.memo.fc = curve.fc[0];       right.memo.fc = curve.fc[1];
    left.memo.fd = curve.fd[0];       right.memo.fd = curve.fd[1];
    left.memo.grDb = curve.grDb[0];   right.memo.grDb = curve.grDb[1];
}

} // namespace ov
