/*
 * Small value vectors for the framework's math. FVec2T and FVec3T do component-wise arithmetic,
 * dot products and, for three components, the cross product over any scalar type; they are used
 * with VnFixed as FVec2 and FVec3. Vector2 is a plain pair of integers whose sums are narrowed
 * back to T. The GetSizeOfType overloads give the package loader each type's stored size, and the
 * closing static_assert ties those sizes to the real layout.
 */
#pragma once

#include "framework/FixedPoint.h"

#include <cstdint>

// Two-component vector of scalars.
template <class T> struct FVec2T {
    T x, y;

    FVec2T() = default;
    FVec2T(T x_, T y_) : x(x_), y(y_) {}

    // The comma expression updates both components and then yields *this, so compound assignments
    // can be chained.
    FVec2T& operator+=(FVec2T const& o) { return x += o.x, y += o.y, *this; }
    FVec2T& operator-=(FVec2T const& o) { return x -= o.x, y -= o.y, *this; }
    // The left operand is taken by value, so += changes only that copy and the caller's vector
    // stays untouched.
    friend FVec2T operator+(FVec2T a, FVec2T const& b) { return a += b; }
    friend FVec2T operator-(FVec2T a, FVec2T const& b) { return a -= b; }
    // Only vector * scalar is defined; scalar * vector does not compile.
    friend FVec2T operator*(FVec2T a, T s) { return FVec2T(a.x * s, a.y * s); }
    FVec2T operator-() const { return FVec2T(-x, -y); }
    friend bool operator==(FVec2T const& a, FVec2T const& b) { return a.x == b.x && a.y == b.y; }

    T Dot(FVec2T const& o) const { return x * o.x + y * o.y; }
};

// Three-component vector of scalars.
template <class T> struct FVec3T {
    T x, y, z;

    FVec3T() = default;
    FVec3T(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    FVec3T& operator+=(FVec3T const& o) { return x += o.x, y += o.y, z += o.z, *this; }
    FVec3T& operator-=(FVec3T const& o) { return x -= o.x, y -= o.y, z -= o.z, *this; }
    friend FVec3T operator+(FVec3T a, FVec3T const& b) { return a += b; }
    friend FVec3T operator-(FVec3T a, FVec3T const& b) { return a -= b; }
    friend FVec3T operator*(FVec3T const& a, T s) { return FVec3T(a.x * s, a.y * s, a.z * s); }
    FVec3T operator-() const { return FVec3T(-x, -y, -z); }
    friend bool operator==(FVec3T const& a, FVec3T const& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }

    T Dot(FVec3T const& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed cross product. For example, (1,0,0) x (0,1,0) = (0*0-0*1, 0*1-1*0, 1*1-0*0) =
    // (0,0,1).
    FVec3T Cross(FVec3T const& o) const {
        return FVec3T(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    // No square root is taken, so lengths can be compared without leaving the scalar type.
    T LengthSquared() const { return Dot(*this); }
};

// Small integer vector (positions and offsets of components).
template <class T> struct Vector2 {
    // Default member initializers zero both components even under the defaulted constructor,
    // unlike FVec2T and FVec3T, whose members get only T's own default initialization.
    T x{}, y{};

    Vector2() = default;
    Vector2(T x_, T y_) : x(x_), y(y_) {}

    friend Vector2 operator+(Vector2 a, Vector2 b) {
        // For short T the sum is computed in int; the cast narrows it back so the two-argument
        // constructor receives T.
        return Vector2(static_cast<T>(a.x + b.x), static_cast<T>(a.y + b.y));
    }
    friend Vector2 operator-(Vector2 a, Vector2 b) {
        return Vector2(static_cast<T>(a.x - b.x), static_cast<T>(a.y - b.y));
    }
    friend bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
};

using FVec2 = FVec2T<VnFixed>;
using FVec3 = FVec3T<VnFixed>;

// Sizes as the package loader counts them (type ids 42, 31 and 39).
inline int GetSizeOfType(FVec2*) {
    return 8;
}
inline int GetSizeOfType(FVec3*) {
    return 12;
}
inline int GetSizeOfType(Vector2<short>*) {
    return 4;
}

// If VnFixed or the member layout changes, the build fails here instead of the loader silently
// reading packages with the wrong sizes.
static_assert(sizeof(FVec2) == 8 && sizeof(FVec3) == 12 && sizeof(Vector2<short>) == 4);
