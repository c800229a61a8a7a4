/*
 * Checks the integer math helpers and the fixed-point geometry types. These cover the sine table
 * and the Sin1024/Cos1024 lookups, a non-negative Modulo, the seeded generator behind Rand and
 * Random, VnFixed conversions and arithmetic, quaternion and matrix layout and products,
 * RigidTransform matrices and inverses, and small rectangle, vector and sphere types. VnMath keeps
 * one process-wide seed, so each random test seeds it before drawing. The helpers F, ExpectNear
 * and AxisAngle build VnFixed inputs and compare results within a tolerance.
 */
#include "framework/FixedPoint.h"
#include "framework/Matrix.h"
#include "framework/Quaternion.h"
#include "framework/Rect.h"
#include "framework/RigidTransform.h"
#include "framework/Sphere.h"
#include "framework/Vector.h"
#include "framework/VnMath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

VnFixed F(float v) {
    return VnFixed::FromFloat(v);
}

// ---- VnMath -------------------------------------------------------------------------

TEST(VnMath, SineTableIsRoundedSineOfWholeDegrees) {
    // The table covers 0 to 90 degrees, and each entry is 1024 times the sine, rounded; for
    // example, 1024 * sin 30 = 512.
    for (int i = 0; i <= 90; ++i) {
        EXPECT_EQ(VnMath::SIN_TABLE[i], std::lround(1024.0 * std::sin(i * M_PI / 180.0))) << i;
    }
}

TEST(VnMath, Sin1024AndCos1024WorkedValues) {
    // Outside the first quadrant, angles fold onto the table: 181 gives -(1024 sin 1) = -17.9,
    // rounded to -18, and 450 folds to 90.
    struct Case {
        int degrees;
        int sin;
    } const sines[] = {{0, 0},       {30, 512},  {45, 724},    {90, 1024},   {180, 0},
                       {270, -1024}, {360, 0},   {-90, -1024}, {450, 1024},  {-360, 0},
                       {720, 0},     {91, 1024}, {181, -18},   {271, -1024}, {-1, -18}};
    for (Case c : sines) {
        EXPECT_EQ(VnMath::Sin1024(c.degrees), c.sin) << c.degrees;
    }
    Case const cosines[] = {{0, 1024},   {60, 512}, {90, 0},     {180, -1024}, {300, 512},
                            {360, 1024}, {-90, 0},  {720, 1024}, {91, -18},    {269, -18}};
    for (Case c : cosines) {
        EXPECT_EQ(VnMath::Cos1024(c.degrees), c.sin) << c.degrees;
    }
}

TEST(VnMath, Sin1024AndCos1024FollowTheSineForAnyAngle) {
    auto expected = [](int64_t degrees, bool cosine) {
        // degrees % 360 keeps the sign of the angle, which does not change the sine or cosine, so
        // the reference needs no folding of its own.
        double r = static_cast<double>(degrees % 360) * M_PI / 180.0;
        return std::lround(1024.0 * (cosine ? std::cos(r) : std::sin(r)));
    };
    for (int d = -1080; d <= 1080; ++d) {
        ASSERT_EQ(VnMath::Sin1024(d), expected(d, false)) << d;
        ASSERT_EQ(VnMath::Cos1024(d), expected(d, true)) << d;
    }
    // Far angles fold to the same values as near ones, without a long loop.
    for (int d : {INT_MAX, INT_MIN, INT_MAX - 7, INT_MIN + 11}) {
        EXPECT_EQ(VnMath::Sin1024(d), expected(d, false)) << d;
        EXPECT_EQ(VnMath::Cos1024(d), expected(d, true)) << d;
    }
}

TEST(VnMath, Modulo) {
    // The result lies in [0, b): -8 mod 7 is 6, and INT_MIN mod 7 is 5 because -2147483648 =
    // -306783379 * 7 + 5. A zero divisor gives 0.
    struct Case {
        int a, b, result;
    } const cases[] = {{-1, 360, 359},  {-360, 360, 0},
                       {725, 360, 5},   {0, 7, 0},
                       {-7, 7, 0},      {-8, 7, 6},
                       {6, 7, 6},       {INT_MIN, 7, 5},
                       {INT_MAX, 7, 1}, {INT_MIN, INT_MAX, INT_MAX - 1},
                       {5, 0, 0}};
    for (Case c : cases) {
        EXPECT_EQ(VnMath::Modulo(c.a, c.b), c.result) << c.a << " mod " << c.b;
    }
}

TEST(VnMath, RandSequencesFromTheWorkedSeed) {
    // Both forms advance the seed alike, so six draws from seed 0 leave 773150046 whichever form
    // is used. The short form returns values in 0..32767.
    struct Case {
        bool short15;
        int values[6];
    } const cases[] = {
        {false, {0, 126, 25208, 2147445997, 7958, 2147405559}},
        {true, {38, 7719, 21238, 2437, 8855, 11797}},
    };
    for (Case const& c : cases) {
        VnMath::Seed(0);
        for (int expected : c.values) {
            EXPECT_EQ(VnMath::Rand(c.short15), expected) << "short15 " << c.short15;
        }
        EXPECT_EQ(VnMath::GetSeed(), 773150046);
    }
}

TEST(VnMath, RandRanges) {
    // A negative product gives the top of the 31-bit range; a large seed the bottom.
    VnMath::Seed(-12);
    int r = VnMath::Rand(false);
    EXPECT_GE(r, 2147376641);
    VnMath::Seed(INT32_MAX);
    EXPECT_LE(VnMath::Rand(false), 107006);
    VnMath::Seed(12345);
    // Rand(true) must stay within 15 bits for every one of the 100 draws.
    for (int i = 0; i < 100; ++i) {
        int v = VnMath::Rand(true);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

TEST(VnMath, RandomWithEqualBoundsLeavesTheSeed) {
    // Equal bounds return the bound without drawing, which the unchanged seed shows.
    for (int bound : {5, 0, -3}) {
        VnMath::Seed(4242);
        EXPECT_EQ(VnMath::Random(bound, bound), bound);
        EXPECT_EQ(VnMath::GetSeed(), 4242);
    }
    // Reversed bounds are a caller error: the low bound, no step, no division by zero.
    VnMath::Seed(4242);
    EXPECT_EQ(VnMath::Random(9, 2), 9);
    EXPECT_EQ(VnMath::GetSeed(), 4242);
}

TEST(VnMath, RandomStepsLikeRandFalse) {
    struct Case {
        int low, high;
    } const cases[] = {{0, 9}, {-5, 5}, {100, 101}, {INT_MIN, INT_MAX - 1}, {0, INT_MAX - 1}};
    for (Case c : cases) {
        // Random must consume exactly one Rand(false) step: the seed after it matches, and the
        // value is low + r % span.
        for (int32_t seed : {0, 1, -12, 99999}) {
            VnMath::Seed(seed);
            int64_t r = VnMath::Rand(false);
            int32_t seedAfter = VnMath::GetSeed();
            VnMath::Seed(seed);
            int v = VnMath::Random(c.low, c.high);
            EXPECT_EQ(VnMath::GetSeed(), seedAfter);
            // The span is taken in 64 bits because it can exceed int: INT_MIN..INT_MAX-1 spans
            // 4294967295 values.
            int64_t span = static_cast<int64_t>(c.high) - c.low + 1;
            EXPECT_EQ(v, c.low + r % span) << c.low << ".." << c.high << " seed " << seed;
            EXPECT_GE(v, c.low);
            EXPECT_LE(v, c.high);
        }
    }
}

// ---- Scalar -------------------------------------------------------------------------

TEST(FixedPoint, WholeNumbersGoThroughTheSixteenSixteenForm) {
    // Whole numbers wrap into signed 16 bits: 32768 becomes -32768, 65536 becomes 0, 65537 becomes
    // 1 and -32769 becomes 32767.
    struct Case {
        int32_t n;
        float value;
    } const cases[] = {{0, 0.0f},         {1, 1.0f},           {-1, -1.0f},
                       {32767, 32767.0f}, {-32768, -32768.0f}, {32768, -32768.0f},
                       {65536, 0.0f},     {65537, 1.0f},       {-32769, 32767.0f}};
    for (Case c : cases) {
        EXPECT_EQ(VnFixed(c.n).ToFloat(), c.value) << c.n;
    }
}

TEST(FixedPoint, ValueAndPrecisionPairs) {
    // The pair (v, p) means v / 2^p, so 98304 / 65536 = 1.5 and -3 / 4 = -0.75.
    EXPECT_EQ(VnFixed(1, 1).ToFloat(), 0.5f);
    EXPECT_EQ(VnFixed(98304, 16).ToFloat(), 1.5f);
    EXPECT_EQ(VnFixed(-3, 2).ToFloat(), -0.75f);
    EXPECT_EQ(VnFixed(268435456, 28).ToFloat(), 1.0f);
    for (int p = 0; p <= 31; ++p) {
        EXPECT_EQ(VnFixed::One(p).ToFloat(), 1.0f) << p;
        EXPECT_EQ(VnFixed::Zero(p).ToFloat(), 0.0f) << p;
    }
    // INT32_MIN at precision 31 is -2^31 / 2^31 = -1.
    EXPECT_EQ(VnFixed(INT32_MIN, 31).ToFloat(), -1.0f);
}

TEST(FixedPoint, ArithmeticAndSizes) {
    // 1.5 * 2 + 0.25 - 1 = 2.25, which is exact in binary, so plain equality holds.
    EXPECT_EQ((F(1.5f) * F(2.0f) + F(0.25f) - F(1.0f)).ToFloat(), 2.25f);
    EXPECT_EQ((F(1.0f) / F(4.0f)).ToFloat(), 0.25f);
    EXPECT_TRUE(F(1.0f) < F(2.0f));
    EXPECT_EQ((-F(3.0f)).ToFloat(), -3.0f);

    // The null pointer serves only to select the type whose size is asked for.
    EXPECT_EQ(GetSizeOfType(static_cast<VnFixed*>(nullptr)), 4);
    EXPECT_EQ(GetSizeOfType(static_cast<FQuaternion*>(nullptr)), 16);
    EXPECT_EQ(GetSizeOfType(static_cast<FVec3*>(nullptr)), 12);
    EXPECT_EQ(GetSizeOfType(static_cast<Sphere*>(nullptr)), 20);
    EXPECT_EQ(GetSizeOfType(static_cast<Vector2<short>*>(nullptr)), 4);
    EXPECT_EQ(GetSizeOfType(static_cast<VnRect*>(nullptr)), 8);
    EXPECT_EQ(GetSizeOfType(static_cast<FVec2*>(nullptr)), 8);
}

// ---- Quaternions and matrices -------------------------------------------------------

TEST(Quaternion, ScalarPartComesFirst) {
    FQuaternion q(F(1.0f), F(2.0f), F(3.0f), F(4.0f));
    float raw[4];
    // The four components are copied out as raw floats, so the scalar must occupy the first four
    // bytes.
    std::memcpy(raw, &q, sizeof raw);
    EXPECT_EQ(raw[0], 1.0f);
    EXPECT_EQ(raw[1], 2.0f);
    EXPECT_EQ(raw[2], 3.0f);
    EXPECT_EQ(raw[3], 4.0f);
}

TEST(Quaternion, HamiltonProductOfTheUnits) {
    // Products follow i j = k, j k = i and k i = j, with the reversed order negated and each unit
    // squared to -1.
    FQuaternion const one(1, 0, 0, 0), i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    FQuaternion const minusOne(-1, 0, 0, 0);
    struct Case {
        FQuaternion a, b, product;
    } const cases[] = {
        {i, j, k},        {j, k, i},        {k, i, j},        {j, i, FQuaternion(0, 0, 0, -1)},
        {i, i, minusOne}, {j, j, minusOne}, {k, k, minusOne}, {one, k, k},
        {k, one, k},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.a * c.b, c.product);
    }
    // A general product: (1, 2, 3, 4) (5, 6, 7, 8) = (-60, 12, 30, 24).
    EXPECT_EQ(FQuaternion(1, 2, 3, 4) * FQuaternion(5, 6, 7, 8), FQuaternion(-60, 12, 30, 24));
}

TEST(Matrix, ElementsAreStoredColumnAfterColumn) {
    // m(row, column) sits at m[column * 4 + row], so (0, 3) is index 12 and (2, 1) is index 6.
    FMat44 m = FMat44::Identity();
    m(0, 3) = F(7.0f); // row 0, column 3: the x translation
    m(2, 1) = F(5.0f); // row 2, column 1
    EXPECT_EQ(m.m[12].ToFloat(), 7.0f);
    EXPECT_EQ(m.m[6].ToFloat(), 5.0f);
    // (1, 2, 3) becomes x = 1 + 7 = 8, y = 2 and z = 5 * 2 + 3 = 13.
    FVec3 p = m.TransformPoint(FVec3(F(1.0f), F(2.0f), F(3.0f)));
    EXPECT_EQ(p, FVec3(F(8.0f), F(2.0f), F(13.0f)));
}

void ExpectNear(FVec3 const& a, FVec3 const& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x.ToFloat(), b.x.ToFloat(), tolerance);
    EXPECT_NEAR(a.y.ToFloat(), b.y.ToFloat(), tolerance);
    EXPECT_NEAR(a.z.ToFloat(), b.z.ToFloat(), tolerance);
}

FQuaternion AxisAngle(float x, float y, float z, float radians) {
    // The axis is normalised; then the half angle gives its cosine for the scalar part and its
    // sine times the unit axis for the vector part.
    float len = std::sqrt(x * x + y * y + z * z);
    float s = std::sin(radians / 2) / len;
    return FQuaternion(F(std::cos(radians / 2)), F(x * s), F(y * s), F(z * s));
}

// ---- RigidTransform -----------------------------------------------------------------

TEST(RigidTransform, IdentityGivesTheIdentityMatrix) {
    RigidTransform t(16);
    t.I(16);
    EXPECT_EQ(t.Matrix(), FMat44::Identity());
    EXPECT_EQ(t.GetPrecision(), 16);
    RigidTransform inverse(0);
    FQuaternion conjugate;
    // Inverse writes both the inverse transform and the conjugate rotation, and the inverse takes
    // the source's precision of 16 rather than the 0 it was built with.
    t.Inverse(inverse, conjugate);
    EXPECT_EQ(inverse.Matrix(), FMat44::Identity());
    EXPECT_EQ(conjugate, FQuaternion(1, 0, 0, 0));
    EXPECT_EQ(inverse.GetPrecision(), 16);
}

TEST(RigidTransform, QuarterTurnAboutZ) {
    // h = sqrt(0.5) is both cos 45 and sin 45, giving a rotation of 90 degrees about z with the
    // scalar first.
    float h = std::sqrt(0.5f);
    RigidTransform t(FVec3(F(10.0f), F(20.0f), F(30.0f)), FQuaternion(F(h), F(0), F(0), F(h)), 16);
    FMat44 combined, translation, rotation;
    t.Matrix(combined, translation, rotation);

    // The x axis turns into the y axis: column 0 is (0, 1, 0), column 1 is (-1, 0, 0).
    float const expectedRotation[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float const expectedTranslation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    // Rotation entries come from trigonometry and are compared within 1e-6, while translation
    // entries are exact.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(rotation.m[i].ToFloat(), expectedRotation[i], 1e-6f) << i;
        EXPECT_EQ(translation.m[i].ToFloat(), expectedTranslation[i]) << i;
    }
    // Rotate first, then translate.
    FMat44 product = translation * rotation;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(combined.m[i].ToFloat(), product.m[i].ToFloat(), 1e-6f) << i;
    }
    EXPECT_EQ(t.Matrix(), combined);
    // (1, 0, 0) turns into (0, 1, 0) and then moves by (10, 20, 30), giving (10, 21, 30).
    ExpectNear(combined.TransformPoint(FVec3(F(1), F(0), F(0))), FVec3(F(10), F(21), F(30)));
    ExpectNear(t.Apply(FVec3(F(1), F(0), F(0))), FVec3(F(10), F(21), F(30)));
}

TEST(RigidTransform, InverseUndoesTheTransform) {
    struct Case {
        FVec3 translation;
        FQuaternion rotation;
    } const cases[] = {
        {FVec3(F(1), F(2), F(3)), FQuaternion(1, 0, 0, 0)},
        {FVec3(F(-4), F(0.5f), F(8)), AxisAngle(0, 0, 1, 1.0f)},
        {FVec3(F(0), F(0), F(0)), AxisAngle(1, 1, 0, 2.5f)},
        {FVec3(F(100), F(-50), F(25)), AxisAngle(-1, 2, 3, -0.7f)},
    };
    FVec3 const points[] = {FVec3(F(0), F(0), F(0)), FVec3(F(1), F(-2), F(3)),
                            FVec3(F(-7), F(11), F(0.5f))};
    for (Case const& c : cases) {
        RigidTransform t(c.translation, c.rotation, 16);
        RigidTransform inverse(0);
        FQuaternion conjugate;
        t.Inverse(inverse, conjugate);
        EXPECT_EQ(conjugate, c.rotation.Conjugate());
        // inverse.GetRotation equals the conjugate, which for a unit quaternion is the reverse
        // rotation.
        EXPECT_EQ(inverse.GetRotation(), conjugate);
        for (FVec3 const& p : points) {
            // The round trip allows 1e-4 because both transforms and the matrix product accumulate
            // rounding.
            ExpectNear(inverse.Apply(t.Apply(p)), p, 1e-4f);
            // The matrices agree: inverse matrix times matrix maps the point back too.
            ExpectNear((inverse.Matrix() * t.Matrix()).TransformPoint(p), p, 1e-4f);
        }
    }
}

TEST(RigidTransform, AssignKeepsTheReceiversPrecision) {
    RigidTransform source(FVec3(F(1), F(2), F(3)), AxisAngle(0, 1, 0, 0.3f), 28);
    RigidTransform target(16);
    // Assign copies the translation and rotation but leaves the target's precision at 16 rather
    // than the source's 28.
    target.Assign(source);
    EXPECT_EQ(target.GetPrecision(), 16);
    EXPECT_EQ(target.GetTranslation(), source.GetTranslation());
    EXPECT_EQ(target.GetRotation(), source.GetRotation());
    // The precision keeps its low 8 bits.
    EXPECT_EQ(RigidTransform(0x110).GetPrecision(), 16);
}

// ---- Small value types --------------------------------------------------------------

TEST(ValueTypes, RectEdgesAndSphere) {
    VnRect r(10, 20, 30, 40);
    // The rect is (x, y, width, height), so right is 10 + 30 = 40 and bottom is 20 + 40 = 60.
    // Contains includes the left and top edges but not the right and bottom ones.
    EXPECT_EQ(r.Right(), 40);
    EXPECT_EQ(r.Bottom(), 60);
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_FALSE(r.Contains(40, 20));
    EXPECT_FALSE(r.Contains(10, 60));

    Vector2<short> a(3, -4), b(1, 2);
    EXPECT_EQ(a + b, Vector2<short>(4, -2));
    EXPECT_EQ(a - b, Vector2<short>(2, -6));

    Sphere s(FVec3(F(1), F(1), F(1)), F(2));
    // A radius of 2 stores radiusSquared 4; a point at distance exactly 2 counts as inside, while
    // one at sqrt 5 does not.
    EXPECT_EQ(s.radiusSquared.ToFloat(), 4.0f);
    EXPECT_TRUE(s.Contains(FVec3(F(3), F(1), F(1))));
    EXPECT_FALSE(s.Contains(FVec3(F(3), F(2), F(1))));
    // Centres 4 apart with radii summing to 4 just touch and count as intersecting; at 4.5 apart
    // they do not.
    EXPECT_TRUE(s.Intersects(Sphere(FVec3(F(5), F(1), F(1)), F(2))));
    EXPECT_FALSE(s.Intersects(Sphere(FVec3(F(5.5f), F(1), F(1)), F(2))));
}

} // namespace
