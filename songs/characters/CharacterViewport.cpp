/*
 * Builds and runs a member's 3D view. The view's package, the member's mesh and its animation load
 * together, Initialize rebuilds the scene from them and starts the chain, and Unload undoes the
 * work. The root group holds the mesh and the prop group, and the prop group holds the prop. The
 * view deletes only its two groups.
 */
#include "songs/characters/CharacterViewport.h"

#include "graphics/MeshNode.h"
#include "graphics/Node.h"
#include "graphics/SkinnedMesh.h"
#include "songs/PackageEntries.h"

CharacterViewport::CharacterViewport() : mRoot(new GroupNode(8)), mPropGroup(new GroupNode(8)) {}

CharacterViewport::~CharacterViewport() {
    Unload();
    delete mRoot;
    delete mPropGroup;
}

void CharacterViewport::Load(int32_t characterId) {
    mPackage.Request();
    mCharacter.Load(characterId);
    mController.Load(characterId);
}

bool CharacterViewport::IsLoaded() const {
    return mCharacter.IsLoaded() && mController.IsLoaded() && mPackage.IsLoaded();
}

bool CharacterViewport::HasLoadFailed() const {
    return mCharacter.HasLoadFailed() || mController.HasLoadFailed() || mPackage.HasLoadFailed();
}

void CharacterViewport::GetEntryPoints() {
    mCharacter.GetEntryPoints();
    mController.GetEntryPoints();
    mProp = PackageEntries::Get<MeshNode>(mPackage.GetHandle(), 0);
}

void CharacterViewport::Initialize(int32_t viewportId, int32_t animationId, bool showProp) {
    // Calling Initialize again starts from an empty scene instead of adding the nodes a second
    // time.
    DetachScene();
    const Viewport3D* layout =
        viewportId >= 0 && viewportId < kTemplateCount
            ? PackageEntries::Get<Viewport3D>(mPackage.GetHandle(), viewportId + 1)
            : nullptr;
    if (layout != nullptr) {
        SetRect(layout->GetLeft(), layout->GetTop(), layout->GetWidth(), layout->GetHeight());
        const GLWindowImp& window = layout->GetCameraWindow();
        GetCameraWindow().SetEye(window.GetEyePosition(), window.GetEyeOrientation());
        SetWindowClipping(VnFixed::FromFloat(layout->GetWindowFrontDistance()),
                          VnFixed::FromFloat(layout->GetWindowBackDistance()));
        // Setting one half size clears the other: only the one the template uses is taken.
        if (layout->GetWindowHalfHeight() != 0.0f) {
            SetWindowHalfHeight(VnFixed::FromFloat(layout->GetWindowHalfHeight()));
        } else {
            SetWindowHalfWidth(VnFixed::FromFloat(layout->GetWindowHalfWidth()));
        }
        SetWindowCentre(layout->GetWindowCentreX(), layout->GetWindowCentreY());
    }
    if (SkinnedMeshNode* mesh = mCharacter.GetMesh()) {
        mRoot->InsertChild(mesh);
    }
    mRoot->InsertChild(mPropGroup);
    if (mProp != nullptr) {
        mPropGroup->InsertChild(mProp);
    }
    // The prop group always stays in the scene; showProp only hides or shows it.
    mPropGroup->SetVisible(showProp);
    SetSceneGraph(mRoot);
    mController.SetupAnimation(&mCharacter, animationId);
    RegisterInGlobalTime();
}

void CharacterViewport::DetachScene() {
    while (mPropGroup->GetNumChildren() > 0) {
        mPropGroup->RemoveChildAt(mPropGroup->GetNumChildren() - 1);
    }
    while (mRoot->GetNumChildren() > 0) {
        mRoot->RemoveChildAt(mRoot->GetNumChildren() - 1);
    }
    SetSceneGraph(nullptr);
}

void CharacterViewport::Unload() {
    // The scene is taken apart before the packages are given back, because its nodes belong to
    // those packages.
    DetachScene();
    UnRegisterInGlobalTime();
    mProp = nullptr;
    mPackage.Release();
    mCharacter.Unload();
    mController.Unload();
}

void CharacterViewport::OnTime(int32_t total, int32_t delta) {
    Viewport3D::OnTime(total, delta);
    // Redrawing on every tick shows the animation as its clock advances.
    Invalidate();
}
