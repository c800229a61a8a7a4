#pragma once

#include <cstdint>

#include "songs/HeldPackage.h"
#include "songs/PackageIdsGenerated.h"

class SkinnedMeshNode;

// A band member as a 3D figure: the skinned mesh of one of the four members, taken from the
// characters package (0x1f803f, entry id x 3 + 14). Members 0 and 1 are men, 2 and 3 women.
// Load requests the package, IsLoaded polls it, GetEntryPoints takes the mesh (null when the
// entry is not a skinned mesh), Unload gives the package back and forgets the mesh. An id
// outside 0 to 3 is refused: nothing is requested and the member has no id. The mesh belongs
// to the package. Main thread only.
class Character {
public:
    enum Id : int32_t { kFirstMan = 0, kSecondMan = 1, kFirstWoman = 2, kSecondWoman = 3 };
    static constexpr int32_t kCount = 4;
    static constexpr PackageId kPackageId = PackageIds::kCharacters;

    // The entries of a member in the characters package.
    static int AnimationEntry(int32_t id) { return id * 3 + CharactersEntries::kReaction; }
    static int DurationEntry(int32_t id) { return id * 3 + CharactersEntries::kReactionDuration; }
    static int MeshEntry(int32_t id) { return id * 3 + CharactersEntries::kSkinnedMesh; }
    static bool IsValidId(int32_t id) { return id >= 0 && id < kCount; }

    Character() = default;
    virtual ~Character() = default;
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    void Load(int32_t id);
    bool IsLoaded() const { return mPackage.IsLoaded(); }
    bool HasLoadFailed() const { return mPackage.HasLoadFailed(); }
    void GetEntryPoints();
    void Unload();

    SkinnedMeshNode* GetMesh() const { return mMesh; }
    // -1 before a valid Load.
    int32_t GetId() const { return mId; }
    bool IsMale() const { return mId == kFirstMan || mId == kSecondMan; }

private:
    HeldPackage mPackage{kPackageId};
    int32_t mId = -1;
    SkinnedMeshNode* mMesh = nullptr;
};
