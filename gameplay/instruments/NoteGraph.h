#pragma once

#include "graphics/Node.h"

// The scene graph of one gem on the highway, held by value in each pooled note. Two halves
// move along the highway with the note: the gem (gem root -> gem group -> gem mesh), attached
// to the lane's note layer, and the trail of a sustain (trail root -> trail offset -> trail
// group -> {tip group -> tip scaling -> tip mesh; body group -> body offset -> body scaling ->
// body mesh}), attached to the trail layer, or to the held-trail layer while the sustain is
// held (then a chain of trail segments may stand in for the stretched body).
//
// The meshes and the layer groups are shared package nodes and never belong to the graph;
// its destructor undoes every link before its own nodes go, so no shared node is destroyed
// with it. Main thread only.
class NoteGraph {
public:
    NoteGraph();
    virtual ~NoteGraph();
    NoteGraph(const NoteGraph&) = delete;
    NoteGraph& operator=(const NoteGraph&) = delete;

    TranslationNode* GetLayer0AnimatedNode() { return &mGemRoot; }
    TranslationNode* GetLayer1AnimatedNode() { return &mTrailRoot; }

    // Attaches the trail root to the trail layer and the gem root to the note layer; a null
    // layer detaches from the one held. The held-trail layer is only remembered.
    void SetLayerRootNodes(GroupNode* trailParent, GroupNode* activeTrailParent,
                           GroupNode* noteParent);
    // The three meshes of a skin; a null gem hides the gem group, a null body or tip hides
    // its scaling node. Visibility is otherwise left to the note.
    void SetMeshes(GroupNode* gem, GroupNode* body, GroupNode* tip);

    void SetNoteVisible(bool visible) { mGemGroup.SetVisible(visible); }
    void SetTrailBodyVisible(bool visible) { mBodyGroup.SetVisible(visible); }
    void SetTrailTipVisible(bool visible) { mTipGroup.SetVisible(visible); }
    bool IsNoteVisible() const { return mGemGroup.IsVisible(); }
    bool IsTrailBodyVisible() const { return mBodyGroup.IsVisible(); }
    bool IsTrailTipVisible() const { return mTipGroup.IsVisible(); }

    void SetTrailPosition(float z);
    void SetTrailBodyPosition(float z);
    void ScaleTip(float s);
    void ScaleBody(float s);
    float GetTipScale() const { return mTipScaling.GetScaling().z.ToFloat(); }
    float GetBodyScale() const { return mBodyScaling.GetScaling().z.ToFloat(); }
    float GetTrailPosition() const { return mTrailOffset.GetPosition().z.ToFloat(); }

    // Both roots to (0, 0, z): how far along the highway the note is.
    void SetRootPosition(float z);
    float GetRootPosition() const { return mGemRoot.GetPosition().z.ToFloat(); }

    // The held sustain: the trail moves to the held-trail layer, the chain (when given)
    // replaces the body scaling and the held tip (when given) the tip mesh.
    void MoveToLayer0A(GroupNode* replacement, GroupNode* tip);
    // Back from the held-trail layer; the body scaling is the body again.
    void MoveToLayer0();
    void ResetTrailBody();

    GroupNode* GetGemMesh() const;
    Node* GetBodyNode() const { return mBodyOffset.GetChild(); }
    GroupNode* GetTrailParent() const { return mTrailParent; }
    GroupNode* GetNoteParent() const { return mNoteParent; }

private:
    static void DetachFrom(GroupNode* parent, Node* child);

    GroupNode* mTrailParent = nullptr;
    TranslationNode mTrailRoot;
    TranslationNode mTrailOffset;
    GroupNode mTrailGroup{8};
    GroupNode mTipGroup{8};
    ScalingNode mTipScaling;
    GroupNode mBodyGroup{8};
    TranslationNode mBodyOffset;
    ScalingNode mBodyScaling;
    GroupNode* mActiveTrailParent = nullptr;
    GroupNode* mBodyReplacement = nullptr;
    GroupNode* mNoteParent = nullptr;
    GroupNode mGemGroup{8};
    TranslationNode mGemRoot;
};
