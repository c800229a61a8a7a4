#pragma once

#include <cstdint>

#include "framework/Array.h"
#include "framework/ClassRecord.h"

class KeyFrameSequence;
class Node;
class Package;
class TimeSystem;

// An array of key-frame sequences that animates a skinned mesh's skeleton or a chain of
// transform nodes.
class VnAnimation {
public:
    static constexpr int kTypeId = 106;

    VnAnimation() = default;
    virtual ~VnAnimation();
    VnAnimation(VnAnimation const&) = delete;
    VnAnimation& operator=(VnAnimation const&) = delete;

    virtual int GetTypeID() const { return kTypeId; }
    virtual ClassRecord const* GetClass() const { return AsClass(); }
    static ClassRecord const* AsClass();

    void OnSerialize(Package& package);
    // Takes an array of sequences (owned).
    void SetSequences(PtrArray<KeyFrameSequence>* sequences) { mSequences = sequences; }
    PtrArray<KeyFrameSequence>* GetSequences() const { return mSequences; }

    // A new time system playing the animation on the node (the caller owns it): an empty
    // one without a node, null for a node it cannot drive.
    TimeSystem* AttachToThisNode(Node* node);

private:
    PtrArray<KeyFrameSequence>* mSequences = nullptr;
};

// An animation paired with the node it drives, with nested node animations; attached while
// it is read, so that one object holds the time system of a whole scene.
class VnNodeAnimation {
public:
    static constexpr int kTypeId = 107;

    VnNodeAnimation() = default;
    virtual ~VnNodeAnimation();
    VnNodeAnimation(VnNodeAnimation const&) = delete;
    VnNodeAnimation& operator=(VnNodeAnimation const&) = delete;

    virtual int GetTypeID() const { return kTypeId; }
    virtual ClassRecord const* GetClass() const { return AsClass(); }
    static ClassRecord const* AsClass();

    void OnSerialize(Package& package);
    void AttachOnLoad();

    TimeSystem* GetTimeSystem() const { return mTimeSystem; }
    VnAnimation* GetAnimation() const { return mAnimation; }
    Node* GetNode() const { return mNode; }
    int GetNumChildren() const { return mChildren.GetCount(); }

private:
    VnAnimation* mAnimation = nullptr;
    Node* mNode = nullptr;
    PtrArray<VnNodeAnimation> mChildren{32};
    TimeSystem* mTimeSystem = nullptr;
};
