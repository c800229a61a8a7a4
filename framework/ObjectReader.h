#pragma once

#include <cstdint>
#include <new>

class Package;

// Package type ids run from 1 to 116. Each id has one row in the type table: the size one
// counted value adds to a package buffer, and, for ids the reader can build, how to build,
// read and destroy an object of that id. Libraries above the framework add the rows of their
// own classes at start-up (TypeTable::Register); an id without a reader is refused when it
// appears inline, so a package that needs a class that is not linked fails to load cleanly.

constexpr int kTypeIdCount = 117;

struct TypeRow {
    // Bytes one counted value of this id adds to the buffer. -1: the size is not known yet
    // (the class's library has not registered it); a package that counts such an id fails.
    int32_t size = 0;
    // Alignment of an object of this id built at the cursor (4 for plain cells).
    int32_t align = 4;
    // Builds the value or object at the package's cursor and reads its body. Returns the
    // address of what it built, or null when nothing was built. Null: the id is not readable.
    void* (*read)(Package& package) = nullptr;
    // Runs the destructor of an object of this id in place. Null: nothing to destroy.
    void (*destruct)(void* object) = nullptr;
    // Id of the base class (0: none). A pointer field that expects a base id accepts
    // objects of every id whose chain of bases reaches it.
    int32_t base = 0;
};

class TypeTable {
public:
    // The row of an id; ids outside 1..116 give an empty row (size 0, no reader).
    static const TypeRow& Get(int typeId);
    // Replaces the row of an id; false for ids outside 1..116.
    static bool Register(int typeId, const TypeRow& row);
    // Whether an object of id `actual` may stand where id `expected` is expected (0
    // expects anything; an id is a kind of itself and of the bases in its chain).
    static bool IsKindOf(int actual, int expected);

    // Row for a class the reader builds: default constructor at the cursor, then
    // T::OnSerialize(Package&); the destructor at unload.
    template <class T> static bool RegisterClass(int typeId, int baseId = 0);
    // Row for a class read by a free function (for classes whose package form lives
    // outside the class): default constructor, then read(object, package).
    template <class T>
    static bool RegisterClass(int typeId, void (*read)(T&, Package&), int baseId = 0);
    // Row for a base class that only sizes the buffer (never inline).
    template <class T> static bool RegisterSizeOnly(int typeId, int baseId = 0) {
        TypeRow row;
        row.base = baseId;
        row.size = static_cast<int32_t>(sizeof(T));
        row.align = static_cast<int32_t>(alignof(T));
        return Register(typeId, row);
    }

    // Builds an object of a class at the package's cursor (aligned for the class).
    // Null when the package cannot place it (the load has then failed).
    template <class T> static T* Construct(Package& package);
    template <class T> static void DestroyInPlace(void* object) { static_cast<T*>(object)->~T(); }
};

// The object reader: builds the value or object of the given id at the package's cursor and
// reads it. Null when the id is not readable or the package cannot place it; the package's
// load is then marked failed.
class ObjectReader {
public:
    static void* Read(Package* package, signed char typeId);
};

// Runs the in-place destructor of a package object of the given id; frees no memory.
void Destruct(void* object, signed char typeId);

// Fills sizes[0..116] (cleared by the caller) with the buffer size of one value of each id;
// ids whose size is not known yet get -1.
void GetObjectSizes(int* sizes);

// ---------------------------------------------------------------------------------------------

// Placement helpers the templates need from the package (defined in Package.cpp).
void* PackagePlaceObject(Package& package, int32_t size, int32_t align);

template <class T> T* TypeTable::Construct(Package& package) {
    void* at = PackagePlaceObject(package, static_cast<int32_t>(sizeof(T)),
                                  static_cast<int32_t>(alignof(T)));
    return at == nullptr ? nullptr : new (at) T;
}

namespace detail {
template <class T> struct MemberReader {
    static void* Read(Package& package) {
        T* object = TypeTable::Construct<T>(package);
        if (object != nullptr) {
            object->OnSerialize(package);
        }
        return object;
    }
};
template <class T> struct FreeReader {
    static inline void (*function)(T&, Package&) = nullptr;
    static void* Read(Package& package) {
        T* object = TypeTable::Construct<T>(package);
        if (object != nullptr && function != nullptr) {
            function(*object, package);
        }
        return object;
    }
};
} // namespace detail

template <class T> bool TypeTable::RegisterClass(int typeId, int baseId) {
    TypeRow row;
    row.base = baseId;
    row.size = static_cast<int32_t>(sizeof(T));
    row.align = static_cast<int32_t>(alignof(T) < 4 ? 4 : alignof(T));
    row.read = &detail::MemberReader<T>::Read;
    row.destruct = &TypeTable::DestroyInPlace<T>;
    return Register(typeId, row);
}

template <class T>
bool TypeTable::RegisterClass(int typeId, void (*read)(T&, Package&), int baseId) {
    detail::FreeReader<T>::function = read;
    TypeRow row;
    row.base = baseId;
    row.size = static_cast<int32_t>(sizeof(T));
    row.align = static_cast<int32_t>(alignof(T) < 4 ? 4 : alignof(T));
    row.read = &detail::FreeReader<T>::Read;
    row.destruct = &TypeTable::DestroyInPlace<T>;
    return Register(typeId, row);
}
