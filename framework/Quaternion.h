#pragma once

#include "framework/Vector.h"

// Quaternion with the scalar part first: (w, x, y, z). A quaternion standing for a rotation
// is taken to be of unit length; nothing here normalises it.
template <class T> struct FQuaternionT {
    T w, x, y, z;

    FQuaternionT() = default;
    FQuaternionT(T w_, T x_, T y_, T z_) : w(w_), x(x_), y(y_), z(z_) {}
    FQuaternionT(T w_, FVec3T<T> const& v) : w(w_), x(v.x), y(v.y), z(v.z) {}

    FVec3T<T> Vector() const { return FVec3T<T>(x, y, z); }
    FQuaternionT Conjugate() const { return FQuaternionT(w, -x, -y, -z); }

    // Hamilton product: (a, u)(b, v) = (ab - u.v, av + bu + u x v).
    friend FQuaternionT operator*(FQuaternionT const& p, FQuaternionT const& q) {
        FVec3T<T> u = p.Vector();
        FVec3T<T> v = q.Vector();
        return FQuaternionT(p.w * q.w - u.Dot(v), v * p.w + u * q.w + u.Cross(v));
    }
    friend bool operator==(FQuaternionT const& a, FQuaternionT const& b) {
        return a.w == b.w && a.x == b.x && a.y == b.y && a.z == b.z;
    }

    // The rotated vector: the vector part of q (0, v) q*.
    FVec3T<T> Rotate(FVec3T<T> const& v) const {
        return ((*this) * FQuaternionT(T(0), v) * Conjugate()).Vector();
    }
};

using FQuaternion = FQuaternionT<VnFixed>;

// Size as the package loader counts it (type id 30).
inline int GetSizeOfType(FQuaternion*) {
    return 16;
}

static_assert(sizeof(FQuaternion) == 16);
