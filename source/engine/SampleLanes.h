#pragma once

#include <cstdint>

namespace vela::engine
{
/** The sample types the engine runs on: one float (a single channel), or a vector whose first two
    lanes carry the left and right channel, so that one instruction processes both.

    The stereo type uses the GCC/Clang vector extension, which compiles to SSE on x86-64 and to
    NEON on ARM. The helpers below have the same meaning for both types; comparisons give a bool
    for a float and a lane mask (all bits set where true) for the vector. */
namespace lanes
{
typedef float Stereo __attribute__ ((vector_size (16)));
typedef std::int32_t StereoInt __attribute__ ((vector_size (16)));

template <typename Sample>
struct Traits;

template <>
struct Traits<float>
{
    using Int = std::int32_t;
    using Mask = bool;
    static constexpr int count = 1;
};

template <>
struct Traits<Stereo>
{
    using Int = StereoInt;
    using Mask = StereoInt;
    static constexpr int count = 2;
};

template <typename Sample>
using Mask = typename Traits<Sample>::Mask;

/** @p value in every lane. */
template <typename Sample>
inline Sample splat (float value) noexcept
{
    if constexpr (Traits<Sample>::count == 1)
        return value;
    else
        return Sample { value, value, value, value };
}

inline float lane (float value, int) noexcept
{
    return value;
}
inline float lane (Stereo value, int index) noexcept
{
    return value[index];
}
inline void setLane (float& value, int, float newValue) noexcept
{
    value = newValue;
}
inline void setLane (Stereo& value, int index, float newValue) noexcept
{
    value[index] = newValue;
}

inline float select (bool mask, float whenTrue, float whenFalse) noexcept
{
    return mask ? whenTrue : whenFalse;
}
inline Stereo select (StereoInt mask, Stereo whenTrue, Stereo whenFalse) noexcept
{
    return (Stereo) ((mask & (StereoInt) whenTrue) | (~mask & (StereoInt) whenFalse));
}

inline bool both (bool a, bool b) noexcept
{
    return a && b;
}
inline StereoInt both (StereoInt a, StereoInt b) noexcept
{
    return a & b;
}

inline float abs (float value) noexcept
{
    return __builtin_fabsf (value);
}
inline Stereo abs (Stereo value) noexcept
{
    return (Stereo) ((StereoInt) value & 0x7fffffff);
}

/** b if a < b, else a: std::max. */
inline float maximum (float a, float b) noexcept
{
    return a < b ? b : a;
}
inline Stereo maximum (Stereo a, Stereo b) noexcept
{
#if defined(__SSE__)
    return __builtin_ia32_maxps (b, a); // b > a ? b : a, the same for NaN
#else
    return select (a < b, b, a);
#endif
}

/** b if b < a, else a: std::min. */
inline float minimum (float a, float b) noexcept
{
    return b < a ? b : a;
}
inline Stereo minimum (Stereo a, Stereo b) noexcept
{
#if defined(__SSE__)
    return __builtin_ia32_minps (b, a); // b < a ? b : a, the same for NaN
#else
    return select (b < a, b, a);
#endif
}

/** std::clamp (value < low ? low : high < value ? high : value). */
template <typename Sample>
inline Sample clamp (Sample value, Sample low, Sample high) noexcept
{
    return maximum (minimum (value, high), low);
}

/** The magnitude of @p magnitude with the sign of @p sign. */
inline float copySign (float magnitude, float sign) noexcept
{
    return __builtin_copysignf (magnitude, sign);
}
inline Stereo copySign (Stereo magnitude, Stereo sign) noexcept
{
    return (Stereo) (((StereoInt) magnitude & 0x7fffffff) | ((StereoInt) sign & static_cast<std::int32_t> (0x80000000u)));
}

/** Truncation toward zero; the value must lie within the 32-bit integer range. */
inline std::int32_t truncate (float value) noexcept
{
    return static_cast<std::int32_t> (value);
}
inline StereoInt truncate (Stereo value) noexcept
{
    return __builtin_convertvector(value, StereoInt);
}

inline float toFloat (std::int32_t value) noexcept
{
    return static_cast<float> (value);
}
inline Stereo toFloat (StereoInt value) noexcept
{
    return __builtin_convertvector(value, Stereo);
}

/** The float whose bits are @p bits. */
inline float fromBits (std::int32_t bits) noexcept
{
    float value;
    __builtin_memcpy (&value, &bits, sizeof value);
    return value;
}
inline Stereo fromBits (StereoInt bits) noexcept
{
    return (Stereo) bits;
}

/** Lanes 0 and 1 of @p first followed by lanes 0 and 1 of @p second: two stereo frames in one vector. */
inline Stereo pairFrames (Stereo first, Stereo second) noexcept
{
    return __builtin_shufflevector (first, second, 0, 1, 4, 5);
}

/** @p pair with its halves swapped: the second frame of pairFrames in lanes 0 and 1. */
inline Stereo swapHalves (Stereo pair) noexcept
{
    return __builtin_shufflevector (pair, pair, 2, 3, 0, 1);
}

/** Samples 0 to @p numFrames - 1 of one or two channels (@p numChannels) as stereo frames; a
    missing right channel and lanes 2 and 3 read zero. Stereo goes four frames a step. */
inline void readFrames (const float* const* channels, int numChannels, int numFrames, Stereo* frames) noexcept
{
    const float* left = channels[0];
    const float* right = numChannels > 1 ? channels[1] : nullptr;
    int n = 0;
    if (right != nullptr)
    {
        const Stereo zero {};
        for (; n + 3 < numFrames; n += 4)
        {
            Stereo l, r;
            __builtin_memcpy (&l, left + n, sizeof l);
            __builtin_memcpy (&r, right + n, sizeof r);
            const Stereo first = __builtin_shufflevector (l, r, 0, 4, 1, 5);
            const Stereo second = __builtin_shufflevector (l, r, 2, 6, 3, 7);
            frames[n] = __builtin_shufflevector (first, zero, 0, 1, 4, 4);
            frames[n + 1] = __builtin_shufflevector (first, zero, 2, 3, 4, 4);
            frames[n + 2] = __builtin_shufflevector (second, zero, 0, 1, 4, 4);
            frames[n + 3] = __builtin_shufflevector (second, zero, 2, 3, 4, 4);
        }
    }
    for (; n < numFrames; ++n)
        frames[n] = Stereo { left[n], right != nullptr ? right[n] : 0.0f, 0.0f, 0.0f };
}

/** Writes lanes 0 and 1 of @p numFrames stereo frames back to one or two channels
    (@p numChannels). Stereo goes four frames a step. */
inline void writeFrames (const Stereo* frames, int numFrames, int numChannels, float* const* channels) noexcept
{
    float* left = channels[0];
    float* right = numChannels > 1 ? channels[1] : nullptr;
    int n = 0;
    if (right != nullptr)
    {
        for (; n + 3 < numFrames; n += 4)
        {
            const Stereo first = __builtin_shufflevector (frames[n], frames[n + 1], 0, 1, 4, 5);
            const Stereo second = __builtin_shufflevector (frames[n + 2], frames[n + 3], 0, 1, 4, 5);
            const Stereo l = __builtin_shufflevector (first, second, 0, 2, 4, 6);
            const Stereo r = __builtin_shufflevector (first, second, 1, 3, 5, 7);
            __builtin_memcpy (left + n, &l, sizeof l);
            __builtin_memcpy (right + n, &r, sizeof r);
        }
        for (; n < numFrames; ++n)
        {
            left[n] = frames[n][0];
            right[n] = frames[n][1];
        }
    }
    else
    {
        for (; n < numFrames; ++n)
            left[n] = frames[n][0];
    }
}

inline bool isOdd (std::int32_t value) noexcept
{
    return (value & 1) != 0;
}
inline StereoInt isOdd (StereoInt value) noexcept
{
    return (value & 1) != 0;
}
} // namespace lanes
} // namespace vela::engine
