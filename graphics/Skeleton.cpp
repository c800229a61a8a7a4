/*
 * Holds a flat list of the scene-graph nodes flagged as in-skeleton, in depth-first preorder with
 * the root at index 0. It also holds a separately allocated copy of those nodes' translation,
 * rotation and scaling values, the bind pose. Build or OnSerialize checks the node count, then
 * Prepare fills the list, makes the copy and sets group visibility. RestoreBindPose walks the copy
 * and the live tree side by side and writes the saved values back. The destructor releases listed
 * nodes and deletes the copy.
 */
#include "graphics/Skeleton.h"

#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "graphics/MeshNode.h"
#include "graphics/Node.h"

VnSkeleton::~VnSkeleton() {
    // Each node at most once: a package accepts each of its objects back once, heap nodes
    // are listed once.
    if (mNodes != nullptr) {
        for (int i = mNodeCount - 1; i >= 0; --i) {
            // The root at index 0 is released unconditionally; other nodes only when the object
            // manager reports an owner for them.
            if (i == 0 || ObjectManager::GetInstance()->GetOwner(mNodes[i]) != nullptr) {
                SafeRelease(mNodes[i]);
            }
        }
        delete[] mNodes;
    }
    // The bind-pose copy belongs to the skeleton alone.
    DeleteSkeletonRecursively(mBindPose);
    mBindPose = nullptr;
}

ClassRecord const* VnSkeleton::AsClass() {
    return LinkClass(kTypeId, nullptr);
}

int VnSkeleton::CountNodes(Node* node) {
    // A node without the skeleton flag ends the count for its whole subtree, even if descendants
    // carry the flag.
    if (node == nullptr || !node->GetIsInSkeleton()) {
        return 0;
    }
    int count = 1;
    // Groups are tested before transforms.
    if (auto* group = AsKind<GroupNode>(node)) {
        for (int i = 0; i < group->GetNumChildren(); ++i) {
            count += CountNodes(group->GetChild(i));
        }
    } else if (auto* transform = AsKind<TransformNode>(node)) {
        count += CountNodes(transform->GetChild());
    }
    return count;
}

void VnSkeleton::OnSerialize(Package& package) {
    int16_t count = 0;
    package.SerializeBytes(&count, 2);
    Node* root = static_cast<Node*>(package.SerializePointer(Node::kTypeId, true, false));
    if (package.IsReadFailing()) {
        return;
    }
    mNodeCount = count;
    // The package count must equal the tree's count exactly: a count of 5 for a 4-node tree fails
    // the load.
    if (count <= 0 || root == nullptr || CountNodes(root) != count) {
        // The list would not match the nodes; keep the root so that it is released.
        mNodeCount = root != nullptr ? 1 : 0;
        // The one-slot list fits mNodeCount of 0 or 1, which keeps the destructor's loop inside
        // it.
        mNodes = new Node* [1] { root };
        package.FailLoad();
        return;
    }
    Prepare(root);
}

bool VnSkeleton::Build(Node* root) {
    if (mNodes != nullptr || root == nullptr) {
        return false;
    }
    const int count = CountNodes(root);
    // The upper bound keeps the count within the int16 mNodeCount.
    if (count <= 0 || count > 0x7fff) {
        return false;
    }
    mNodeCount = static_cast<int16_t>(count);
    return Prepare(root);
}

bool VnSkeleton::Prepare(Node* root) {
    // Because the list length equals CountNodes, AssignNodeList fills every slot. It rewrites the
    // root at 0 and continues in preorder.
    mNodes = new Node*[mNodeCount]();
    mNodes[0] = root;
    AssignNodeList(root, 0);
    mBindPose = CopySkeletonRecursively(root);
    UpdateNodesVisibilityRecursively(root);
    return true;
}

int16_t VnSkeleton::AssignNodeList(Node* node, int16_t index) {
    // The bound check stops a tree larger than the list from writing past its end.
    if (node == nullptr || !node->GetIsInSkeleton() || index >= mNodeCount) {
        return index;
    }
    mNodes[index++] = node;
    if (auto* group = AsKind<GroupNode>(node)) {
        for (int i = 0; i < group->GetNumChildren(); ++i) {
            index = AssignNodeList(group->GetChild(i), index);
        }
    } else if (auto* transform = AsKind<TransformNode>(node)) {
        index = AssignNodeList(transform->GetChild(), index);
    }
    return index;
}

Node* VnSkeleton::CopySkeletonRecursively(Node* node) {
    if (node == nullptr) {
        return nullptr;
    }
    // The copy keeps only in-skeleton children and only the three transform kinds' values. Nodes
    // of any other kind copy to null and are dropped from their parent.
    if (auto* group = AsKind<GroupNode>(node)) {
        auto* copy = new GroupNode(8);
        copy->SetIsInSkeleton(true);
        for (int i = 0; i < group->GetNumChildren(); ++i) {
            Node* child = group->GetChild(i);
            if (child != nullptr && child->GetIsInSkeleton()) {
                if (Node* childCopy = CopySkeletonRecursively(child)) {
                    copy->InsertChild(childCopy);
                }
            }
        }
        return copy;
    }
    TransformNode* copy = nullptr;
    if (auto* translation = AsKind<TranslationNode>(node)) {
        auto* t = new TranslationNode();
        t->SetPosition(translation->GetPosition());
        copy = t;
    } else if (auto* rotation = AsKind<RotationNode>(node)) {
        auto* r = new RotationNode();
        r->SetOrientation(rotation->GetOrientation());
        copy = r;
    } else if (auto* scaling = AsKind<ScalingNode>(node)) {
        auto* s = new ScalingNode();
        s->SetScaling(scaling->GetScaling());
        copy = s;
    } else {
        return nullptr;
    }
    copy->SetIsInSkeleton(true);
    Node* child = static_cast<TransformNode*>(node)->GetChild();
    if (child != nullptr && child->GetIsInSkeleton()) {
        copy->SetChild(CopySkeletonRecursively(child));
    }
    return copy;
}

// Returns whether a MeshNode lies below the node. Groups flagged in-skeleton become visible only
// when one does.
bool VnSkeleton::UpdateNodesVisibilityRecursively(Node* node) {
    if (node == nullptr) {
        return false;
    }
    if (auto* transform = AsKind<TransformNode>(node)) {
        return UpdateNodesVisibilityRecursively(transform->GetChild());
    }
    if (auto* group = AsKind<GroupNode>(node)) {
        bool any = false;
        for (int i = 0; i < group->GetNumChildren(); ++i) {
            // The call is placed before || so every child is visited even after a mesh is found.
            any = UpdateNodesVisibilityRecursively(group->GetChild(i)) || any;
        }
        if (group->GetIsInSkeleton()) {
            group->SetVisible(any);
        }
        return any;
    }
    return AsKind<MeshNode>(node) != nullptr;
}

void VnSkeleton::RestoreBindPose() {
    // mNodeCount > 0 guarantees that mNodes[0] exists.
    if (mBindPose != nullptr && mNodeCount > 0) {
        RestoreSkeletonValuesRecursively(mBindPose, mNodes[0]);
    }
}

void VnSkeleton::RestoreSkeletonValuesRecursively(Node* copy, Node* node) {
    if (copy == nullptr || node == nullptr) {
        return;
    }
    if (auto* copyGroup = AsKind<GroupNode>(copy)) {
        auto* group = AsKind<GroupNode>(node);
        if (group == nullptr) {
            return;
        }
        // Children are paired in order among in-skeleton children only. Copy A, B against live X
        // (not in skeleton), A', Y, B' pairs A with A' and B with B'. It stops if the live
        // children run out.
        int next = 0;
        for (int i = 0; i < copyGroup->GetNumChildren(); ++i) {
            Node* copyChild = copyGroup->GetChild(i);
            if (copyChild == nullptr || !copyChild->GetIsInSkeleton()) {
                continue;
            }
            while (next < group->GetNumChildren() && (group->GetChild(next) == nullptr ||
                                                      !group->GetChild(next)->GetIsInSkeleton())) {
                ++next;
            }
            if (next >= group->GetNumChildren()) {
                return;
            }
            RestoreSkeletonValuesRecursively(copyChild, group->GetChild(next));
            ++next;
        }
        return;
    }
    auto* copyTransform = AsKind<TransformNode>(copy);
    auto* transform = AsKind<TransformNode>(node);
    if (copyTransform == nullptr || transform == nullptr) {
        return;
    }
    // A value is restored only when both nodes are the same kind; the walk continues down the
    // chain either way.
    if (auto* t = AsKind<TranslationNode>(copy)) {
        if (auto* target = AsKind<TranslationNode>(node)) {
            target->SetPosition(t->GetPosition());
        }
    } else if (auto* r = AsKind<RotationNode>(copy)) {
        if (auto* target = AsKind<RotationNode>(node)) {
            target->SetOrientation(r->GetOrientation());
        }
    } else if (auto* s = AsKind<ScalingNode>(copy)) {
        if (auto* target = AsKind<ScalingNode>(node)) {
            target->SetScaling(s->GetScaling());
        }
    }
    RestoreSkeletonValuesRecursively(copyTransform->GetChild(), transform->GetChild());
}

void VnSkeleton::DeleteSkeletonRecursively(Node* copy) {
    if (copy == nullptr) {
        return;
    }
    if (auto* group = AsKind<GroupNode>(copy)) {
        // Iterating backwards keeps RemoveChildAt from shifting children not yet visited. Each
        // child is detached before being deleted.
        for (int i = group->GetNumChildren() - 1; i >= 0; --i) {
            Node* child = group->GetChild(i);
            if (child != nullptr && child->GetIsInSkeleton()) {
                group->RemoveChildAt(i);
                DeleteSkeletonRecursively(child);
            }
        }
    } else if (auto* transform = AsKind<TransformNode>(copy)) {
        Node* child = transform->GetChild();
        // The child is detached before the recursive delete and the delete of this node.
        transform->SetChild(nullptr);
        DeleteSkeletonRecursively(child);
    }
    delete copy;
}
