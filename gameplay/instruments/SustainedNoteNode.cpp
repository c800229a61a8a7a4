/*
 * Builds and maintains one segment's node tree. The normal and overdrive trails each wrap a holder
 * that carries at most one mesh. A translation node places a holder for the next segment at this
 * segment's length. SetMeshes swaps meshes, the visibility setters walk the whole chain through
 * those next holders, and Reset and the destructor empty every holder.
 */
#include "gameplay/instruments/SustainedNoteNode.h"

#include "game/Utilities.h"

namespace {

// Child 0 is removed first, so a holder never keeps more than one mesh; with a null mesh the
// holder is left empty and hidden.
void SetMesh(GroupNode& holder, GroupNode* mesh) {
    if (holder.GetNumChildren() > 0) {
        holder.RemoveChildAt(0);
    }
    if (mesh != nullptr) {
        holder.InsertChild(mesh);
        holder.SetVisible(true);
    } else {
        holder.SetVisible(false);
    }
}

} // namespace

// Tree: this → trails → holders → mesh, and this → mOffset → mNextHolder → next node. Both trails
// start hidden until a visibility setter shows them.
SustainedNoteNode::SustainedNoteNode() : GroupNode(8) {
    InsertChild(&mNormalTrail);
    InsertChild(&mOverdriveTrail);
    InsertChild(&mOffset);
    mNormalTrail.InsertChild(&mNormalHolder);
    mOverdriveTrail.InsertChild(&mOverdriveHolder);
    mOffset.SetChild(&mNextHolder);
    mNormalTrail.SetVisible(false);
    mOverdriveTrail.SetVisible(false);
}

// The holders are emptied before their trails and mOffset's child is cleared, so the shared meshes
// and the pooled next node are taken out of this tree before it is emptied.
SustainedNoteNode::~SustainedNoteNode() {
    Utilities::EmptyGroupNode(&mNormalHolder);
    Utilities::EmptyGroupNode(&mOverdriveHolder);
    Utilities::EmptyGroupNode(&mNormalTrail);
    Utilities::EmptyGroupNode(&mOverdriveTrail);
    Utilities::EmptyGroupNode(&mNextHolder);
    mOffset.SetChild(nullptr);
    Utilities::EmptyGroupNode(this);
}

void SustainedNoteNode::SetNodeNodePosition(float z) {
    mOffset.SetPosition(FVec3{VnFixed(0), VnFixed(0), VnFixed::FromFloat(z)});
}

void SustainedNoteNode::SetMeshes(GroupNode* normal, GroupNode* overdrive) {
    SetMesh(mNormalHolder, normal);
    SetMesh(mOverdriveHolder, overdrive);
}

GroupNode* SustainedNoteNode::GetNormalMesh() const {
    return mNormalHolder.GetNumChildren() > 0 ? static_cast<GroupNode*>(mNormalHolder.GetChild(0))
                                              : nullptr;
}

GroupNode* SustainedNoteNode::GetOverdriveMesh() const {
    return mOverdriveHolder.GetNumChildren() > 0
               ? static_cast<GroupNode*>(mOverdriveHolder.GetChild(0))
               : nullptr;
}

// A node already held is not removed first, and GetChildNode reads only child 0.
void SustainedNoteNode::AddChildNode(SustainedNoteNode* child) {
    if (child != nullptr) {
        mNextHolder.InsertChild(child);
    }
}

SustainedNoteNode* SustainedNoteNode::GetChildNode() const {
    return mNextHolder.GetNumChildren() > 0
               ? static_cast<SustainedNoteNode*>(mNextHolder.GetChild(0))
               : nullptr;
}

void SustainedNoteNode::SetTrailVisible(bool visible) {
    // The loop follows GetChildNode, so a chain of three segments sets three trails.
    for (SustainedNoteNode* node = this; node != nullptr; node = node->GetChildNode()) {
        node->mNormalTrail.SetVisible(visible);
    }
}

void SustainedNoteNode::SetTrailOverdriveVisible(bool visible) {
    for (SustainedNoteNode* node = this; node != nullptr; node = node->GetChildNode()) {
        node->mOverdriveTrail.SetVisible(visible);
    }
}

void SustainedNoteNode::Reset() {
    Utilities::EmptyGroupNode(&mNormalHolder);
    Utilities::EmptyGroupNode(&mOverdriveHolder);
    // Only the link is dropped; the next node itself is not reset here.
    Utilities::EmptyGroupNode(&mNextHolder);
    mNormalTrail.SetVisible(false);
    mOverdriveTrail.SetVisible(false);
    SetNodeNodePosition(0.0f);
}
