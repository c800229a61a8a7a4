#pragma once

#include <cstdint>

#include "framework/ClassRecord.h"

class Node;
class Package;

// The bones of skinned meshes: the nodes of a tree that carry the in-skeleton flag, listed
// in pre-order (each node before its children), with a copy of their bind pose.
class VnSkeleton {
public:
    static constexpr int kTypeId = 109;

    VnSkeleton() = default;
    virtual ~VnSkeleton();
    VnSkeleton(VnSkeleton const&) = delete;
    VnSkeleton& operator=(VnSkeleton const&) = delete;

    virtual int GetTypeID() const { return kTypeId; }
    virtual ClassRecord const* GetClass() const { return AsClass(); }
    static ClassRecord const* AsClass();

    // Reads the node count and the root, then lists the nodes, copies the bind pose and
    // hides the bone groups without a mesh. A count that differs from the nodes found
    // fails the load.
    void OnSerialize(Package& package);
    // Builds the skeleton of a tree made in code (the same steps as reading).
    bool Build(Node* root);

    int GetNbNodes() const { return mNodeCount; }
    Node* GetNode(int index) const { return mNodes[index]; }
    Node* GetRootNode() const { return mNodeCount > 0 ? mNodes[0] : nullptr; }

    // Lists the skeleton nodes from `node` on, starting at index; returns the next index.
    int16_t AssignNodeList(Node* node, int16_t index);
    static Node* CopySkeletonRecursively(Node* node);
    static bool UpdateNodesVisibilityRecursively(Node* node);
    void RestoreBindPose();
    static void RestoreSkeletonValuesRecursively(Node* copy, Node* node);
    static void DeleteSkeletonRecursively(Node* copy);

private:
    // Counts the nodes the list walk enters.
    static int CountNodes(Node* node);
    bool Prepare(Node* root);

    int16_t mNodeCount = 0;
    Node** mNodes = nullptr;
    Node* mBindPose = nullptr;
};
