#pragma once

#include <cmath>
#include <cstdint>

// The framework's scalar. It keeps the construction interface of a fixed-point number
// (whole numbers, and (value, precision) pairs meaning value / 2^precision) but holds an
// IEEE single-precision float. T is the word of the fixed-point form (32 bits).
template <class T> class VnFixedPoint {
    static_assert(sizeof(T) == 4, "the fixed-point word is 32 bits");

public:
    constexpr VnFixedPoint() = default;

    // A whole number, taken through its 16.16 form: the shift wraps in 32 bits, so only
    // -32768..32767 keep their value.
    VnFixedPoint(T n) {
        auto word = static_cast<int32_t>(static_cast<uint32_t>(n) << 16);
        mValue = static_cast<float>(static_cast<double>(word) * (1.0 / 65536.0));
    }

    // n / 2^precision, computed in double precision.
    VnFixedPoint(T n, int precision)
        : mValue(static_cast<float>(std::ldexp(static_cast<double>(n), -precision))) {}

    static VnFixedPoint FromFloat(float value) {
        VnFixedPoint result;
        result.mValue = value;
        return result;
    }
    // The constants one and zero of a precision, the pairs (2^p, p) and (0, p): exactly 1.0
    // and 0.0 whatever the precision (2^31 itself would not fit the 32-bit word).
    static VnFixedPoint One(int /*precision*/) { return FromFloat(1.0f); }
    static VnFixedPoint Zero(int precision) { return VnFixedPoint(T(0), precision); }

    float ToFloat() const { return mValue; }

    VnFixedPoint operator-() const { return FromFloat(-mValue); }
    VnFixedPoint& operator+=(VnFixedPoint o) { return mValue += o.mValue, *this; }
    VnFixedPoint& operator-=(VnFixedPoint o) { return mValue -= o.mValue, *this; }
    VnFixedPoint& operator*=(VnFixedPoint o) { return mValue *= o.mValue, *this; }
    VnFixedPoint& operator/=(VnFixedPoint o) { return mValue /= o.mValue, *this; }
    friend VnFixedPoint operator+(VnFixedPoint a, VnFixedPoint b) { return a += b; }
    friend VnFixedPoint operator-(VnFixedPoint a, VnFixedPoint b) { return a -= b; }
    friend VnFixedPoint operator*(VnFixedPoint a, VnFixedPoint b) { return a *= b; }
    friend VnFixedPoint operator/(VnFixedPoint a, VnFixedPoint b) { return a /= b; }
    friend bool operator==(VnFixedPoint a, VnFixedPoint b) { return a.mValue == b.mValue; }
    friend bool operator<(VnFixedPoint a, VnFixedPoint b) { return a.mValue < b.mValue; }
    friend bool operator>(VnFixedPoint a, VnFixedPoint b) { return b < a; }
    friend bool operator<=(VnFixedPoint a, VnFixedPoint b) { return !(b < a); }
    friend bool operator>=(VnFixedPoint a, VnFixedPoint b) { return !(a < b); }

private:
    float mValue = 0.0f;
};

// The scalar the whole framework uses.
using VnFixed = VnFixedPoint<int32_t>;

inline VnFixed Sqrt(VnFixed v) {
    return VnFixed::FromFloat(std::sqrt(v.ToFloat()));
}

// Size of the type as the package loader counts it (type id 14).
inline int GetSizeOfType(VnFixed*) {
    return 4;
}

static_assert(sizeof(VnFixed) == 4);
