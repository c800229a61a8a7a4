#pragma once

#include <cstdint>

#include "framework/BlString.h"
#include "framework/BlVector.h"
#include "framework/BlockPool.h"
#include "framework/HashIndex.h"

// The JSON element tree. Elements are created with new and destroyed through the
// virtual destructor; an array owns its elements, an object its members, and a
// member its value. Elements and members take their memory from the block pool: a
// tree of many small nodes is built and dropped without a heap call for each.

class BlJsonElement {
public:
    enum Type { kNull = 0, kBoolean = 1, kNumber = 2, kString = 3, kArray = 4, kObject = 5 };

    BLOCK_POOL_ALLOCATED

    BlJsonElement() = default;
    virtual ~BlJsonElement();
    BlJsonElement(const BlJsonElement&) = delete;
    BlJsonElement& operator=(const BlJsonElement&) = delete;

    virtual int GetType() const = 0;

    BlJsonElement* GetParentElement() const { return mParent; }
    void SetParentElement(BlJsonElement* parent) { mParent = parent; }

private:
    BlJsonElement* mParent = nullptr;
};

class BlJsonNull final : public BlJsonElement {
public:
    int GetType() const override { return kNull; }
};

class BlJsonBoolean final : public BlJsonElement {
public:
    explicit BlJsonBoolean(bool value) : mValue(value) {}
    int GetType() const override { return kBoolean; }
    bool GetValue() const { return mValue; }

private:
    bool mValue;
};

class BlJsonNumber final : public BlJsonElement {
public:
    explicit BlJsonNumber(double value) : mValue(value) {}
    int GetType() const override { return kNumber; }
    double GetValue() const { return mValue; }

private:
    double mValue;
};

class BlJsonString final : public BlJsonElement {
public:
    BlJsonString() = default;
    explicit BlJsonString(const BlString& value) : mValue(value) {}
    explicit BlJsonString(BlString&& value) : mValue(static_cast<BlString&&>(value)) {}
    int GetType() const override { return kString; }
    const BlString& GetValue() const { return mValue; }
    void SetValue(const BlString& value) { mValue.Assign(value); }
    int32_t GetLength() const { return mValue.GetLength(); }
    char16_t GetCharAt(int32_t index) const { return mValue.GetCharAt(index); }

private:
    BlString mValue;
};

class BlJsonArray final : public BlJsonElement {
public:
    BlJsonArray();
    // Deletes the elements from the last to the first.
    ~BlJsonArray() override;
    int GetType() const override { return kArray; }

    // Takes ownership and becomes the element's parent (a null element is ignored).
    void Append(BlJsonElement* element);
    int32_t GetSize() const { return mElements.GetSize(); }
    bool IsEmpty() const { return mElements.IsEmpty(); }
    // The element at index, or null outside 0 .. size - 1.
    BlJsonElement* GetElementAt(int32_t index) const {
        return static_cast<BlJsonElement*>(mElements.GetAt(index));
    }

private:
    BlVector mElements;
};

// A named value of an object; it owns its value.
class BlJsonMember final {
public:
    BLOCK_POOL_ALLOCATED

    BlJsonMember(const BlString& name, BlJsonElement* value);
    // Takes the other's name and value (the other then holds neither).
    BlJsonMember(BlJsonMember&& other) noexcept
        : mName(static_cast<BlString&&>(other.mName)), mValue(other.mValue) {
        other.mValue = nullptr;
    }
    virtual ~BlJsonMember();
    BlJsonMember(const BlJsonMember&) = delete;
    BlJsonMember& operator=(const BlJsonMember&) = delete;

    const BlString& GetName() const { return mName; }
    BlJsonElement* GetValue() const { return mValue; }
    // Deletes the old value (unless it is the one being set) and keeps the new one.
    void SetValue(BlJsonElement* value);

private:
    BlString mName;
    BlJsonElement* mValue;
};

class BlJsonObject final : public BlJsonElement {
public:
    BlJsonObject();
    // Deletes the members from the last to the first.
    ~BlJsonObject() override;
    int GetType() const override { return kObject; }

    // Replaces the value of the member of that name (which keeps its place) or
    // appends a new member; the object becomes the value's parent and owns it.
    void SetMember(const BlString& name, BlJsonElement* value);
    // The value of the first member of that name, or null.
    BlJsonElement* FindMember(const BlString& name) const;
    int32_t GetMemberCount() const { return mCount; }
    // By position in insertion order; index must lie in 0 .. count - 1.
    BlString GetMemberNameAt(int32_t index) const;
    BlJsonElement* GetMemberElementAt(int32_t index) const;
    // The member itself (its name and value without a copy); null outside 0 .. count - 1.
    const BlJsonMember* GetMemberAt(int32_t index) const { return MemberAt(index); }

private:
    friend class BlJsonWriter; // reads the names in place
    friend class BlJsonParser; // appends members it knows to be new

    // Appends a member whose name the object does not hold (the caller knows it).
    void AppendNewMember(const BlString& name, BlJsonElement* value);

    // Objects of this many members or more find names through an index beside the ordered
    // list, so that a reply with many names parses in linear time.
    static constexpr int32_t kIndexedFrom = 16;

    BlJsonMember* MemberAt(int32_t index) const {
        return index >= 0 && index < mCount ? mMembers + index : nullptr;
    }
    // The position of the member of that name, or -1.
    int32_t Position(const BlString& name) const;
    void IndexMember(int32_t position);
    // Appends a member to the list (growing it first when it is full).
    void AddToList(const BlString& name, BlJsonElement* value);

    // The members in insertion order, side by side in one block of the pool; the block starts
    // at kFirstCapacity members and grows by kGrowthStep, or by the count when that is more.
    static constexpr int32_t kFirstCapacity = 8;
    static constexpr int32_t kGrowthStep = 16;
    BlJsonMember* mMembers = nullptr;
    int32_t mCount = 0;
    int32_t mCapacity = 0;
    HashIndex<int32_t> mIndex; // positions by name, once the object is indexed
};

// The hash of a text's units, as the member index uses it.
uint32_t HashText(const BlString& text);
