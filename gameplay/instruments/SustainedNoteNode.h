#pragma once

#include "graphics/Node.h"

// One segment of a held sustain trail: a group showing one shared segment mesh (one to four
// eighth notes long) in the normal or the overdrive look, carrying the next segment of the
// chain at its own length behind it. The meshes are shared package nodes and never belong to
// the node; the next node belongs to the pool. Pooled by SustainedNoteNodeGenerator.
// Main thread only.
class SustainedNoteNode : public GroupNode {
public:
    SustainedNoteNode();
    ~SustainedNoteNode() override;

    // Where the next segment starts (this segment's length).
    void SetNodeNodePosition(float z);
    float GetNodePosition() const { return mOffset.GetPosition().z.ToFloat(); }
    // The segment meshes of both looks; a null mesh hides its holder.
    void SetMeshes(GroupNode* normal, GroupNode* overdrive);
    void AddChildNode(SustainedNoteNode* child);
    SustainedNoteNode* GetChildNode() const;
    // Visibility of the normal (or overdrive) look of this node and every node after it.
    void SetTrailVisible(bool visible);
    void SetTrailOverdriveVisible(bool visible);
    bool IsTrailVisible() const { return mNormalTrail.IsVisible(); }
    bool IsTrailOverdriveVisible() const { return mOverdriveTrail.IsVisible(); }
    GroupNode* GetNormalMesh() const;
    GroupNode* GetOverdriveMesh() const;
    // No meshes, no next node, both looks hidden, offset 0.
    void Reset();

private:
    GroupNode mNormalHolder{8};
    GroupNode mOverdriveHolder{8};
    GroupNode mNormalTrail{8};
    GroupNode mOverdriveTrail{8};
    TranslationNode mOffset;
    GroupNode mNextHolder{8};
};
