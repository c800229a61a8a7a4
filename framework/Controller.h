#pragma once

#include <cstdint>

#include "framework/FixedPoint.h"
#include "framework/Quaternion.h"
#include "framework/Rect.h"
#include "framework/TimeControlled.h"
#include "framework/Vector.h"

class Package;

// An animation driver: it sets one animatable value (a channel) of one target object.
// Each tick it asks the target for the channel's value (ControlValue with set false; the
// target answers through one of the SetValue overloads) and, when the value it wants
// differs, tells the target to apply it (ControlValue with set true; the target reads
// the value with the getter of its channel's kind).
//
// Values travel as four 32-bit words, encoded per channel kind: longs and bools in word
// 0; coordinates and rectangles as int16 values; colours as three bytes; 3-vectors in
// 16.16 fixed point; rotations (w, x, y, z) in 4.28 fixed point.
//
// In relative mode the value applied is the target's value when the controller started
// (the base) plus the animated value.
class Controller : public TimeControlled {
public:
    static constexpr int kTypeId = 87;
    static constexpr int kComponents = 4;

    Controller() = default;
    ~Controller() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void OnTime(int32_t, int32_t) override {}

    // out[i] = animated value i, plus the current value i in relative mode, for i < n.
    virtual void GetControlledValue(int32_t* out, int n) const;
    // current value i = in[i] for i < n; in relative mode the base of the next tick.
    virtual void SetRequestedValue(int32_t const* in, int n);

    void SetControlParameters(TimeControlled* target, int32_t channel);
    TimeControlled* GetTarget() const { return mTarget; }
    int32_t GetChannel() const { return mChannel; }
    void SetIsAbsolute(bool absolute);
    bool IsAbsolute() const { return mRelative == 0; }

    // Reporting a value (called by the target while it is asked for it).
    void SetValue(int32_t value);
    void SetValue(bool value);
    void SetValue(short x, short y);
    void SetValue(short left, short top, short width, short height);
    void SetValue(FVec3T<VnFixed> const& value);
    void SetValue(FQuaternionT<VnFixed> const& value);
    // Any colour with red, green and blue bytes (the graphics library's Color888).
    template <class C>
    requires requires(C const& c) { c.red + c.green + c.blue; }
    void SetValue(C const& color) { SetColorWords(color.red, color.green, color.blue); }

    // The value to apply (called by the target while it applies it).
    int32_t GetLongValue() const { return Word(0); }
    bool GetBoolValue() const { return (Word(0) & 1) != 0; }
    short GetCoord2ValueX() const { return static_cast<short>(Word(0)); }
    short GetCoord2ValueY() const { return static_cast<short>(Word(1)); }
    VnRect GetRectValue() const;
    template <class C> C GetColorValue() const {
        C color;
        color.red = static_cast<uint8_t>(Word(0));
        color.green = static_cast<uint8_t>(Word(1));
        color.blue = static_cast<uint8_t>(Word(2));
        return color;
    }
    FVec3T<VnFixed> GetFVec3Value() const;
    FQuaternionT<VnFixed> GetFQuaternionValue() const;

    void Refresh() {}
    // The shared tick of every controller (subclasses call it from OnTime once they have
    // set the animated value).
    void DefaultOnTime(int32_t total, int32_t delta);

    int32_t* GetAnimatedValue() { return mAnimated; }
    int32_t const* GetAnimatedValue() const { return mAnimated; }
    int32_t const* GetCurrentValue() const { return mCurrent; }
    int32_t const* GetBaseValue() const { return mBase; }

    // Package form: target reference (type 84 with a type byte), int32 channel, int8
    // absolute flag (1 absolute, 0 relative).
    void OnSerialize(Package& package);

private:
    // Word i of the value to apply: animated, plus current in relative mode.
    int32_t Word(int i) const;
    void SetColorWords(uint8_t red, uint8_t green, uint8_t blue);

    TimeControlled* mTarget = nullptr;
    int32_t mChannel = 0;
    int32_t mRelative = 0;
    int32_t mBaseRead = 0;
    int32_t mAnimated[kComponents] = {};
    int32_t mCurrent[kComponents] = {};
    int32_t mBase[kComponents] = {};
};

// A compact key-frame track in one block of 16-bit words (also its package form):
//
//   word 0      key count N          word 5   time shift S (key times stored >> S)
//   word 1      sequence type        word 6   interpolation: 0 step, 1 linear, 3 spherical
//   word 2      component count M    word 7   loop period (stored >> S), 0: no loop
//   word 3      bytes per value B    word 8   cached key (written by every lookup)
//   word 4      value shift V        9 ..     N key times, then N x M values of B bytes
//
// 4-byte values take two words, high half first; 1-byte values go two to a word, the
// even byte index in the high byte. Values are signed.
class KeyFrameSequence {
public:
    static constexpr int kTypeId = 89;
    static constexpr int kHeaderWords = 9;
    // Values per key: the animated value of a controller has four words.
    static constexpr int kMaxComponents = 4;

    enum Interpolation : int16_t { kStep = 0, kLinear = 1, kSpherical = 3 };

    KeyFrameSequence() = default;
    // A track for `keyCount` keys of `componentCount` values of `bytesPerComponent` bytes
    // (1, 2 or 4); linear, no loop, time shift 0.
    KeyFrameSequence(short keyCount, signed char bytesPerComponent, signed char valueShift,
                     signed char componentCount);
    virtual ~KeyFrameSequence();
    KeyFrameSequence(KeyFrameSequence const&) = delete;
    KeyFrameSequence& operator=(KeyFrameSequence const&) = delete;

    void SetInterpolator(signed char interpolation);
    short GetSequenceType() const { return mBlock != nullptr ? mBlock[1] : 0; }
    void SetLoopPeriod(int32_t periodMs);

    // Raises the time shift until t fits 16 bits; stored times lose their low bits.
    void ExtendTimeValues(int32_t t);
    // Stores key `key` at `time` with M values (shifted right by -V in place).
    void SetKeyFrame(int key, int32_t time, int32_t* values);
    // The last key whose time is at or before t (-1: none), using the cached key first.
    int GetKeyFrameIndex(int32_t t);
    // The track's value at t into out[0 .. M-1] (4 words for spherical tracks).
    void GetObjectValue(int32_t t, int32_t* out);

    int16_t GetKeyCount() const { return mBlock != nullptr ? mBlock[0] : 0; }
    int16_t GetComponentCount() const { return mBlock != nullptr ? mBlock[2] : 0; }
    int16_t GetTimeShift() const { return mBlock != nullptr ? mBlock[5] : 0; }
    int16_t GetLoopWord() const { return mBlock != nullptr ? mBlock[7] : 0; }
    int16_t GetCachedKey() const { return mBlock != nullptr ? mBlock[8] : -1; }
    // Key time i in milliseconds (stored word shifted left by S).
    int32_t GetKeyTime(int i) const;
    int32_t GetValue(int key, int component) const;
    int16_t const* GetBlock() const { return mBlock; }

    // Number of words a block of N keys with M values of B bytes needs.
    static int32_t BlockWords(int32_t keys, int32_t components, int32_t bytes);
    // Whether a block of `words` words is a well-formed track this reader can use.
    static bool IsValidBlock(int16_t const* block, int32_t words);

    // Package form: int16 n, then the n words of the block in place.
    void OnSerialize(Package& package);

private:
    int16_t* mBlock = nullptr;
};

// Drives its target's channel from a key-frame track read at the total time of the time
// system it is registered in.
class KeyFrameController : public Controller {
public:
    static constexpr int kTypeId = 88;

    KeyFrameController() = default;
    explicit KeyFrameController(KeyFrameSequence* sequence) : mSequence(sequence) {}
    ~KeyFrameController() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void OnTime(int32_t total, int32_t delta) override;

    KeyFrameSequence* GetSequence() const { return mSequence; }
    void SetSequence(KeyFrameSequence* sequence) { mSequence = sequence; }

    // Package form: the Controller part, then the sequence reference (type 89, no type
    // byte).
    void OnSerialize(Package& package);

private:
    KeyFrameSequence* mSequence = nullptr;
};

namespace Interpolator {
// t x b + (1 - t) x a.
VnFixed InterpolateLinear(VnFixed const& a, VnFixed const& b, VnFixed const& t);
// Spherical interpolation along the shorter arc, normalised.
FQuaternionT<VnFixed> InterpolateSLERP(FQuaternionT<VnFixed> const* q0,
                                       FQuaternionT<VnFixed> const* q1, VnFixed const& t);
} // namespace Interpolator

// Adds the rows of KeyFrameController (88) and KeyFrameSequence (89) to the object
// reader's type table and links the class records. Repeated calls are harmless.
void RegisterControllerTypes();
