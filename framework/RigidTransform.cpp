/*
 * Keeps a rigid motion as a translation and a rotation quaternion in VnFixed numbers, with a
 * precision used only to form the constants one and zero. Apply rotates a point and then adds the
 * translation. Inverse undoes this by conjugating the rotation and rotating the negated
 * translation with it. Matrix spells the quaternion out as a 4x4 rotation block and puts the
 * translation into elements 12 to 14.
 */
#include "framework/RigidTransform.h"

RigidTransform::RigidTransform(FVec3 const& translation, FQuaternion const& rotation, int precision)
    : mTranslation(translation), mRotation(rotation), mPrecision(static_cast<int8_t>(precision)) {}

RigidTransform::RigidTransform(int precision) : mPrecision(static_cast<int8_t>(precision)) {}

// The precision is not copied, so the constants that I, Inverse or Matrix later build on this
// object come from its own precision.
void RigidTransform::Assign(RigidTransform const& other) {
    mTranslation = other.mTranslation;
    mRotation = other.mRotation;
}

void RigidTransform::I(int precision) {
    mPrecision = static_cast<int8_t>(precision);
    VnFixed zero = VnFixed::Zero(mPrecision);
    mTranslation = FVec3(zero, zero, zero);
    mRotation = FQuaternion(VnFixed::One(mPrecision), zero, zero, zero);
}

void RigidTransform::Inverse(RigidTransform& inverse, FQuaternion& conjugate) const {
    conjugate = mRotation.Conjugate();
    // R(q*) applied to -t: first p = (0, -t) q, then q* p.
    FQuaternion p = FQuaternion(VnFixed::Zero(mPrecision), -mTranslation) * mRotation;
    FQuaternion moved = conjugate * p;
    // Example: with rotation (1, 0, 0, 0) and translation (2, 0, 0), the inverse translation is
    // (-2, 0, 0) and the rotation stays the identity.
    inverse.mTranslation = moved.Vector();
    inverse.mRotation = conjugate;
    inverse.mPrecision = mPrecision;
}

void RigidTransform::Matrix(FMat44& combined, FMat44& translation, FMat44& rotation) const {
    VnFixed const one = VnFixed::One(mPrecision);
    VnFixed const zero = VnFixed::Zero(mPrecision);
    VnFixed const two = one + one;
    VnFixed const w = mRotation.w, x = mRotation.x, y = mRotation.y, z = mRotation.z;

    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal, so the translation matrix starts out as the
        // identity.
        translation.m[i] = (i % 5 == 0) ? one : zero;
        rotation.m[i] = zero;
    }
    translation.m[12] = mTranslation.x;
    translation.m[13] = mTranslation.y;
    translation.m[14] = mTranslation.z;

    // These are the unit-quaternion rotation terms; for (1, 0, 0, 0) every cross term is zero and
    // every diagonal term is one, giving the identity block.
    rotation.m[0] = one - two * y * y - two * z * z;
    rotation.m[1] = two * x * y + two * w * z;
    rotation.m[2] = two * x * z - two * w * y;
    rotation.m[4] = two * x * y - two * w * z;
    rotation.m[5] = one - two * x * x - two * z * z;
    rotation.m[6] = two * y * z + two * w * x;
    rotation.m[8] = two * x * z + two * w * y;
    rotation.m[9] = two * y * z - two * w * x;
    rotation.m[10] = one - two * x * x - two * y * y;
    rotation.m[15] = one;

    // Translation times rotation: the rotation block with the translation column.
    combined = rotation;
    combined.m[12] = mTranslation.x;
    combined.m[13] = mTranslation.y;
    combined.m[14] = mTranslation.z;
}

FMat44 RigidTransform::Matrix() const {
    FMat44 combined, translation, rotation;
    // Builds all three matrices and keeps only the combined one.
    Matrix(combined, translation, rotation);
    return combined;
}

FVec3 RigidTransform::Apply(FVec3 const& p) const {
    return mRotation.Rotate(p) + mTranslation;
}
