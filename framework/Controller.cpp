/*
 * Drives one channel of a TimeControlled target from a value of up to four words, animates that
 * value with key-frame tracks, and interpolates between keys. On each tick the KeyFrameController
 * asks its KeyFrameSequence for the animated words at the total time, then DefaultOnTime compares
 * them (absolute) or them added to a base (relative) with what the target reports, and writes to
 * the target only when they differ. A sequence is one packed block of 16-bit words: a header, one
 * scaled time per key, then the component values at 1, 2 or 4 bytes each. RegisterControllerTypes
 * enters the three types in the type table.
 */
#include "framework/Controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/VnMath.h"

namespace {

// Sum of two words with 32-bit wrap-around (no signed overflow).
int32_t Add32(int32_t a, int32_t b) {
    // Unsigned addition wraps by definition, so INT32_MAX plus 1 gives INT32_MIN here without
    // signed overflow.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// (int)(v x 2^shift) truncated toward zero, saturated to the 32-bit range.
int32_t ToFixedWord(double v, int shift) {
    // Examples: 1.5 at shift 16 gives 98304; 1.0 at shift 28 gives 268435456; 8.0 at shift 28
    // would be 2^31 and saturates to INT32_MAX.
    const double scaled = std::trunc(std::ldexp(v, shift));
    // NaN is the only value unequal to itself and becomes 0; infinities fall into the saturation
    // below.
    if (!(scaled == scaled)) {
        return 0;
    }
    if (scaled >= 2147483647.0) {
        return INT32_MAX;
    }
    if (scaled <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(scaled);
}

FQuaternionT<VnFixed> QuaternionFromWords(int32_t const* w) {
    return FQuaternionT<VnFixed>(VnFixed(w[0], 28), VnFixed(w[1], 28), VnFixed(w[2], 28),
                                 VnFixed(w[3], 28));
}

// The quaternion scaled to unit length; a zero quaternion is returned unchanged.
FQuaternionT<VnFixed> Normalised(FQuaternionT<VnFixed> const& q) {
    const float w = q.w.ToFloat();
    const float x = q.x.ToFloat();
    const float y = q.y.ToFloat();
    const float z = q.z.ToFloat();
    const float length = std::sqrt(w * w + x * x + y * y + z * z);
    // A zero or NaN length fails this test, so q comes back unchanged instead of being divided by
    // zero.
    if (!(length > 0.0f)) {
        return q;
    }
    return FQuaternionT<VnFixed>(VnFixed::FromFloat(w / length), VnFixed::FromFloat(x / length),
                                 VnFixed::FromFloat(y / length), VnFixed::FromFloat(z / length));
}

// Releases an object the controller points to: destroyed in place when a package owns
// it and agrees (while it unloads); heap objects belong to someone else.
template <class T> void ReleaseIfPackageOwned(T*& p) {
    // For a package-owned object only the destructor runs and the storage stays with the package.
    // In every case the pointer is cleared, so a second release does nothing.
    if (p != nullptr) {
        if (Package* owner = ObjectManager::GetInstance()->GetOwner(p)) {
            if (ObjectManager::DeleteRequest(owner, p)) {
                p->~T();
            }
        }
    }
    p = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Controller

Controller::~Controller() {
    ReleaseIfPackageOwned(mTarget);
}

ClassRecord const* Controller::AsClass() {
    return LinkClass(kTypeId, TimeControlled::AsClass());
}

ClassRecord const* Controller::GetClass() const {
    return AsClass();
}

void Controller::SetControlParameters(TimeControlled* target, int32_t channel) {
    // Clearing mBaseRead makes the next DefaultOnTime take a fresh first reading from the new
    // target.
    mTarget = target;
    mChannel = channel;
    mBaseRead = 0;
}

void Controller::SetIsAbsolute(bool absolute) {
    if (IsAbsolute() != absolute) {
        // mRelative is 0 for absolute and 1 for relative. Changing modes changes what mCurrent
        // means, so it also forces a fresh first reading.
        mRelative = absolute ? 0 : 1;
        mBaseRead = 0;
    }
}

void Controller::SetValue(int32_t value) {
    mCurrent[0] = value;
}

void Controller::SetValue(bool value) {
    mCurrent[0] = value ? 1 : 0;
}

void Controller::SetValue(short x, short y) {
    mCurrent[0] = x;
    mCurrent[1] = y;
}

void Controller::SetValue(short left, short top, short width, short height) {
    mCurrent[0] = left;
    mCurrent[1] = top;
    mCurrent[2] = width;
    mCurrent[3] = height;
}

void Controller::SetColorWords(uint8_t red, uint8_t green, uint8_t blue) {
    mCurrent[0] = red;
    mCurrent[1] = green;
    mCurrent[2] = blue;
}

void Controller::SetValue(FVec3T<VnFixed> const& value) {
    // Each coordinate is stored at the 2^16 scale that GetFVec3Value reads back.
    mCurrent[0] = ToFixedWord(value.x.ToFloat(), 16);
    mCurrent[1] = ToFixedWord(value.y.ToFloat(), 16);
    mCurrent[2] = ToFixedWord(value.z.ToFloat(), 16);
}

void Controller::SetValue(FQuaternionT<VnFixed> const& value) {
    // Quaternion words use the 2^28 scale of QuaternionFromWords, so 1.0 becomes 268435456.
    mCurrent[0] = ToFixedWord(value.w.ToFloat(), 28);
    mCurrent[1] = ToFixedWord(value.x.ToFloat(), 28);
    mCurrent[2] = ToFixedWord(value.y.ToFloat(), 28);
    mCurrent[3] = ToFixedWord(value.z.ToFloat(), 28);
}

int32_t Controller::Word(int i) const {
    // In absolute mode the animated word is returned as it is. In relative mode it is added to the
    // base in mCurrent with wrap-around: base 10 and animation 5 give 15.
    return mRelative != 0 ? Add32(mCurrent[i], mAnimated[i]) : mAnimated[i];
}

VnRect Controller::GetRectValue() const {
    // Each word is cut to 16 bits, so a relative sum outside the short range wraps.
    return VnRect(static_cast<int16_t>(Word(0)), static_cast<int16_t>(Word(1)),
                  static_cast<int16_t>(Word(2)), static_cast<int16_t>(Word(3)));
}

FVec3T<VnFixed> Controller::GetFVec3Value() const {
    return FVec3T<VnFixed>(VnFixed(Word(0), 16), VnFixed(Word(1), 16), VnFixed(Word(2), 16));
}

FQuaternionT<VnFixed> Controller::GetFQuaternionValue() const {
    const FQuaternionT<VnFixed> animated = QuaternionFromWords(mAnimated);
    if (mRelative == 0) {
        return animated;
    }
    // Relative rotations compose rather than add: the base is multiplied by the animation, then
    // renormalised so fixed-point rounding does not change the length.
    return Normalised(QuaternionFromWords(mCurrent) * animated);
}

void Controller::GetControlledValue(int32_t* out, int n) const {
    // Never more than kComponents words, whatever n is.
    for (int i = 0; i < n && i < kComponents; ++i) {
        out[i] = Word(i);
    }
}

void Controller::SetRequestedValue(int32_t const* in, int n) {
    for (int i = 0; i < n && i < kComponents; ++i) {
        mCurrent[i] = in[i];
    }
}

void Controller::DefaultOnTime(int32_t, int32_t) {
    // The time arguments are not used here. Without a target nothing is read or written.
    if (mTarget == nullptr) {
        return;
    }
    // The first tick after a target or mode change makes one extra ControlValue call with false,
    // before the relative base is saved from mCurrent.
    if (mBaseRead == 0) {
        mTarget->ControlValue(mChannel, false, this);
        mBaseRead = 1;
    }
    if (mRelative != 0) {
        std::memcpy(mBase, mCurrent, sizeof(mBase));
    }
    // After this call mCurrent is compared with the wanted value: the animated words, or in
    // relative mode the saved base plus the animated words.
    mTarget->ControlValue(mChannel, false, this);
    bool differs = false;
    if (mRelative == 0) {
        for (int i = 0; i < kComponents; ++i) {
            differs = differs || mAnimated[i] != mCurrent[i];
        }
    } else {
        for (int i = 0; i < kComponents; ++i) {
            differs = differs || Add32(mBase[i], mAnimated[i]) != mCurrent[i];
        }
        // The saved base goes back into mCurrent, so the value just compared does not become the
        // next base.
        std::memcpy(mCurrent, mBase, sizeof(mCurrent));
    }
    // A target that already holds the value is left alone, so a still animation causes
    // no redraw.
    if (differs) {
        mTarget->ControlValue(mChannel, true, this);
    }
}

void Controller::OnSerialize(Package& package) {
    // The target comes first as a TimeControlled pointer, then a 4-byte channel and a one-byte
    // flag that means absolute when nonzero.
    mTarget = static_cast<TimeControlled*>(
        package.SerializePointer(TimeControlled::kTypeId, true, false));
    int32_t channel = 0;
    int8_t absolute = 1;
    package.SerializeBytes(&channel, 4);
    package.SerializeBytes(&absolute, 1);
    mChannel = channel;
    // SetIsAbsolute resets the first reading only when the mode really changes.
    SetIsAbsolute(absolute != 0);
}

// ---------------------------------------------------------------------------------------------
// KeyFrameController

KeyFrameController::~KeyFrameController() {
    ReleaseIfPackageOwned(mSequence);
}

ClassRecord const* KeyFrameController::AsClass() {
    return LinkClass(kTypeId, Controller::AsClass());
}

ClassRecord const* KeyFrameController::GetClass() const {
    return AsClass();
}

void KeyFrameController::OnTime(int32_t total, int32_t delta) {
    // Without a sequence the animated words keep their earlier values, and DefaultOnTime still
    // applies them.
    if (GetTarget() == nullptr) {
        return;
    }
    if (mSequence != nullptr) {
        mSequence->GetObjectValue(total, GetAnimatedValue());
    }
    DefaultOnTime(total, delta);
}

void KeyFrameController::OnSerialize(Package& package) {
    Controller::OnSerialize(package);
    // The sequence pointer is not read once the controller fields have failed.
    if (package.IsReadFailing()) {
        return;
    }
    mSequence = static_cast<KeyFrameSequence*>(
        package.SerializePointer(KeyFrameSequence::kTypeId, false, false));
}

// ---------------------------------------------------------------------------------------------
// KeyFrameSequence

int32_t KeyFrameSequence::BlockWords(int32_t keys, int32_t components, int32_t bytes) {
    // Header, one time word per key, then the packed values rounded up to whole words: 3 keys of 3
    // one-byte components need 9 bytes, (9 + 1) / 2 = 5 words; at 4 bytes they need 36 bytes, or
    // 18 words.
    return kHeaderWords + keys + (keys * components * bytes + 1) / 2;
}

bool KeyFrameSequence::IsValidBlock(int16_t const* block, int32_t words) {
    if (block == nullptr || words < kHeaderWords) {
        return false;
    }
    // Header words checked: 0 key count, 2 components, 3 bytes per value, 5 time shift.
    const int32_t keys = block[0];
    const int32_t components = block[2];
    const int32_t bytes = block[3];
    const int32_t timeShift = block[5];
    if (keys < 0 || components < 0 || components > kMaxComponents) {
        return false;
    }
    if (bytes != 1 && bytes != 2 && bytes != 4) {
        return false;
    }
    // Key times are shifted left by S into 32-bit milliseconds.
    if (timeShift < 0 || timeShift > 15) {
        return false;
    }
    // At the largest shift, 15, the key time 32767 becomes 32767 x 32768 = 1073709056, still
    // inside 32 bits. The size test then makes sure the declared keys and values fit in the words
    // given.
    return BlockWords(keys, components, bytes) <= words;
}

KeyFrameSequence::KeyFrameSequence(short keyCount, signed char bytesPerComponent,
                                   signed char valueShift, signed char componentCount) {
    // Out-of-range counts are clamped rather than rejected, and any value size but 1 or 2 becomes
    // 4.
    const int32_t keys = std::max<int32_t>(keyCount, 0);
    const int32_t components =
        std::clamp<int32_t>(componentCount, 0, static_cast<int32_t>(kMaxComponents));
    const int32_t bytes =
        (bytesPerComponent == 1 || bytesPerComponent == 2) ? bytesPerComponent : 4;
    const int32_t words = BlockWords(keys, components, bytes);
    // Zero-filled, so every key starts at time 0 with all values 0. In the header, word 5 (time
    // shift) starts at 0, word 7 (loop period) at 0 for no loop, and word 8 (cached key) at -1 for
    // none; the value shift is stored as given.
    mBlock = new int16_t[words]();
    mBlock[0] = static_cast<int16_t>(keys);
    mBlock[1] = 0;
    mBlock[2] = static_cast<int16_t>(components);
    mBlock[3] = static_cast<int16_t>(bytes);
    mBlock[4] = valueShift;
    mBlock[5] = 0;
    mBlock[6] = kLinear;
    mBlock[7] = 0;
    mBlock[8] = -1;
}

KeyFrameSequence::~KeyFrameSequence() {
    // The block is new[] storage from the constructor or package data from OnSerialize; the
    // release rule deletes it with delete[] unless a package owns it.
    SafeReleaseBlock(mBlock);
}

void KeyFrameSequence::SetInterpolator(signed char interpolation) {
    if (mBlock != nullptr) {
        mBlock[6] = interpolation;
    }
}

void KeyFrameSequence::SetLoopPeriod(int32_t periodMs) {
    if (mBlock == nullptr) {
        return;
    }
    ExtendTimeValues(periodMs);
    // The period is stored at the time shift, after ExtendTimeValues has widened the shift enough
    // for it: 100000 ms needs shift 2 and is stored as 25000.
    mBlock[7] = static_cast<int16_t>(periodMs >> mBlock[5]);
}

int32_t KeyFrameSequence::GetKeyTime(int i) const {
    // Stored times are scaled down by 2^shift, so a stored 25000 at shift 2 reads back as 100000
    // ms.
    return static_cast<int32_t>(mBlock[kHeaderWords + i]) * (int32_t{1} << mBlock[5]);
}

void KeyFrameSequence::ExtendTimeValues(int32_t t) {
    if (mBlock == nullptr) {
        return;
    }
    int16_t s = 0;
    // Finds the smallest shift that brings t into 16 bits: 100000 halves to 50000, then 25000,
    // giving s = 2.
    while (t < -32768 || t > 32767) {
        t >>= 1;
        ++s;
    }
    // The shift only grows. When it does, every key time and the loop period are shifted down by
    // the difference and lose their low bits: a key at 3 ms at shift 0 becomes 1, which reads back
    // as 2 ms at shift 1.
    if (s <= mBlock[5]) {
        return;
    }
    const int extra = s - mBlock[5];
    for (int i = 0; i < mBlock[0]; ++i) {
        mBlock[kHeaderWords + i] = static_cast<int16_t>(mBlock[kHeaderWords + i] >> extra);
    }
    mBlock[7] = static_cast<int16_t>(mBlock[7] >> extra);
    mBlock[5] = s;
}

void KeyFrameSequence::SetKeyFrame(int key, int32_t time, int32_t* values) {
    // Keys outside the count are ignored. The time may first widen the shift of all keys, and
    // values must hold a word for each component.
    if (mBlock == nullptr || key < 0 || key >= mBlock[0]) {
        return;
    }
    ExtendTimeValues(time);
    const int32_t keys = mBlock[0];
    const int32_t components = mBlock[2];
    const int32_t bytes = mBlock[3];
    const int32_t shift = mBlock[4];
    mBlock[kHeaderWords + key] = static_cast<int16_t>(time >> mBlock[5]);
    for (int i = 0; i < components; ++i) {
        if (shift < 0) {
            // A negative value shift drops low bits in the caller's array before storing: -2 turns
            // 1000 into 250. The cap of 31 keeps the shift defined.
            values[i] >>= std::min(-shift, 31);
        }
    }
    int16_t* data = mBlock + kHeaderWords + keys;
    for (int i = 0; i < components; ++i) {
        const int32_t v = values[i];
        const int32_t index = key * components + i;
        if (bytes == 4) {
            // Four-byte values take two words, high half first.
            data[2 * index] = static_cast<int16_t>(static_cast<uint32_t>(v) >> 16);
            data[2 * index + 1] = static_cast<int16_t>(static_cast<uint32_t>(v) & 0xffffu);
        } else if (bytes == 2) {
            data[index] = static_cast<int16_t>(v);
        } else {
            // Two one-byte values share a word, with the even index in the high byte: 0x12 at
            // index 0 and 0x34 at index 1 make 0x1234. Only the low 8 bits of each value are kept.
            auto word = static_cast<uint16_t>(data[index / 2]);
            const auto byte = static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xffu);
            if (index % 2 == 0) {
                word = static_cast<uint16_t>((word & 0x00ffu) | (byte << 8));
            } else {
                word = static_cast<uint16_t>((word & 0xff00u) | byte);
            }
            data[index / 2] = static_cast<int16_t>(word);
        }
    }
}

int32_t KeyFrameSequence::GetValue(int key, int component) const {
    // Undoes the packing of SetKeyFrame without range checks. One-byte values come back
    // sign-extended, so a stored 0xff reads as -1.
    const int32_t keys = mBlock[0];
    const int32_t components = mBlock[2];
    const int32_t bytes = mBlock[3];
    int16_t const* data = mBlock + kHeaderWords + keys;
    const int32_t index = key * components + component;
    if (bytes == 4) {
        const auto high = static_cast<uint32_t>(static_cast<uint16_t>(data[2 * index]));
        const auto low = static_cast<uint32_t>(static_cast<uint16_t>(data[2 * index + 1]));
        return static_cast<int32_t>((high << 16) | low);
    }
    if (bytes == 2) {
        return data[index];
    }
    const auto word = static_cast<uint16_t>(data[index / 2]);
    const auto byte = static_cast<uint8_t>(index % 2 == 0 ? word >> 8 : word & 0xffu);
    return static_cast<int8_t>(byte);
}

int KeyFrameSequence::GetKeyFrameIndex(int32_t t) {
    // Returns the last key whose time is at or before t, or -1. The answer is cached in header
    // word 8 of the block itself. The cached key and the one after it (wrapping to 0) are tried
    // first, so steady playback rarely needs the search.
    if (mBlock == nullptr || mBlock[0] <= 0) {
        return -1;
    }
    const int keys = mBlock[0];
    const int last = keys - 1;
    auto holds = [&](int i) { return GetKeyTime(i) <= t && (i == last || t < GetKeyTime(i + 1)); };
    const int cached = mBlock[8];
    if (cached >= 0 && cached < keys) {
        if (holds(cached)) {
            return cached;
        }
        const int next = cached < last ? cached + 1 : 0;
        if (holds(next)) {
            mBlock[8] = static_cast<int16_t>(next);
            return next;
        }
    }
    // In a looping track, a time before the first key takes the key that is active at the end of
    // the loop, found by looking up the period itself. The t != loopMs test stops the recursion
    // when the period also lies before the first key.
    if (t < GetKeyTime(0)) {
        mBlock[8] = -1;
        const int32_t loopMs = static_cast<int32_t>(mBlock[7]) * (int32_t{1} << mBlock[5]);
        if (mBlock[7] != 0 && t != loopMs) {
            return GetKeyFrameIndex(loopMs);
        }
        return -1;
    }
    // The last key whose time is at or before t.
    int low = 0;
    int high = last;
    while (low < high) {
        // Rounding mid up makes low move on each step: for key times 0, 100, 200 and t = 150, mid
        // 1 sets low to 1, mid 2 sets high to 1, and the answer is 1.
        const int mid = (low + high + 1) / 2;
        if (GetKeyTime(mid) <= t) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    mBlock[8] = static_cast<int16_t>(low);
    return low;
}

void KeyFrameSequence::GetObjectValue(int32_t t, int32_t* out) {
    // Fills one word of out per component for time t; out keeps its old contents for a track
    // without keys.
    if (mBlock == nullptr || mBlock[0] <= 0) {
        return;
    }
    const int keys = mBlock[0];
    const int components = std::min<int>(mBlock[2], kMaxComponents);
    const int bytes = mBlock[3];
    const bool loops = mBlock[7] != 0;
    const int32_t loopMs = static_cast<int32_t>(mBlock[7]) * (int32_t{1} << mBlock[5]);
    if (loops) {
        // A looping track folds t into one period before the key lookup.
        t = VnMath::Modulo(t, loopMs);
    }
    const int k = GetKeyFrameIndex(t);
    // Maps neighbouring indices. In a looping track -1 becomes the last key and one past the last
    // becomes key 0, joining the ends; otherwise both clamp, so the value holds before the first
    // key and after the last.
    auto map = [&](int i) {
        if (i < 0) {
            return loops ? keys - 1 : 0;
        }
        if (i >= keys) {
            return loops ? 0 : keys - 1;
        }
        return i;
    };
    const int from = map(k);
    const int to = map(k + 1);
    int interpolation = mBlock[6];
    if (interpolation == kSpherical && components != 4) {
        // A rotation track has exactly four components; anything else cannot be one.
        interpolation = kStep;
    }
    // Step, and any unknown interpolation code, copy the earlier key's values.
    if (interpolation != kLinear && interpolation != kSpherical) {
        for (int i = 0; i < components; ++i) {
            out[i] = GetValue(from, i);
        }
        return;
    }
    // Linear interpolation of 1- or 2-byte values is done in 64-bit integers, rounded to the
    // nearest value with exact halves going up. With p 0, q 10, t0 0, t1 4 and t 1, num is 10 and
    // half is 2, so 12 / 4 = 3 for 2.5; num -10 gives -11 / 4 = -2 for -2.5.
    if (interpolation == kLinear && bytes != 4) {
        const int64_t t0 = GetKeyTime(from);
        int64_t t1 = GetKeyTime(to);
        int64_t at = t;
        if (to < from) {
            // Across the loop seam, from the last key to the first.
            if (at < t1) {
                at += loopMs;
            }
            t1 += loopMs;
        }
        // With keys at 100 and 900, a 1000 ms loop and t = 50: t1 becomes 1100 and at becomes
        // 1050, so the span is 200 and the point lies 150 into it.
        const int64_t span = t1 - t0;
        for (int i = 0; i < components; ++i) {
            const int64_t p = GetValue(from, i);
            const int64_t q = GetValue(to, i);
            // Equal key times, including the clamped case where both ends are one key, take the
            // earlier value instead of dividing by zero.
            if (span == 0) {
                out[i] = static_cast<int32_t>(p);
                continue;
            }
            const int64_t num = q * (at - t0) + p * (t1 - at);
            const int64_t half = (span >> 1) < 0 ? -(span >> 1) : (span >> 1);
            out[i] = static_cast<int32_t>(num >= 0 ? (num + half) / span : (num + 1 - half) / span);
        }
        return;
    }
    // Floating-point fraction between key `from` and the next one.
    float fraction = 1.0f;
    // This float path serves linear 4-byte tracks and spherical ones. Before the first key of a
    // non-looping track the fraction stays 1 and both ends are the first key.
    const bool beforeFirst = k < 0 && !loops;
    if (!beforeFirst) {
        const int32_t t0 = GetKeyTime(from);
        int64_t at = t;
        int64_t interval = -1;
        // With no next key and no loop, interval stays -1 and the fraction stays 1; from and to
        // are then the same last key.
        if (from + 1 < keys) {
            interval = static_cast<int64_t>(GetKeyTime(from + 1)) - t0;
        } else if (loops) {
            interval = static_cast<int64_t>(loopMs) + GetKeyTime(0) - t0;
            if (at < t0) {
                at += loopMs;
            }
        }
        if (interval > 0) {
            fraction =
                static_cast<float>(static_cast<double>(at - t0) / static_cast<double>(interval));
        } else if (interval == 0) {
            fraction = 1.0f;
        }
    }
    if (interpolation == kLinear) {
        const int shift = mBlock[4];
        const VnFixed f = VnFixed::FromFloat(fraction);
        for (int i = 0; i < components; ++i) {
            const int32_t p = GetValue(from, i);
            const int32_t q = beforeFirst ? p : GetValue(to, i);
            // Stored words are turned into real numbers by the value shift for VnFixed arithmetic,
            // then scaled back by the same shift.
            const VnFixed a = VnFixed::FromFloat(static_cast<float>(std::ldexp(p, -shift)));
            const VnFixed b = VnFixed::FromFloat(static_cast<float>(std::ldexp(q, -shift)));
            out[i] = ToFixedWord(Interpolator::InterpolateLinear(a, b, f).ToFloat(), shift);
        }
        return;
    }
    // Spherical tracks reach this point only with four components, read as w, x, y, z at the 2^28
    // scale.
    int32_t p[4];
    int32_t q[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = GetValue(from, i);
        q[i] = beforeFirst ? p[i] : GetValue(to, i);
    }
    const FQuaternionT<VnFixed> q0 = QuaternionFromWords(p);
    const FQuaternionT<VnFixed> q1 = QuaternionFromWords(q);
    const FQuaternionT<VnFixed> r =
        Interpolator::InterpolateSLERP(&q0, &q1, VnFixed::FromFloat(fraction));
    out[0] = ToFixedWord(r.w.ToFloat(), 28);
    out[1] = ToFixedWord(r.x.ToFloat(), 28);
    out[2] = ToFixedWord(r.y.ToFloat(), 28);
    out[3] = ToFixedWord(r.z.ToFloat(), 28);
}

void KeyFrameSequence::OnSerialize(Package& package) {
    // The block is a 16-bit word count followed by that many words placed in package data. It is
    // checked before mBlock takes it, so a rejected track leaves mBlock as it was.
    int16_t n = 0;
    package.SerializeBytes(&n, 2);
    if (package.IsReadFailing()) {
        return;
    }
    if (n < 0) {
        package.FailLoad();
        return;
    }
    auto* block = static_cast<int16_t*>(package.PlaceData(2 * n));
    if (block == nullptr) {
        return;
    }
    package.SerializeBytes(block, 2 * n);
    if (package.IsReadFailing()) {
        return;
    }
    if (!IsValidBlock(block, n)) {
        // Lookups would read past the block: a corrupt track.
        package.FailLoad();
        return;
    }
    mBlock = block;
}

// ---------------------------------------------------------------------------------------------
// Interpolator

VnFixed Interpolator::InterpolateLinear(VnFixed const& a, VnFixed const& b, VnFixed const& t) {
    // t = 0 gives a and t = 1 gives b; t = 0.25 between 0 and 8 gives 2.
    return t * b + (VnFixed::FromFloat(1.0f) - t) * a;
}

FQuaternionT<VnFixed> Interpolator::InterpolateSLERP(FQuaternionT<VnFixed> const* q0,
                                                     FQuaternionT<VnFixed> const* q1,
                                                     VnFixed const& t) {
    // r turns q0 into q1, and a negative w is flipped to take the shorter way round, since q and
    // -q are the same rotation. theta is half of r's angle, and the step turns by the fraction t
    // of it, with the axis scaled by sin(t x theta) / sin(theta). When sin(theta) is at or below
    // the threshold the ends are nearly equal, the step stays the identity and the result is q0.
    FQuaternionT<VnFixed> r = Normalised(q0->Conjugate() * *q1);
    float threshold = 10.0f / 65536.0f;
    if (r.w.ToFloat() < 0.0f) {
        r = FQuaternionT<VnFixed>(-r.w, -r.x, -r.y, -r.z);
        threshold = 10.0f / 268435456.0f;
    }
    const float theta = std::acos(std::clamp(r.w.ToFloat(), -1.0f, 1.0f));
    const float s = std::sin(theta);
    FQuaternionT<VnFixed> step(VnFixed::FromFloat(1.0f), VnFixed::FromFloat(0.0f),
                               VnFixed::FromFloat(0.0f), VnFixed::FromFloat(0.0f));
    if (s > threshold) {
        const float angle = t.ToFloat() * theta;
        const float k = std::sin(angle) / s;
        step = FQuaternionT<VnFixed>(
            VnFixed::FromFloat(std::cos(angle)), VnFixed::FromFloat(r.x.ToFloat() * k),
            VnFixed::FromFloat(r.y.ToFloat() * k), VnFixed::FromFloat(r.z.ToFloat() * k));
    }
    // Renormalised, like the relative rotation in GetFQuaternionValue.
    return Normalised(*q0 * step);
}

// ---------------------------------------------------------------------------------------------

void RegisterControllerTypes() {
    // Controller itself is never read and weighs nothing; it links the chain to 84.
    TypeRow controllerRow;
    controllerRow.size = 0;
    controllerRow.base = TimeControlled::kTypeId;
    TypeTable::Register(Controller::kTypeId, controllerRow);
    TypeTable::RegisterClass<KeyFrameController>(KeyFrameController::kTypeId, Controller::kTypeId);
    TypeTable::RegisterClass<KeyFrameSequence>(KeyFrameSequence::kTypeId);
    // Links KeyFrameController's record to Controller's, and Controller's to
    // TimeControlled::AsClass(), at registration and before any object is asked for GetClass.
    KeyFrameController::AsClass();
}
