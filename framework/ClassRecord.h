#pragma once

#include <cstdint>

// Class records: the run-time class identity of framework objects.
//
// Every framework class with a package type id T owns word T of the class table.
// The address of that word is the class's record; the word itself holds the
// record of the parent class (null for a class without a framework parent).
// A class links its record with a static `AsClass()`, and objects answer with a
// virtual `GetClass()`:
//
//     ClassRecord const* Derived::AsClass() { return LinkClass(kTypeId, Base::AsClass()); }
//     ClassRecord const* Derived::GetClass() const { return AsClass(); }
//
// An object is a kind of class K when the walk from its GetClass() through the
// parent links reaches K::AsClass().

struct ClassRecord {
    ClassRecord const* parent;
};

// Package type ids run from 1 to 116.
inline constexpr int kClassTableSize = 117;

inline ClassRecord gClassTable[kClassTableSize] = {};

// Stores the parent link in the record of `typeId` and returns that record.
inline ClassRecord const* LinkClass(int typeId, ClassRecord const* parent) {
    ClassRecord* record = &gClassTable[typeId];
    record->parent = parent;
    return record;
}

inline bool IsKindOf(ClassRecord const* cls, ClassRecord const* kind) {
    for (; cls != nullptr; cls = cls->parent) {
        if (cls == kind) {
            return true;
        }
    }
    return false;
}

// The object as a K when it is a kind of K, else null.
template <class K, class T> K* AsKind(T* object) {
    if (object != nullptr && IsKindOf(object->GetClass(), K::AsClass())) {
        return static_cast<K*>(object);
    }
    return nullptr;
}
