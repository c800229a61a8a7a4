#include "framework/BlJson.h"

BlJsonElement::~BlJsonElement() = default;

BlJsonArray::BlJsonArray() : mElements(16, 16) {}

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
    if (value != mValue) {
        delete mValue;
        mValue = value;
    }
}

BlJsonObject::BlJsonObject() : mMembers(32, 16) {}

BlJsonObject::~BlJsonObject() {
    for (int32_t i = mMembers.GetSize() - 1; i >= 0; --i) {
        delete MemberAt(i);
    }
}

uint32_t HashText(const BlString& text) {
    const int32_t length = text.GetLength();
    if (const char16_t* units = text.GetUnits()) {
        return HashUnits(units, length);
    }
    uint32_t h = HashUnits(nullptr, 0);
    for (int32_t i = 0; i < length; ++i) {
        h = (h ^ text.GetCharAt(i)) * 16777619u;
    }
    return h;
}

int32_t BlJsonObject::Position(const BlString& name) const {
    const int32_t count = mMembers.GetSize();
    if (count < kIndexedFrom) {
        for (int32_t i = 0; i < count; ++i) {
            if (MemberAt(i)->GetName().Equals(name)) {
                return i;
            }
        }
        return -1;
    }
    const int32_t* found = mIndex.Find(HashText(name), [&](int32_t position) {
        return MemberAt(position)->GetName().Equals(name);
    });
    return found != nullptr ? *found : -1;
}

void BlJsonObject::IndexMember(int32_t position) {
    const int32_t count = mMembers.GetSize();
    if (count < kIndexedFrom) {
        return;
    }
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
    if (position >= 0) {
        MemberAt(position)->SetValue(value);
        return;
    }
    auto* member = new BlJsonMember(name, value);
    if (!mMembers.Append(member)) {
        delete member; // a full object keeps nothing it was given
        return;
    }
    IndexMember(mMembers.GetSize() - 1);
}

void BlJsonObject::AppendNewMember(const BlString& name, BlJsonElement* value) {
    if (value != nullptr) {
        value->SetParentElement(this);
    }
    auto* member = new BlJsonMember(name, value);
    if (!mMembers.Append(member)) {
        delete member;
        return;
    }
    IndexMember(mMembers.GetSize() - 1);
}

BlJsonElement* BlJsonObject::FindMember(const BlString& name) const {
    const int32_t position = Position(name);
    return position >= 0 ? MemberAt(position)->GetValue() : nullptr;
}

BlString BlJsonObject::GetMemberNameAt(int32_t index) const {
    BlJsonMember* member = MemberAt(index);
    return member != nullptr ? member->GetName() : BlString();
}

BlJsonElement* BlJsonObject::GetMemberElementAt(int32_t index) const {
    BlJsonMember* member = MemberAt(index);
    return member != nullptr ? member->GetValue() : nullptr;
}
