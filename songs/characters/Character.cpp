/*
 * Loads one band member's skinned mesh: Load requests the package only for a valid id,
 * GetEntryPoints takes the mesh once the package is in, and Unload drops both.
 */
#include "songs/characters/Character.h"

#include "graphics/SkinnedMesh.h"
#include "songs/PackageEntries.h"

void Character::Load(int32_t id) {
    Unload();
    if (!IsValidId(id)) {
        mId = -1;
        return;
    }
    mId = id;
    mPackage.Request();
}

void Character::GetEntryPoints() {
    mMesh = IsValidId(mId)
                ? PackageEntries::Get<SkinnedMeshNode>(mPackage.GetHandle(), MeshEntry(mId))
                : nullptr;
}

void Character::Unload() {
    mMesh = nullptr;
    mPackage.Release();
}
