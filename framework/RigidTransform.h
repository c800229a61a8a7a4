#pragma once

#include "framework/Matrix.h"
#include "framework/Quaternion.h"

#include <cstdint>

// A rotation followed by a translation: p -> R(q) p + t, with q a unit quaternion.
// The precision (fractional bits of the fixed-point form) is only carried along and used to
// build the constants one and zero.
class RigidTransform {
public:
    RigidTransform() = default;
    RigidTransform(FVec3 const& translation, FQuaternion const& rotation, int precision);
    explicit RigidTransform(int precision);

    // Copies translation and rotation; the receiver keeps its own precision.
    void Assign(RigidTransform const& other);
    // The identity transform with the given precision.
    void I(int precision);

    // Writes the reverse transform (with this precision) and the conjugate rotation.
    void Inverse(RigidTransform& inverse, FQuaternion& conjugate) const;

    // The combined (translation times rotation), translation and rotation matrices.
    void Matrix(FMat44& combined, FMat44& translation, FMat44& rotation) const;
    FMat44 Matrix() const;

    // The transformed point R(q) p + t.
    FVec3 Apply(FVec3 const& p) const;

    FVec3 const& GetTranslation() const { return mTranslation; }
    FQuaternion const& GetRotation() const { return mRotation; }
    int GetPrecision() const { return mPrecision; }

private:
    FVec3 mTranslation;
    FQuaternion mRotation;
    int8_t mPrecision = 0;
};
