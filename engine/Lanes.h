#pragma once

// Two doubles side by side, lane 0 for the left (or Lat) channel and lane 1 for the right (or
// Vert). Every operation is the IEEE double operation the scalar code performs, lane by lane,
// so a model run on lanes gives the scalar model's bits. min, max and clamp follow std::min,
// std::max and std::clamp operand for operand, so NaN and -0 pick the same side.
//
// SSE2 on x86-64; a plain pair of doubles elsewhere, or when ORV_LANES_PLAIN is defined.

#if ! defined (ORV_LANES_PLAIN) && (defined (__SSE2__) || defined (_M_X64))
 #define ORV_LANES_SSE2 1
 #include <emmintrin.h>
#else
 #define ORV_LANES_SSE2 0
#endif

#include <cmath>
#include <cstring>

namespace ov
{

#if ORV_LANES_SSE2

/** A lane-wise truth value: all bits set where true. */
struct LaneMask
{
    __m128d m;

    bool any() const noexcept       { return _mm_movemask_pd (m) != 0; }
    bool all() const noexcept       { return _mm_movemask_pd (m) == 3; }
    bool lane (int i) const noexcept { return ((_mm_movemask_pd (m) >> i) & 1) != 0; }

    LaneMask operator& (LaneMask o) const noexcept { return { _mm_and_pd (m, o.m) }; }
    LaneMask operator| (LaneMask o) const noexcept { return { _mm_or_pd (m, o.m) }; }
};

struct Lanes
{
    __m128d v;

    Lanes() noexcept = default;
    Lanes (__m128d x) noexcept : v (x) {}
    Lanes (double both) noexcept : v (_mm_set1_pd (both)) {}
    Lanes (double left, double right) noexcept : v (_mm_set_pd (right, left)) {}

    double lane0() const noexcept { return _mm_cvtsd_f64 (v); }
    double lane1() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
    double operator[] (int i) const noexcept { return i == 0 ? lane0() : lane1(); }

    /** The two lanes exchanged. */
    Lanes swapped() const noexcept { return _mm_shuffle_pd (v, v, 1); }

    /** Lane 0 copied into both lanes. */
    Lanes broadcast0() const noexcept { return _mm_unpacklo_pd (v, v); }

    /** Lane 0 from a, lane 1 from b. */
    static Lanes join (Lanes a, Lanes b) noexcept { return _mm_move_sd (b.v, a.v); }

    /** Whether each lane has exactly the bits of the other's lane. */
    static LaneMask sameBits (Lanes a, Lanes b) noexcept
    {
        const auto eq32 = _mm_cmpeq_epi32 (_mm_castpd_si128 (a.v), _mm_castpd_si128 (b.v));
        const auto both = _mm_and_si128 (eq32, _mm_shuffle_epi32 (eq32, _MM_SHUFFLE (2, 3, 0, 1)));
        return { _mm_castsi128_pd (both) };
    }
};

inline Lanes operator+ (Lanes a, Lanes b) noexcept { return _mm_add_pd (a.v, b.v); }
inline Lanes operator- (Lanes a, Lanes b) noexcept { return _mm_sub_pd (a.v, b.v); }
inline Lanes operator* (Lanes a, Lanes b) noexcept { return _mm_mul_pd (a.v, b.v); }
inline Lanes operator/ (Lanes a, Lanes b) noexcept { return _mm_div_pd (a.v, b.v); }
inline Lanes operator- (Lanes a) noexcept           { return _mm_xor_pd (a.v, _mm_set1_pd (-0.0)); }

inline LaneMask operator< (Lanes a, Lanes b) noexcept  { return { _mm_cmplt_pd (a.v, b.v) }; }
inline LaneMask operator> (Lanes a, Lanes b) noexcept  { return { _mm_cmpgt_pd (a.v, b.v) }; }
inline LaneMask operator<= (Lanes a, Lanes b) noexcept { return { _mm_cmple_pd (a.v, b.v) }; }
inline LaneMask operator>= (Lanes a, Lanes b) noexcept { return { _mm_cmpge_pd (a.v, b.v) }; }

/** mask ? a : b, lane by lane. */
inline Lanes select (LaneMask mask, Lanes a, Lanes b) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask.m, a.v), _mm_andnot_pd (mask.m, b.v));
}

/** A mask from two flags. */
inline LaneMask laneMask (bool left, bool right) noexcept
{
    return { _mm_castsi128_pd (_mm_set_epi64x (right ? -1 : 0, left ? -1 : 0)) };
}

// minpd / maxpd return their second operand unless the first is strictly less / greater:
// std::min (a, b) is (b < a) ? b : a, so b goes first.
inline Lanes min (Lanes a, Lanes b) noexcept { return _mm_min_pd (b.v, a.v); }
inline Lanes max (Lanes a, Lanes b) noexcept { return _mm_max_pd (b.v, a.v); }
inline Lanes abs (Lanes a) noexcept          { return _mm_andnot_pd (_mm_set1_pd (-0.0), a.v); }
inline Lanes sqrt (Lanes a) noexcept         { return _mm_sqrt_pd (a.v); }

/** The whole part of each lane, as (double) (size_t) x gives it for 0 <= x < 2^31; the indices
    go to index0 and index1. */
inline Lanes truncated (Lanes a, int& index0, int& index1) noexcept
{
    const auto i = _mm_cvttpd_epi32 (a.v);
    index0 = _mm_cvtsi128_si32 (i);
    index1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i, 1));
    return _mm_cvtepi32_pd (i);
}

/** Lane 0 from the first double at p, lane 1 from the first double at q; the second doubles go
    to second. */
inline Lanes loadFirsts (const double* p, const double* q, Lanes& second) noexcept
{
    const auto a = _mm_loadu_pd (p);
    const auto b = _mm_loadu_pd (q);
    second = _mm_unpackhi_pd (a, b);
    return _mm_unpacklo_pd (a, b);
}

#else

struct LaneMask
{
    bool m[2];

    bool any() const noexcept        { return m[0] || m[1]; }
    bool all() const noexcept        { return m[0] && m[1]; }
    bool lane (int i) const noexcept { return m[i]; }

    LaneMask operator& (LaneMask o) const noexcept { return { { m[0] && o.m[0], m[1] && o.m[1] } }; }
    LaneMask operator| (LaneMask o) const noexcept { return { { m[0] || o.m[0], m[1] || o.m[1] } }; }
};

struct Lanes
{
    double v[2];

    Lanes() noexcept = default;
    Lanes (double both) noexcept : v { both, both } {}
    Lanes (double left, double right) noexcept : v { left, right } {}

    double lane0() const noexcept { return v[0]; }
    double lane1() const noexcept { return v[1]; }
    double operator[] (int i) const noexcept { return v[i]; }

    Lanes swapped() const noexcept    { return { v[1], v[0] }; }
    Lanes broadcast0() const noexcept { return { v[0], v[0] }; }

    static Lanes join (Lanes a, Lanes b) noexcept { return { a.v[0], b.v[1] }; }

    static LaneMask sameBits (Lanes a, Lanes b) noexcept
    {
        return { { std::memcmp (&a.v[0], &b.v[0], sizeof (double)) == 0,
                   std::memcmp (&a.v[1], &b.v[1], sizeof (double)) == 0 } };
    }
};

inline Lanes operator+ (Lanes a, Lanes b) noexcept { return { a.v[0] + b.v[0], a.v[1] + b.v[1] }; }
inline Lanes operator- (Lanes a, Lanes b) noexcept { return { a.v[0] - b.v[0], a.v[1] - b.v[1] }; }
inline Lanes operator* (Lanes a, Lanes b) noexcept { return { a.v[0] * b.v[0], a.v[1] * b.v[1] }; }
inline Lanes operator/ (Lanes a, Lanes b) noexcept { return { a.v[0] / b.v[0], a.v[1] / b.v[1] }; }
inline Lanes operator- (Lanes a) noexcept           { return { -a.v[0], -a.v[1] }; }

inline LaneMask operator< (Lanes a, Lanes b) noexcept  { return { { a.v[0] < b.v[0], a.v[1] < b.v[1] } }; }
inline LaneMask operator> (Lanes a, Lanes b) noexcept  { return { { a.v[0] > b.v[0], a.v[1] > b.v[1] } }; }
inline LaneMask operator<= (Lanes a, Lanes b) noexcept { return { { a.v[0] <= b.v[0], a.v[1] <= b.v[1] } }; }
inline LaneMask operator>= (Lanes a, Lanes b) noexcept { return { { a.v[0] >= b.v[0], a.v[1] >= b.v[1] } }; }

inline Lanes select (LaneMask mask, Lanes a, Lanes b) noexcept
{
    return { mask.m[0] ? a.v[0] : b.v[0], mask.m[1] ? a.v[1] : b.v[1] };
}

inline LaneMask laneMask (bool left, bool right) noexcept { return { { left, right } }; }

inline Lanes min (Lanes a, Lanes b) noexcept
{
    return { b.v[0] < a.v[0] ? b.v[0] : a.v[0], b.v[1] < a.v[1] ? b.v[1] : a.v[1] };
}

inline Lanes max (Lanes a, Lanes b) noexcept
{
    return { a.v[0] < b.v[0] ? b.v[0] : a.v[0], a.v[1] < b.v[1] ? b.v[1] : a.v[1] };
}

inline Lanes abs (Lanes a) noexcept
{
    // Clears the sign bit, as std::abs does, NaN included.
    return { std::fabs (a.v[0]), std::fabs (a.v[1]) };
}

inline Lanes sqrt (Lanes a) noexcept { return { std::sqrt (a.v[0]), std::sqrt (a.v[1]) }; }

inline Lanes truncated (Lanes a, int& index0, int& index1) noexcept
{
    index0 = (int) a.v[0];
    index1 = (int) a.v[1];
    return { (double) index0, (double) index1 };
}

inline Lanes loadFirsts (const double* p, const double* q, Lanes& second) noexcept
{
    second = { p[1], q[1] };
    return { p[0], q[0] };
}

#endif

/** std::clamp (x, lo, hi), lane by lane: std::min (std::max (x, lo), hi). */
inline Lanes clamp (Lanes x, Lanes lo, Lanes hi) noexcept { return min (max (x, lo), hi); }

/** x < 0 ? -1 : 1, lane by lane. */
inline Lanes signOf (Lanes x) noexcept { return select (x < Lanes (0.0), Lanes (-1.0), Lanes (1.0)); }

} // namespace ov
