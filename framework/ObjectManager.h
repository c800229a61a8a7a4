#pragma once

// Ownership of memory that may lie inside a loaded package.
//
// Objects, texts and element tables read from a package live in that package's
// single buffer and belong to it. Every release asks the object manager which
// package, if any, holds the pointer: heap memory is deleted, package memory is
// left alone, and a package object has its destructor run in place only when its
// package agrees (once, while the package unloads).

class Package;

class ObjectManager {
public:
    // The singleton, created on first use.
    static ObjectManager* GetInstance();

    // The package whose buffer holds p, or null (also for a null p).
    Package* GetOwner(const void* p) const;

    // Asks the owning package whether the object at p may be destroyed now.
    // True only once per object and only while the package unloads.
    static bool DeleteRequest(Package* owner, const void* p);

    // The way ownership questions are answered. Without packages loaded nothing
    // is owned; the package registry (and tests) install their own answers here.
    struct OwnershipHooks {
        Package* (*getOwner)(const void* p);
        bool (*deleteRequest)(Package* owner, const void* p);
    };
    // Installs hooks (null restores "no package owns anything"); returns the previous ones.
    static const OwnershipHooks* SetOwnershipHooks(const OwnershipHooks* hooks);

private:
    ObjectManager() = default;
};

// The release rule for one object: a package-owned object is destroyed in place
// when its package agrees and never freed; any other non-null object is deleted.
// The pointer is nulled either way.
template <class T> void SafeRelease(T*& p) {
    if (Package* owner = ObjectManager::GetInstance()->GetOwner(p)) {
        if (ObjectManager::DeleteRequest(owner, p)) {
            p->~T();
        }
    } else {
        delete p;
    }
    p = nullptr;
}

// The release rule for memory without a destructor (an array from new[], the
// units of a text, an element table): deleted unless a package owns it.
template <class T> void SafeReleaseBlock(T*& p) {
    if (p != nullptr && ObjectManager::GetInstance()->GetOwner(p) == nullptr) {
        delete[] p;
    }
    p = nullptr;
}
