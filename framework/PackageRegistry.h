#pragma once

#include <cstdint>

class Package;

// The registry of package buffers behind ObjectManager::GetOwner: every package whose buffer
// exists, kept sorted by buffer address so that the owner of any pointer is found by binary
// search. Buffers never overlap, so the package that holds a pointer is unique.
class PackageRegistry {
public:
    // Adds a package whose buffer was just allocated (and installs the ownership answers of
    // the object manager on first use).
    static void Register(Package* package);
    // Removes a package; nothing when it is not registered.
    static void Unregister(Package* package);
    // The package whose buffer holds p (start <= p < start + size), else null.
    static Package* FindOwner(const void* p);
    static int32_t GetCount();
    // The registered package at `index` (0 .. count - 1, in buffer order), else null.
    static Package* GetAt(int32_t index);
    // Unloads every registered package (the end of the program: their objects' destructors
    // run). A package that stays registered after its unload is left alone.
    static void UnloadAll();
    static bool IsRegistered(const Package* package);
};
