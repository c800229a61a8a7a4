/*
 * Tests key-frame animation. KeyFrameSequence keeps its keys in a block of 16-bit words: header
 * words, one time word per key, then values of 1, 2 or 4 bytes. GetObjectValue finds the value at
 * a given time by linear, step or spherical interpolation and can loop. KeyFrameController reads a
 * sequence and passes the value into a TimeControlled target's channel through ControlValue; it
 * sends only when the value changes and, in relative mode, adds the target's starting value. The
 * package tests build the same objects through PackageWriter and drive them with TimerSequence.
 */
#include "framework/Controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "framework/MemoryStream.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/TimeSystem.h"
#include "graphics/Messages.h"
#include "graphics/Viewport.h"
#include "tests/support/PackageWriter.h"

namespace {

// A target with one two-word channel (7) that counts the applying calls.
class Target : public TimeControlled {
public:
    // The two words of channel 7, written when a value is applied.
    int32_t value[2] = {0, 0};
    int applied = 0;
    int reads = 0;

    // With set true the target takes the controller's value; with set false it hands its own value
    // back through SetValue. The two counters record which of these happened.
    void ControlValue(int channel, bool set, Controller* controller) override {
        if (channel != 7) {
            return;
        }
        if (set) {
            value[0] = controller->GetCoord2ValueX();
            value[1] = controller->GetCoord2ValueY();
            ++applied;
        } else {
            controller->SetValue(static_cast<short>(value[0]), static_cast<short>(value[1]));
            ++reads;
        }
    }
};

// Only the first component is returned; out holds four words, the largest component count these
// cases use.
int32_t ValueAt(KeyFrameSequence& seq, int32_t t) {
    int32_t out[4] = {0, 0, 0, 0};
    seq.GetObjectValue(t, out);
    return out[0];
}

// Quaternion components use a scale of 2^28, so 1.0 is stored as 1 << 28, as ValueEncodings
// checks.
constexpr double kQ = 268435456.0; // 2^28

} // namespace

TEST(KeyFrameSequence, LinearTwoByteValuesRoundToNearest) {
    // Two keys, 2-byte values, one component. At t = 5 the value is 100 x 5 / 1000 = 0.5, which
    // rounds to 1, and t = 4 gives 0.4, which rounds to 0. Times before the first key or after the
    // last take that key's value, and 995 gives 99.5, which rounds to 100.
    KeyFrameSequence seq(2, 2, 0, 1);
    int32_t v0 = 0;
    int32_t v1 = 100;
    seq.SetKeyFrame(0, 0, &v0);
    seq.SetKeyFrame(1, 1000, &v1);
    const struct {
        int32_t t;
        int32_t expected;
    } cases[] = {{250, 25}, {5, 1}, {4, 0}, {-10, 0}, {0, 0}, {1000, 100}, {5000, 100}, {995, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(ValueAt(seq, c.t), c.expected) << "t = " << c.t;
    }
}

TEST(KeyFrameSequence, NegativeValuesRoundHalvesUpward) {
    KeyFrameSequence seq(2, 2, 0, 1);
    int32_t v0 = 0;
    int32_t v1 = -100;
    seq.SetKeyFrame(0, 0, &v0);
    seq.SetKeyFrame(1, 1000, &v1);
    EXPECT_EQ(ValueAt(seq, 5), 0);  // -0.5 rounds up to 0
    EXPECT_EQ(ValueAt(seq, 6), -1); // -0.6
    EXPECT_EQ(ValueAt(seq, 250), -25);
}

TEST(KeyFrameSequence, LoopingTrackInterpolatesAcrossTheSeam) {
    KeyFrameSequence seq(2, 2, 0, 1);
    int32_t v0 = 0;
    int32_t v1 = 50;
    seq.SetKeyFrame(0, 100, &v0);
    seq.SetKeyFrame(1, 600, &v1);
    // With keys at 100 and 600 and a period of 1000, t = 1050 wraps to 50, which lies 450 ms into
    // the 500 ms stretch from the last key back to the first, so the value is 50 + (0 - 50) x 450
    // / 500 = 5.
    seq.SetLoopPeriod(1000);
    EXPECT_EQ(ValueAt(seq, 1050), 5); // reads as t = 50, between the last key and the first
    EXPECT_EQ(ValueAt(seq, 350), 25);
    EXPECT_EQ(ValueAt(seq, 850), 25);  // 50 + (0 - 50) x 250 / 500
    EXPECT_EQ(ValueAt(seq, -150), 25); // the loop also runs backwards
}

TEST(KeyFrameSequence, LongKeyTimesRaiseTheTimeShift) {
    KeyFrameSequence seq(2, 2, 0, 1);
    int32_t v0 = 0;
    seq.SetKeyFrame(0, 0, &v0);
    seq.SetLoopPeriod(30000);
    EXPECT_EQ(seq.GetTimeShift(), 0);
    int32_t v1 = 100;
    // 40000 does not fit a signed 16-bit word, while 30000 does, so the time shift rises to 1 and
    // every stored time is halved, the loop word included; GetKeyTime scales the time back up.
    seq.SetKeyFrame(1, 40000, &v1);
    EXPECT_EQ(seq.GetTimeShift(), 1);
    EXPECT_EQ(seq.GetBlock()[KeyFrameSequence::kHeaderWords + 1], 20000);
    EXPECT_EQ(seq.GetLoopWord(), 15000); // halved too
    EXPECT_EQ(seq.GetKeyTime(1), 40000);
    seq.SetLoopPeriod(0);
    EXPECT_EQ(ValueAt(seq, 20000), 50);
    EXPECT_EQ(ValueAt(seq, 40000), 100);
}

TEST(KeyFrameSequence, StepReturnsTheKeyInForce) {
    KeyFrameSequence seq(3, 2, 0, 2);
    int32_t a[2] = {1, -1};
    int32_t b[2] = {20, -20};
    int32_t c[2] = {300, -300};
    seq.SetKeyFrame(0, 0, a);
    seq.SetKeyFrame(1, 100, b);
    seq.SetKeyFrame(2, 200, c);
    // Step returns the last key at or before t; before the first key the value is still key 0's,
    // but GetKeyFrameIndex reports -1.
    seq.SetInterpolator(KeyFrameSequence::kStep);
    const struct {
        int32_t t, x, y, key;
    } cases[] = {{0, 1, -1, 0},     {99, 1, -1, 0},      {100, 20, -20, 1},
                 {199, 20, -20, 1}, {250, 300, -300, 2}, {-5, 1, -1, -1}};
    for (const auto& k : cases) {
        int32_t out[4] = {};
        seq.GetObjectValue(k.t, out);
        EXPECT_EQ(out[0], k.x) << k.t;
        EXPECT_EQ(out[1], k.y) << k.t;
        EXPECT_EQ(seq.GetKeyFrameIndex(k.t), k.key) << k.t;
    }
}

TEST(KeyFrameSequence, OneByteValuesPackTwoToAWordAndSignExtend) {
    // One-byte values pack high byte first and run on from one key to the next: key 0's -5 and 7
    // fill word 0, its -128 and key 1's 127 fill word 1, and key 1's -1 and 0 fill word 2.
    // GetValue sign-extends each byte when it reads it back.
    KeyFrameSequence seq(2, 1, 0, 3);
    int32_t a[3] = {-5, 7, -128};
    int32_t b[3] = {127, -1, 0};
    seq.SetKeyFrame(0, 0, a);
    seq.SetKeyFrame(1, 10, b);
    int16_t const* values = seq.GetBlock() + KeyFrameSequence::kHeaderWords + 2;
    EXPECT_EQ(static_cast<uint16_t>(values[0]), 0xfb07); // -5 high, 7 low
    EXPECT_EQ(static_cast<uint16_t>(values[1]), 0x807f); // -128, then key 1's 127
    EXPECT_EQ(static_cast<uint16_t>(values[2]), 0xff00);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seq.GetValue(0, i), a[i]);
        EXPECT_EQ(seq.GetValue(1, i), b[i]);
    }
    EXPECT_EQ(KeyFrameSequence::BlockWords(2, 3, 1), 9 + 2 + 3);
}

TEST(KeyFrameSequence, FourByteLinearGlideInFixedPoint) {
    // At 250 of 1000 each component moves a quarter of the way: 0 to 655360 gives 163840, and
    // -262144 to 262144 gives -131072. Times outside the keys take the nearest key's value.
    KeyFrameSequence seq(2, 4, 0, 3);
    int32_t a[3] = {0, 65536, -65536 * 4};
    int32_t b[3] = {65536 * 10, 65536, 65536 * 4};
    seq.SetKeyFrame(0, 0, a);
    seq.SetKeyFrame(1, 1000, b);
    int32_t out[4] = {};
    seq.GetObjectValue(250, out);
    EXPECT_EQ(out[0], 65536 * 10 / 4);
    EXPECT_EQ(out[1], 65536);
    EXPECT_EQ(out[2], -65536 * 2);
    seq.GetObjectValue(-1, out);
    EXPECT_EQ(out[0], 0);
    seq.GetObjectValue(2000, out);
    EXPECT_EQ(out[2], 65536 * 4);
}

TEST(KeyFrameSequence, SphericalInterpolationHalvesTheAngle) {
    // The keys go from the identity (w = 1) to a quarter turn about z (w = z = sqrt(1/2)).
    // Halfway, the half-angle is pi/8, so w = cos(pi/8) and z = sin(pi/8).
    KeyFrameSequence seq(2, 4, 0, 4);
    seq.SetInterpolator(KeyFrameSequence::kSpherical);
    const double h = std::sqrt(0.5);
    int32_t identity[4] = {static_cast<int32_t>(kQ), 0, 0, 0};
    int32_t quarter[4] = {static_cast<int32_t>(h * kQ), 0, 0, static_cast<int32_t>(h * kQ)};
    seq.SetKeyFrame(0, 0, identity);
    seq.SetKeyFrame(1, 1000, quarter);
    int32_t out[4] = {};
    seq.GetObjectValue(500, out);
    const double pi = std::acos(-1.0);
    EXPECT_NEAR(out[0] / kQ, std::cos(pi / 8), 1e-5);
    EXPECT_NEAR(out[1] / kQ, 0.0, 1e-6);
    EXPECT_NEAR(out[3] / kQ, std::sin(pi / 8), 1e-5);
    seq.GetObjectValue(1000, out);
    EXPECT_NEAR(out[3] / kQ, h, 1e-5);
}

TEST(Interpolator, SlerpOfAQuaternionWithItselfOrItsNegation) {
    // q and -q describe the same rotation, and slerp toward either one returns q for every t.
    // Linear interpolation of 2 and 6 at 0.25 gives 2 + 4 x 0.25 = 3.
    const FQuaternion q(VnFixed::FromFloat(0.5f), VnFixed::FromFloat(0.5f),
                        VnFixed::FromFloat(-0.5f), VnFixed::FromFloat(0.5f));
    const FQuaternion minus(-q.w, -q.x, -q.y, -q.z);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        for (const FQuaternion* other : {&q, &minus}) {
            const FQuaternion r = Interpolator::InterpolateSLERP(&q, other, VnFixed::FromFloat(t));
            EXPECT_NEAR(r.w.ToFloat(), 0.5f, 1e-6f);
            EXPECT_NEAR(r.x.ToFloat(), 0.5f, 1e-6f);
            EXPECT_NEAR(r.y.ToFloat(), -0.5f, 1e-6f);
            EXPECT_NEAR(r.z.ToFloat(), 0.5f, 1e-6f);
        }
    }
    EXPECT_FLOAT_EQ(Interpolator::InterpolateLinear(VnFixed::FromFloat(2.0f),
                                                    VnFixed::FromFloat(6.0f),
                                                    VnFixed::FromFloat(0.25f))
                        .ToFloat(),
                    3.0f);
}

TEST(Controller, AbsoluteModeSendsOnlyWhenTheValueChanges) {
    Target target;
    KeyFrameSequence seq(2, 2, 0, 2);
    int32_t a[2] = {0, 100};
    int32_t b[2] = {100, 0};
    seq.SetKeyFrame(0, 0, a);
    seq.SetKeyFrame(1, 1000, b);
    KeyFrameController controller(&seq);
    controller.SetControlParameters(&target, 7);
    // Halfway between (0, 100) and (100, 0) is (50, 50); calling again at the same time gives the
    // same value, so nothing is sent and applied stays at 1.
    controller.OnTime(500, 0);
    EXPECT_EQ(target.value[0], 50);
    EXPECT_EQ(target.value[1], 50);
    EXPECT_EQ(target.applied, 1);
    controller.OnTime(500, 0); // still
    EXPECT_EQ(target.applied, 1);
    controller.OnTime(2000, 0);
    EXPECT_EQ(target.value[0], 100);
    EXPECT_EQ(target.applied, 2);
}

TEST(Controller, RelativeModeAddsTheStartingValue) {
    Viewport component;
    component.SetRect(10, 20, 30, 40);
    KeyFrameSequence seq(1, 2, 0, 2);
    int32_t delta[2] = {5, -5};
    seq.SetKeyFrame(0, 0, delta);
    KeyFrameController controller(&seq);
    controller.SetControlParameters(&component, Channel::kPosition);
    controller.SetIsAbsolute(false);
    // The base is the viewport's position (10, 20) read before the first send, and the key adds
    // (5, -5) to give (15, 15); the width stays 30 because only the position channel is touched.
    controller.OnTime(0, 0);
    EXPECT_EQ(component.GetLeft(), 15);
    EXPECT_EQ(component.GetTop(), 15);
    EXPECT_EQ(controller.GetBaseValue()[0], 10);
    controller.OnTime(15, 15); // target still holds (15, 15): nothing sent
    EXPECT_EQ(component.GetLeft(), 15);
    EXPECT_EQ(component.GetTop(), 15);
    EXPECT_EQ(component.GetWidth(), 30);
}

TEST(Controller, NullTargetDoesNothingEvenWithoutSequence) {
    // A default controller has no target and no sequence, and both OnTime and DefaultOnTime return
    // without doing anything.
    KeyFrameController controller;
    controller.OnTime(100, 100);
    controller.DefaultOnTime(100, 100);
    EXPECT_EQ(controller.GetTarget(), nullptr);
}

TEST(Controller, ValueEncodings) {
    Controller c;
    // A vector's components are stored at a scale of 65536, so 1.5 becomes 98304 and -0.25 becomes
    // -16384; quaternion components use 2^28, so -0.5 becomes -(1 << 27).
    c.SetValue(FVec3T<VnFixed>(VnFixed::FromFloat(1.5f), VnFixed::FromFloat(-0.25f),
                               VnFixed::FromFloat(2.0f)));
    EXPECT_EQ(c.GetCurrentValue()[0], 98304);
    EXPECT_EQ(c.GetCurrentValue()[1], -16384);
    c.SetValue(FQuaternion(VnFixed::FromFloat(1.0f), VnFixed::FromFloat(0.0f),
                           VnFixed::FromFloat(0.0f), VnFixed::FromFloat(-0.5f)));
    EXPECT_EQ(c.GetCurrentValue()[0], 1 << 28);
    EXPECT_EQ(c.GetCurrentValue()[3], -(1 << 27));
    int32_t words[4] = {0x10005, 3, -2, 70000};
    std::memcpy(c.GetAnimatedValue(), words, sizeof(words));
    // GetCoord2ValueX takes the low 16 bits of word 0, so 0x10005 gives 5; the rectangle's height
    // truncates 70000 to 16 bits.
    EXPECT_EQ(c.GetCoord2ValueX(), 5);
    EXPECT_TRUE(c.GetBoolValue());
    const VnRect r = c.GetRectValue();
    EXPECT_EQ(r.width, -2);
    EXPECT_EQ(r.height, static_cast<int16_t>(70000));
    c.SetIsAbsolute(false); // relative: current + animated
    c.SetRequestedValue(words, 4);
    EXPECT_EQ(c.GetLongValue(), 0x2000a);
}

// ---------------------------------------------------------------------------------------------
// Package forms

namespace {

// Writes a viewport at the given left and top, 50 wide and 20 high.
void WriteViewport(PackageWriter& w, int16_t left, int16_t top) {
    w.Int16(left).Int16(top).Int16(50).Int16(20).Int8(1); // visible
    w.Int16(0).Int16(0).Int8(0).Int8(-1).Int16(0);        // no children
}

// A track is its word count followed by the words copied as they are. In kGlide, word 7 is the
// loop period, which RelativeFlagAndLoopingTrack sets.
void WriteTrack(PackageWriter& w, const std::vector<int16_t>& block) {
    w.Int16(static_cast<int16_t>(block.size()));
    w.InPlace(block.data(), block.size() * 2);
}

// Linear, 2 keys, 2 components of 2 bytes: (0 ms: 0, 0) and (400 ms: 40, 80).
const std::vector<int16_t> kGlide = {2, 0, 2, 2, 0, 0, 1, 0, -1, 0, 400, 0, 0, 40, 80};

} // namespace

TEST(ControllerPackage, TimerSequenceDrivesAComponentChannel) {
    RegisterComponentTypes();
    RegisterControllerTypes();
    PackageWriter w;
    // Entry 0 is a TimerSequence whose one child is a KeyFrameController; the controller holds a
    // viewport at (3, 4), channel kPosition, absolute flag 1 and the glide track. Entry 1 refers
    // to the viewport, the third object written.
    w.Entry().Inline(TimerSequence::kTypeId);
    w.Int32(0).Int8(0).Float(1.0f).Int32(1);
    w.Inline(KeyFrameController::kTypeId);
    w.Inline(Viewport::kTypeId);
    WriteViewport(w, 3, 4);
    w.Int32(Channel::kPosition).Int8(1);
    w.Inline(KeyFrameSequence::kTypeId, false);
    WriteTrack(w, kGlide);
    const int16_t windows[2] = {1000, 500};
    w.Int16(2).InPlace(windows, sizeof(windows));
    w.Entry().OwnRef(2); // the viewport
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());
    auto* sequence = static_cast<TimerSequence*>(l.package.GetEntryPoint(0));
    auto* component = static_cast<Viewport*>(l.package.GetEntryPoint(1));
    ASSERT_EQ(sequence->GetNbChildren(), 1);
    auto* controller = AsKind<KeyFrameController>(sequence->GetChild(0));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetTarget(), component);
    EXPECT_TRUE(controller->IsAbsolute());

    const struct {
        int32_t delta;
        int16_t left, top;
    } ticks[] = {{900, 3, 4}, {200, 10, 20}, {500, 40, 80}, {100, 40, 80}};
    for (const auto& t : ticks) {
        sequence->OnTime(0, t.delta);
        EXPECT_EQ(component->GetLeft(), t.left) << sequence->GetTotalTime();
        EXPECT_EQ(component->GetTop(), t.top) << sequence->GetTotalTime();
    }
}

TEST(ControllerPackage, RelativeFlagAndLoopingTrack) {
    RegisterComponentTypes();
    RegisterControllerTypes();
    PackageWriter w;
    w.Entry().Inline(KeyFrameController::kTypeId);
    w.Inline(Viewport::kTypeId);
    WriteViewport(w, 100, 200);
    w.Int32(Channel::kPosition).Int8(0); // relative
    w.Inline(KeyFrameSequence::kTypeId, false);
    std::vector<int16_t> looping = kGlide;
    looping[7] = 800; // loop period
    WriteTrack(w, looping);
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());
    auto* controller = static_cast<KeyFrameController*>(l.package.GetEntryPoint(0));
    EXPECT_FALSE(controller->IsAbsolute());
    auto* component = static_cast<Component*>(controller->GetTarget());
    // Relative to (100, 200), the glide at 100 ms adds (10, 20). At 600 ms it is halfway back from
    // (40, 80) at 400 to (0, 0) at 800, which adds (20, 40).
    controller->OnTime(100, 0);
    EXPECT_EQ(component->GetLeft(), 110);
    EXPECT_EQ(component->GetTop(), 220);
    controller->OnTime(900, 0); // 900 mod 800 = 100: the same point of the loop
    EXPECT_EQ(component->GetLeft(), 110);
    controller->OnTime(600, 0); // seam: 40 back to 0 over 400 ms, halfway
    EXPECT_EQ(component->GetLeft(), 120);
    EXPECT_EQ(component->GetTop(), 240);
}

TEST(ControllerPackage, MalformedTracksFailTheLoad) {
    RegisterControllerTypes();
    std::vector<std::vector<int16_t>> bad = {
        {2, 0, 2, 2, 0, 0, 1, 0, -1, 0, 400, 0, 0, 40}, // one value word short
        {1, 0, 5, 2, 0, 0, 1, 0, -1, 0, 1, 2, 3, 4, 5}, // five components
        {1, 0, 1, 3, 0, 0, 1, 0, -1, 0, 1, 2},          // three bytes per value
        {1, 0, 1, 2, 0, 20, 1, 0, -1, 0, 1},            // time shift beyond 32 bits
        {-1, 0, 1, 2, 0, 0, 1, 0, -1},                  // negative key count
        {1, 0, 1},                                      // header cut short
    };
    // Every one of these blocks must fail the whole load, leaving the package not loaded and
    // HasLoadFailed set.
    for (const auto& block : bad) {
        PackageWriter w;
        w.Entry().Inline(KeyFrameSequence::kTypeId);
        WriteTrack(w, block);
        LoadedPackage l(w.Finish());
        EXPECT_FALSE(l.package.IsLoaded()) << block.size();
        EXPECT_TRUE(l.package.HasLoadFailed());
    }
}
