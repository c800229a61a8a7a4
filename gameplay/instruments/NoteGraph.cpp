/*
 * Builds the fixed node tree of one note and moves its trail between the trail and held-trail
 * layers. The constructor links the graph's own nodes once. SetLayerRootNodes hangs the two roots
 * on the lane's layers, SetMeshes puts shared meshes at the leaves, and the positioning calls
 * write fixed-point translations and z scalings. MoveToLayer0A and MoveToLayer0 swap the body
 * scaling for a segment chain and back, and mBodyReplacement remembers the chain while it is in
 * place.
 */
#include "gameplay/instruments/NoteGraph.h"

#include "game/Utilities.h"

namespace {

// Converts depths and z factors to VnFixed. x and y scale stay 1, so only the trail's length
// changes.
FVec3 Z(float z) {
    return FVec3{VnFixed(0), VnFixed(0), VnFixed::FromFloat(z)};
}
FVec3 ScaleZ(float s) {
    return FVec3{VnFixed(1), VnFixed(1), VnFixed::FromFloat(s)};
}

} // namespace

NoteGraph::NoteGraph() {
    // The tip and body groups are siblings under one trail group, so the single trail offset moves
    // both.
    mTrailRoot.SetChild(&mTrailOffset);
    mTrailOffset.SetChild(&mTrailGroup);
    mTrailGroup.InsertChild(&mTipGroup);
    mTrailGroup.InsertChild(&mBodyGroup);
    mTipGroup.InsertChild(&mTipScaling);
    mBodyGroup.InsertChild(&mBodyOffset);
    mBodyOffset.SetChild(&mBodyScaling);
    mGemRoot.SetChild(&mGemGroup);
}

NoteGraph::~NoteGraph() {
    // Unlinks from the layers first, then every inner link, so no shared mesh or layer is left
    // holding a node of this graph.
    SetLayerRootNodes(nullptr, nullptr, nullptr);
    DetachFrom(mActiveTrailParent, &mTrailRoot);
    mTrailRoot.SetChild(nullptr);
    mTrailOffset.SetChild(nullptr);
    Utilities::EmptyGroupNode(&mTrailGroup);
    Utilities::EmptyGroupNode(&mTipGroup);
    mTipScaling.SetChild(nullptr);
    Utilities::EmptyGroupNode(&mBodyGroup);
    mBodyOffset.SetChild(nullptr);
    mBodyScaling.SetChild(nullptr);
    Utilities::EmptyGroupNode(&mGemGroup);
    mGemRoot.SetChild(nullptr);
}

void NoteGraph::DetachFrom(GroupNode* parent, Node* child) {
    // Removing is skipped when the parent is null or has no children.
    if (parent != nullptr && parent->GetNumChildren() > 0) {
        parent->RemoveChild(child);
    }
}

void NoteGraph::SetLayerRootNodes(GroupNode* trailParent, GroupNode* activeTrailParent,
                                  GroupNode* noteParent) {
    // A non-null trail layer gets the root inserted; a null one detaches the root from the trail
    // layer held before.
    if (trailParent != nullptr) {
        trailParent->InsertChild(&mTrailRoot);
    } else {
        DetachFrom(mTrailParent, &mTrailRoot);
    }
    // The held-trail layer is never attached here; a null one detaches the root in case the trail
    // was held.
    if (activeTrailParent == nullptr) {
        DetachFrom(mActiveTrailParent, &mTrailRoot);
    }
    if (noteParent != nullptr) {
        noteParent->InsertChild(&mGemRoot);
    } else {
        DetachFrom(mNoteParent, &mGemRoot);
    }
    mTrailParent = trailParent;
    mActiveTrailParent = activeTrailParent;
    mNoteParent = noteParent;
}

void NoteGraph::SetMeshes(GroupNode* gem, GroupNode* body, GroupNode* tip) {
    // The previous gem mesh, if any, sits at index 0 and is removed first. A non-null gem does not
    // make a hidden group visible again.
    if (mGemGroup.GetNumChildren() > 0) {
        mGemGroup.RemoveChildAt(0);
    }
    if (gem != nullptr) {
        mGemGroup.InsertChild(gem);
    } else {
        mGemGroup.SetVisible(false);
    }
    // A null body or tip leaves its scaling node with no child.
    mBodyScaling.SetChild(body);
    mTipScaling.SetChild(tip);
}

GroupNode* NoteGraph::GetGemMesh() const {
    // The child is returned as a GroupNode, since SetMeshes only inserts GroupNode meshes.
    return mGemGroup.GetNumChildren() > 0 ? static_cast<GroupNode*>(mGemGroup.GetChild(0))
                                          : nullptr;
}

void NoteGraph::SetTrailPosition(float z) {
    mTrailOffset.SetPosition(Z(z));
}
void NoteGraph::SetTrailBodyPosition(float z) {
    mBodyOffset.SetPosition(Z(z));
}
void NoteGraph::ScaleTip(float s) {
    mTipScaling.SetScaling(ScaleZ(s));
}
void NoteGraph::ScaleBody(float s) {
    mBodyScaling.SetScaling(ScaleZ(s));
}

void NoteGraph::SetRootPosition(float z) {
    // The gem and trail roots move together, so the trail stays with its gem.
    mGemRoot.SetPosition(Z(z));
    mTrailRoot.SetPosition(Z(z));
}

void NoteGraph::MoveToLayer0A(GroupNode* replacement, GroupNode* tip) {
    mBodyReplacement = replacement;
    // The trail leaves the trail layer before it joins the held-trail layer; without a held-trail
    // layer it ends up on neither.
    DetachFrom(mTrailParent, &mTrailRoot);
    if (mActiveTrailParent != nullptr) {
        mActiveTrailParent->InsertChild(&mTrailRoot);
    }
    if (replacement != nullptr) {
        // The chain takes the body scaling's place as the body offset's child.
        mBodyOffset.SetChild(replacement);
    }
    if (tip != nullptr) {
        mTipScaling.SetChild(tip);
    }
}

void NoteGraph::MoveToLayer0() {
    // The released trail stays on the highway in the trail layer until the note is done
    // (also a one-eighth trail, which has no chain).
    DetachFrom(mActiveTrailParent, &mTrailRoot);
    // The trail returns to the trail layer only when both layers are known.
    if (mTrailParent != nullptr && mActiveTrailParent != nullptr) {
        mTrailParent->InsertChild(&mTrailRoot);
    }
    mBodyOffset.SetChild(&mBodyScaling);
    mBodyReplacement = nullptr;
}

void NoteGraph::ResetTrailBody() {
    // Restores the body the same way MoveToLayer0 does, without changing layers.
    mBodyOffset.SetChild(&mBodyScaling);
    mBodyReplacement = nullptr;
}
