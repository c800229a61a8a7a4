/*
 * Implements ownership in the JSON tree: an array deletes its elements, a member deletes its
 * value, and an object destroys its members. An object keeps its members by placement new in one
 * block from the pool, moving them into a larger block when it is full. Once an object reaches
 * kIndexedFrom members, a hash index of name positions is built beside the list. SetMember
 * searches for the name through Position (a scan below that size, the index above it), while
 * AppendNewMember skips the search. Both call AddToList and then IndexMember, in that order.
 */
#include "framework/BlJson.h"

#include <new>

BlJsonElement::~BlJsonElement() = default;

// Most arrays and objects of a reply are short: their slot tables start small and grow
// (doubling once past the step), so that a tree of many of them stays compact.
BlJsonArray::BlJsonArray() : mElements(8, 16) {}

BlJsonArray::~BlJsonArray() {
    for (int32_t i = mElements.GetSize() - 1; i >= 0; --i) {
        delete static_cast<BlJsonElement*>(mElements.GetAt(i));
    }
}

void BlJsonArray::Append(BlJsonElement* element) {
    if (element == nullptr) {
        return;
    }
    mElements.Append(element);
    element->SetParentElement(this);
}

BlJsonMember::BlJsonMember(const BlString& name, BlJsonElement* value)
    : mName(name), mValue(value) {}

BlJsonMember::~BlJsonMember() {
    delete mValue;
}

void BlJsonMember::SetValue(BlJsonElement* value) {
    // Without this check, setting the value already held would delete the element that is then
    // kept.
    if (value != mValue) {
        delete mValue;
        mValue = value;
    }
}

BlJsonObject::BlJsonObject() = default;

BlJsonObject::~BlJsonObject() {
    // The members were built in a raw pool block, so each is destroyed by hand, and the block is
    // released with the size it was allocated with.
    for (int32_t i = mCount - 1; i >= 0; --i) {
        mMembers[i].~BlJsonMember();
    }
    BlockPool::Release(mMembers, static_cast<size_t>(mCapacity) * sizeof(BlJsonMember));
}

void BlJsonObject::AddToList(const BlString& name, BlJsonElement* value) {
    if (mCount == mCapacity) {
        // The capacity goes 0 → 8 → 24 (8 + 16) → 48 (24 + 24) → 96, doubling once the count
        // passes the step.
        const int32_t capacity = mCapacity == 0
                                     ? kFirstCapacity
                                     : mCapacity + (mCount > kGrowthStep ? mCount : kGrowthStep);
        auto* members = static_cast<BlJsonMember*>(
            BlockPool::Allocate(static_cast<size_t>(capacity) * sizeof(BlJsonMember)));
        for (int32_t i = 0; i < mCount; ++i) {
            ::new (members + i) BlJsonMember(static_cast<BlJsonMember&&>(mMembers[i]));
            mMembers[i].~BlJsonMember();
        }
        BlockPool::Release(mMembers, static_cast<size_t>(mCapacity) * sizeof(BlJsonMember));
        mMembers = members;
        mCapacity = capacity;
    }
    ::new (mMembers + mCount) BlJsonMember(name, value);
    ++mCount;
}

uint32_t HashText(const BlString& text) {
    const int32_t length = text.GetLength();
    if (const char16_t* units = text.GetUnits()) {
        return HashUnits(units, length);
    }
    // With no units in place, the hash starts from the value for empty input and folds in each
    // unit read one at a time.
    uint32_t h = HashUnits(nullptr, 0);
    for (int32_t i = 0; i < length; ++i) {
        h = (h ^ text.GetCharAt(i)) * 16777619u;
    }
    return h;
}

int32_t BlJsonObject::Position(const BlString& name) const {
    const int32_t count = mCount;
    // Below kIndexedFrom the index is still empty, so the names are compared one by one.
    if (count < kIndexedFrom) {
        for (int32_t i = 0; i < count; ++i) {
            if (MemberAt(i)->GetName().Equals(name)) {
                return i;
            }
        }
        return -1;
    }
    // Several positions may share a hash; the predicate compares the names to pick the right one.
    const int32_t* found = mIndex.Find(HashText(name), [&](int32_t position) {
        return MemberAt(position)->GetName().Equals(name);
    });
    return found != nullptr ? *found : -1;
}

void BlJsonObject::IndexMember(int32_t position) {
    const int32_t count = mCount;
    if (count < kIndexedFrom) {
        return;
    }
    // Members are only appended, one at a time, so the count equals kIndexedFrom exactly once; the
    // index is built then, and later calls insert only the new position.
    if (count == kIndexedFrom) {
        // The object just reached the size where lookups go through the index: index every
        // member so far.
        mIndex.Reserve(2 * count);
        for (int32_t i = 0; i < count; ++i) {
            mIndex.Insert(HashText(MemberAt(i)->GetName()), i);
        }
        return;
    }
    mIndex.Insert(HashText(MemberAt(position)->GetName()), position);
}

void BlJsonObject::SetMember(const BlString& name, BlJsonElement* value) {
    if (value != nullptr) {
        value->SetParentElement(this);
    }
    const int32_t position = Position(name);
    // A replaced member keeps its position, so the index needs no change.
    if (position >= 0) {
        MemberAt(position)->SetValue(value);
        return;
    }
    AddToList(name, value);
    // This must follow AddToList: IndexMember reads the name at the new last position and depends
    // on the updated count.
    IndexMember(mCount - 1);
}

void BlJsonObject::AppendNewMember(const BlString& name, BlJsonElement* value) {
    if (value != nullptr) {
        value->SetParentElement(this);
    }
    AddToList(name, value);
    IndexMember(mCount - 1);
}

BlJsonElement* BlJsonObject::FindMember(const BlString& name) const {
    const int32_t position = Position(name);
    return position >= 0 ? MemberAt(position)->GetValue() : nullptr;
}

BlString BlJsonObject::GetMemberNameAt(int32_t index) const {
    // MemberAt gives null outside 0 .. count - 1, so such an index yields an empty string here and
    // null below.
    BlJsonMember* member = MemberAt(index);
    return member != nullptr ? member->GetName() : BlString();
}

BlJsonElement* BlJsonObject::GetMemberElementAt(int32_t index) const {
    BlJsonMember* member = MemberAt(index);
    return member != nullptr ? member->GetValue() : nullptr;
}
