#pragma once

#include "framework/Vector.h"

// 4x4 matrix in the order OpenGL loads it: column after column, element 4*col + row.
// Points are column vectors multiplied from the right.
template <class T> struct FMat44T {
    T m[16];

    static FMat44T Identity() {
        FMat44T r;
        for (int i = 0; i < 16; ++i) {
            r.m[i] = T(i % 5 == 0 ? 1 : 0);
        }
        return r;
    }

    T& operator()(int row, int col) { return m[4 * col + row]; }
    T const& operator()(int row, int col) const { return m[4 * col + row]; }

    friend FMat44T operator*(FMat44T const& a, FMat44T const& b) {
        FMat44T r;
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) {
                T sum = T(0);
                for (int k = 0; k < 4; ++k) {
                    sum += a(row, k) * b(k, col);
                }
                r(row, col) = sum;
            }
        }
        return r;
    }
    friend bool operator==(FMat44T const& a, FMat44T const& b) {
        for (int i = 0; i < 16; ++i) {
            if (!(a.m[i] == b.m[i])) {
                return false;
            }
        }
        return true;
    }

    // The point (x, y, z, 1) transformed; the result's w is dropped (affine matrices).
    FVec3T<T> TransformPoint(FVec3T<T> const& p) const {
        return FVec3T<T>(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                         m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                         m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    }
};

using FMat44 = FMat44T<VnFixed>;
