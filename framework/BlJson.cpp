#include "framework/BlJson.h"

BlJsonElement::~BlJsonElement() = default;

BlJsonArray::BlJsonArray() : mElements(16, 16) {}

BlJsonArray::~BlJsonArray() {
    for (int32_t i = mElements.GetSize() - 1; i >= 0; --i) {
        delete static_cast<BlJsonElement*>(mElements.RemoveAt(i));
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
        delete static_cast<BlJsonMember*>(mMembers.RemoveAt(i));
    }
}

void BlJsonObject::SetMember(const BlString& name, BlJsonElement* value) {
    if (value != nullptr) {
        value->SetParentElement(this);
    }
    const int32_t count = mMembers.GetSize();
    for (int32_t i = 0; i < count; ++i) {
        BlJsonMember* member = MemberAt(i);
        if (member->GetName().Equals(name)) {
            member->SetValue(value);
            return;
        }
    }
    mMembers.Append(new BlJsonMember(name, value));
}

BlJsonElement* BlJsonObject::FindMember(const BlString& name) const {
    const int32_t count = mMembers.GetSize();
    for (int32_t i = 0; i < count; ++i) {
        BlJsonMember* member = MemberAt(i);
        if (member->GetName().Equals(name)) {
            return member->GetValue();
        }
    }
    return nullptr;
}

BlString BlJsonObject::GetMemberNameAt(int32_t index) const {
    BlJsonMember* member = MemberAt(index);
    return member != nullptr ? member->GetName() : BlString();
}

BlJsonElement* BlJsonObject::GetMemberElementAt(int32_t index) const {
    BlJsonMember* member = MemberAt(index);
    return member != nullptr ? member->GetValue() : nullptr;
}
