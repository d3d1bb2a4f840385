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

    // The curve at the operating point, kept with the bias it was taken at.
    Lanes curveBias { left.memo.u, right.memo.u };
    Lanes curveFc { left.memo.fc, right.memo.fc };
    Lanes curveFd { left.memo.fd, right.memo.fd };
    Lanes curveGrDb { left.memo.grDb, right.memo.grDb };

    const auto volts = Lanes (Channel::kVoltsPerUnit);
    const auto secondTube = Lanes (Channel::kSecondTubeScale);
    Lanes detectorLevel { left.memo.detectorLevel, right.memo.detectorLevel };
    Lanes keyVolts (0.0);

    for (int i = begin; i < block.numSamples; ++i)
    {
        if (i == begin || i % factor == 0)
        {
            const auto j = i / factor;

            for (int c = 0; c < 2; ++c)
            {
                if (block.threshold[c] != nullptr)
                {
                    channels[(size_t) c].settings.threshold = block.threshold[c][j];
                    channels[(size_t) c].updateThresholdMemo();
                }
            }

            detectorLevel = { left.memo.detectorLevel, right.memo.detectorLevel };

            if (useKey)
            {
                const Lanes key { (double) block.key[0][j], (double) block.key[1][j] };
                keyVolts = (latVert ? sumAndDifference (key) * Lanes (0.5) : key) * volts;
            }
        }

        const double mainL = block.main[0][i];
        const double mainR = block.main[1] != nullptr ? (double) block.main[1][i] : mainL;
        const Lanes main { mainL, mainR };
        const auto x = latVert ? sumAndDifference (main) * Lanes (0.5) : main;

        // Input gain into volts, then the coupling high-pass.
        const auto s = x * inputGain * volts;
        const auto m = (inputHpOut + s - inputHpIn) * inputHpCoef;
        inputHpIn = s;
        inputHpOut = m;

        // Operating point.
        const auto t = Lanes (-1.0) - controlV1;
        const auto u = t / au;
        const auto unchanged = Lanes::sameBits (curveBias, u);

        if (! unchanged.all())
        {
            curveBias = u;
            curveFc = lookup (table, u);
            curveFd = lookup (table, u * secondTube);

            const auto slope = (lookup (table, u + Lanes (0.002)) - lookup (table, u - Lanes (0.002))) / Lanes (0.004);
            const auto ratio = max (slope / gm0, Lanes (1e-9));
            curveGrDb = { unchanged.lane (0) ? curveGrDb[0] : 20.0 * std::log10 (ratio[0]),
                          unchanged.lane (1) ? curveGrDb[1] : 20.0 * std::log10 (ratio[1]) };
        }

        // Push-pull pair.
        const auto fa = lookup (table, (t + m) / au);
        const auto fb = lookup (table, ((t - m) / au) * secondTube);
        const auto P = pushGain * fa - pullGain * fb * pairRatio - quiescentGain * (curveFc + pairRatio * curveFd);
        const auto B = ((au * P) * halfInvGm0) * Lanes (3.1623);

        // Even- and odd-order colour.
        const auto g18 = min (Lanes (18.0), -grDb);
        const auto K = colour * (((g18 * Lanes (0.08) + Lanes (1.0)) * Lanes (0.05)) * driveColour) * imbalanceColour;
        const auto e = B / Lanes (10.0);
        const auto even = K * B * e + B;
        const auto odd = even - (oddAmount * even * e * e) / (Lanes (0.5) * abs (e * oddAmount * e) + Lanes (1.0));

        // High-pass after the pair, bell, low-frequency saturation, top-end low-passes.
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
        const auto zk = z + detectorKnee;
        const auto U = select (z <= kneeFloor, Lanes (0.0),
                               select (z >= detectorKnee, z, zk * zk / kneeScale));

        // Time-constant network. The attack is a branch, not a blend: while neither lane
        // attacks, the next sample's operating point need not wait for this detector.
        const auto attack = U > controlV1;

        if (attack.any())
            controlV1 = select (attack, controlV1 + attackCoef * (U - controlV1), controlV1);

        auto i12 = Lanes (0.0);
        auto i23 = Lanes (0.0);

        if (anySecondStage)
            i12 = select (secondStage, (controlV1 - controlV2) / R12, Lanes (0.0));

        if (anyThirdStage)
            i23 = select (thirdStage, (controlV2 - controlV3) / R23, Lanes (0.0));

        controlV1 = controlV1 - (controlV1 / R1 + i12) * dt / C1;

        if (anySecondStage)
            controlV2 = select (secondStage, controlV2 + (i12 - i23 - controlV2 / R2) * dt / C2, controlV2);

        if (anyThirdStage)
            controlV3 = select (thirdStage, controlV3 + (i23 - controlV3 / R3) * dt / C3, controlV3);

        controlV1 = clamp (controlV1, Lanes (0.0), Lanes (Channel::kMaxControl));
        controlV2 = clamp (controlV2, Lanes (0.0), Lanes (Channel::kMaxControl));
        controlV3 = clamp (controlV3, Lanes (0.0), Lanes (Channel::kMaxControl));

        controlV3 = select (drainsThird, Lanes (0.99999) * controlV3, controlV3);
        controlV2 = select (drainsSecond, Lanes (0.99999) * controlV2, controlV2);

        grDb = curveGrDb;

        auto out = n * makeupGain / volts;

        // The pair: link, decode, output stage.
        if (link)
        {
            controlV1 = max (controlV1, controlV1.swapped()).broadcast0();
            controlV2 = max (controlV2, controlV2.swapped()).broadcast0();
            controlV3 = max (controlV3, controlV3.swapped()).broadcast0();
        }

        if (latVert)
            out = sumAndDifference (out);

        out = outputStages (out, outputMeanSquare);
        block.out[0][i] = out[0];
        block.out[1][i] = out[1];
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

    left.memo.u = curveBias[0];      right.memo.u = curveBias[1];
    left.memo.fc = curveFc[0];       right.memo.fc = curveFc[1];
    left.memo.fd = curveFd[0];       right.memo.fd = curveFd[1];
    left.memo.grDb = curveGrDb[0];   right.memo.grDb = curveGrDb[1];
}

} // namespace ov
