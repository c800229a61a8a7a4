/*
 * Builds the scene-graph nodes from a package and runs them over a window. Group nodes hold
 * ordered child lists, while translation, rotation and scaling nodes each wrap one child: they
 * compose their transform into the window's model state while it draws, or carry a picking segment
 * into the child's frame. Reading keeps a per-thread stack of the group and transform nodes whose
 * children are being read, so a child reference that points back to one of them fails the load.
 * Each class's OnSerialize calls its base first, so the stream holds base fields before subclass
 * fields. Attach turns a list of key-frame sequences into controllers on a chain of up to three
 * transform nodes.
 */
#include "graphics/Node.h"

#include <algorithm>
#include <vector>

#include "framework/Controller.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/TimeSystem.h"
#include "graphics/Messages.h"

namespace {

// The group and transform nodes whose children are being read, innermost last. A child
// that is one of them would make the node its own descendant, and drawing, picking and
// visibility would recurse without end: such a package fails to load.
std::vector<const Node*>& NodesBeingRead() {
    // Per thread, so loads running on different threads keep separate stacks.
    static thread_local std::vector<const Node*> nodes;
    return nodes;
}

// Pushes the node on construction and pops it on destruction, so the stack is restored on every
// return path of the reading function.
struct ReadingNode {
    explicit ReadingNode(const Node* node) { NodesBeingRead().push_back(node); }
    ~ReadingNode() { NodesBeingRead().pop_back(); }
};

// Reads one child reference; a child that is an ancestor being read fails the load.
Node* ReadChild(Package& package) {
    auto* child = static_cast<Node*>(package.SerializePointer(Node::kTypeId, true, false));
    const std::vector<const Node*>& reading = NodesBeingRead();
    // The search runs over the nodes now on the stack, so its cost grows with the nesting depth; a
    // null child is never rejected here.
    if (child != nullptr && std::find(reading.begin(), reading.end(), child) != reading.end()) {
        package.FailLoad();
        return nullptr;
    }
    return child;
}

// One byte; any nonzero value reads as true.
bool ReadFlag(Package& package) {
    uint8_t b = 0;
    package.SerializeBytes(&b, 1);
    return b != 0;
}

// Copies four raw bytes of the stream into the float as they stand.
float ReadFloat(Package& package) {
    float f = 0.0f;
    package.SerializeBytes(&f, 4);
    return f;
}

FVec3 ReadVec3(Package& package) {
    // The three reads sit in separate statements because the evaluation order of constructor
    // arguments is unspecified; inlined, the stream could be read in another order than x, y, z.
    const float x = ReadFloat(package);
    const float y = ReadFloat(package);
    const float z = ReadFloat(package);
    return FVec3(VnFixed::FromFloat(x), VnFixed::FromFloat(y), VnFixed::FromFloat(z));
}

FVec3 Multiply(FVec3 const& a, FVec3 const& b) {
    return FVec3(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Exact comparisons: -0.0 equals 0.0, anything else off the identity is not identity.
bool IsZero(FVec3 const& v) {
    return v.x == VnFixed(0) && v.y == VnFixed(0) && v.z == VnFixed(0);
}

bool IsOne(FVec3 const& v) {
    return v.x == VnFixed(1) && v.y == VnFixed(1) && v.z == VnFixed(1);
}

} // namespace

// Only entries 0-2, 4-6 and 8-10 are set; the rest keep the identity's values. Example: q = (0, 1,
// 0, 0) gives m[0] = 1, m[5] = -1, m[10] = -1 with zeros elsewhere in that block, a half turn
// about x. A non-unit q gives no rotation: q = (0, 2, 0, 0) gives m[5] = -7.
FMat44 RotationMatrix(FQuaternion const& q) {
    FMat44 r = FMat44::Identity();
    const VnFixed two(2), one(1);
    r.m[0] = one - two * (q.y * q.y + q.z * q.z);
    r.m[1] = two * (q.x * q.y + q.w * q.z);
    r.m[2] = two * (q.x * q.z - q.w * q.y);
    r.m[4] = two * (q.x * q.y - q.w * q.z);
    r.m[5] = one - two * (q.x * q.x + q.z * q.z);
    r.m[6] = two * (q.y * q.z + q.w * q.x);
    r.m[8] = two * (q.x * q.z + q.w * q.y);
    r.m[9] = two * (q.y * q.z - q.w * q.x);
    r.m[10] = one - two * (q.x * q.x + q.y * q.y);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Node

ClassRecord const* Node::AsClass() {
    // A null parent makes Node the root of the class chain the subclasses link to.
    return LinkClass(kTypeId, nullptr);
}

ClassRecord const* Node::GetClass() const {
    return AsClass();
}

void Node::OnSerialize(Package& package) {
    // Every subclass calls this first, so this flag byte opens each node's data in the stream.
    mInSkeleton = ReadFlag(package);
}

// ---------------------------------------------------------------------------------------------
// GroupNode

GroupNode::GroupNode(int capacity) {
    if (capacity > 0) {
        mChildren.Reserve(capacity > 32 ? capacity : 32);
    }
}

GroupNode::~GroupNode() {
    // The group owns its children, so they are released with it.
    mChildren.ReleaseAll();
}

ClassRecord const* GroupNode::AsClass() {
    return LinkClass(kTypeId, Node::AsClass());
}

ClassRecord const* GroupNode::GetClass() const {
    return AsClass();
}

int GroupNode::InsertChild(Node* child) {
    // The index is the count before the append: with three children the new one gets index 3.
    const int index = mChildren.GetCount();
    mChildren.Add(child);
    return index;
}

void GroupNode::Draw(Window& window) const {
    // An invisible group hides its whole subtree; null child slots are skipped.
    if (!mVisible) {
        return;
    }
    for (int i = 0; i < mChildren.GetCount(); ++i) {
        if (Node const* child = mChildren[i]) {
            child->Draw(window);
        }
    }
}

bool GroupNode::ContainsLocallyDrawnMeshRecursively(Window& window) const {
    if (!IsVisible()) {
        return false;
    }
    // Stops at the first child that answers true.
    for (int i = 0; i < mChildren.GetCount(); ++i) {
        Node const* child = mChildren[i];
        if (child != nullptr && child->ContainsLocallyDrawnMeshRecursively(window)) {
            return true;
        }
    }
    return false;
}

void GroupNode::FindFirstSegmentIntersection(SegmentIntersection& hit, FVec3 const& origin,
                                             FVec3 const& direction, VnFixed length) {
    // Every non-null child is visited, whether or not the group is visible, and each may update
    // the shared record.
    for (int i = 0; i < mChildren.GetCount(); ++i) {
        if (Node* child = mChildren[i]) {
            child->FindFirstSegmentIntersection(hit, origin, direction, length);
        }
    }
}

void GroupNode::OnSerialize(Package& package) {
    // Stream order: the base flag, the visibility flag, an int32 child count, then one reference
    // per child.
    Node::OnSerialize(package);
    mVisible = ReadFlag(package);
    int32_t count = 0;
    package.SerializeBytes(&count, 4);
    // The list is emptied before the count is checked, so a rejected count leaves the group with
    // no children.
    mChildren.SetCount(0);
    // Each child takes at least two bytes of the stream: a count beyond that is corrupt.
    if (count < 0 || count > package.GetBufferSize()) {
        package.FailLoad();
        return;
    }
    mChildren.Reserve(count);
    // Pushed after the count is checked and popped when the function returns, so every child
    // reference below sees this group as an ancestor.
    ReadingNode reading(this);
    for (int32_t i = 0; i < count && !package.IsReadFailing(); ++i) {
        Node* child = ReadChild(package);
        // A failed read appends nothing, so the list holds only the children read before the
        // failure.
        if (package.IsReadFailing()) {
            break;
        }
        mChildren.Add(child);
    }
}

// ---------------------------------------------------------------------------------------------
// TransformNode

TransformNode::~TransformNode() {
    // The transform owns its one child.
    SafeRelease(mChild);
}

ClassRecord const* TransformNode::AsClass() {
    return LinkClass(kTypeId, Node::AsClass());
}

ClassRecord const* TransformNode::GetClass() const {
    return AsClass();
}

void TransformNode::Draw(Window& window) const {
    if (mChild == nullptr) {
        return;
    }
    // An identity transform changes nothing, so the child draws without the save and restore.
    if (mIdentity) {
        mChild->Draw(window);
        return;
    }
    const Saved saved{window.modelPosition, window.modelOrientation, window.modelScaling,
                      window.noScaling};
    // Apply may change any of the four saved window fields; restoring them after the child draws
    // lets siblings drawn later see the parent's transform.
    Apply(window);
    mChild->Draw(window);
    window.modelPosition = saved.position;
    window.modelOrientation = saved.orientation;
    window.modelScaling = saved.scaling;
    window.noScaling = saved.noScaling;
}

bool TransformNode::ContainsLocallyDrawnMeshRecursively(Window& window) const {
    // The answer does not depend on the window, so the transform need not be applied.
    return mChild != nullptr && mChild->ContainsLocallyDrawnMeshRecursively(window);
}

void TransformNode::FindFirstSegmentIntersection(SegmentIntersection& hit, FVec3 const& origin,
                                                 FVec3 const& direction, VnFixed length) {
    if (mChild == nullptr) {
        return;
    }
    // Copies, so the caller's segment stays in the parent's frame for the other children it
    // visits.
    FVec3 o = origin;
    FVec3 d = direction;
    VnFixed l = length;
    MapSegment(o, d, l);
    // Distances along the segment scale with it: the record is kept in the parent's units.
    const VnFixed factor = length == VnFixed(0) ? VnFixed(1) : l / length;
    // Translation and rotation leave the length alone, give factor 1 and take this direct path.
    if (factor == VnFixed(1)) {
        mChild->FindFirstSegmentIntersection(hit, o, d, l);
        return;
    }
    // Example: a scaling of (2, 2, 2) maps length 10 to 5, so factor is 0.5; a recorded distance
    // of 8 enters the child as 4, a child hit at 3 comes back as 6, and an untouched 4 returns to
    // 8.
    hit.distance = hit.distance * factor;
    mChild->FindFirstSegmentIntersection(hit, o, d, l);
    hit.distance = hit.distance / factor;
}

void TransformNode::SetVisible(bool visible) {
    // Visibility lives in the child; with no child the node reads as invisible and setting it does
    // nothing.
    if (mChild != nullptr) {
        mChild->SetVisible(visible);
    }
}

bool TransformNode::IsVisible() const {
    return mChild != nullptr && mChild->IsVisible();
}

void TransformNode::OnSerialize(Package& package) {
    Node::OnSerialize(package);
    // The node is on the stack only while its child reference is read; subclass fields follow once
    // this returns.
    ReadingNode reading(this);
    mChild = ReadChild(package);
}

TimeSystem* TransformNode::Attach(PtrArray<KeyFrameSequence>* sequences) {
    auto* system = new TimeSystem();
    // A null or empty sequence list yields an empty time system.
    const int count = sequences != nullptr ? sequences->GetCount() : 0;
    if (count == 0) {
        return system;
    }
    // Each driven channel gets its own controller, set to absolute values and registered in the
    // returned system.
    auto drive = [&](Node* node, int k, int channel) {
        KeyFrameSequence* sequence = (*sequences)[k];
        auto* controller = new KeyFrameController(sequence);
        controller->SetControlParameters(node, channel);
        controller->SetIsAbsolute(true);
        system->Register(controller);
    };
    auto typeOf = [&](int k) {
        KeyFrameSequence const* sequence = (*sequences)[k];
        // A null sequence reads as type -1, which matches no channel below.
        return sequence != nullptr ? sequence->GetSequenceType() : -1;
    };
    // Steps to the child when it is itself a transform node, else stays put; current is therefore
    // always a TransformNode, which the static_cast relies on.
    auto nextTransform = [](Node* node) -> Node* {
        auto* transform = static_cast<TransformNode*>(node);
        Node* child = transform->GetChild();
        return AsKind<TransformNode>(child) != nullptr ? child : node;
    };
    // Sequences are consumed in order (translation, rotation, scaling), each only when the current
    // node has that kind and the next sequence has the matching type. Example: a translation over
    // a rotation over a scaling with types [8, 7] skips the translation (8 is not 7), drives the
    // rotation with sequence 0 and the scaling with sequence 1.
    int k = 0;
    Node* current = this;
    if (AsKind<TranslationNode>(current) != nullptr) {
        if (typeOf(0) == 7) {
            drive(current, 0, Channel::kTranslation);
            k = 1;
        }
        current = nextTransform(current);
    }
    if (k < count && AsKind<RotationNode>(current) != nullptr) {
        if (typeOf(k) == 8) {
            drive(current, k, Channel::kRotation);
            ++k;
        }
        current = nextTransform(current);
    }
    if (k < count && AsKind<ScalingNode>(current) != nullptr && typeOf(k) == 7) {
        drive(current, k, Channel::kScale);
    }
    return system;
}

// ---------------------------------------------------------------------------------------------
// TranslationNode

ClassRecord const* TranslationNode::AsClass() {
    return LinkClass(kTypeId, TransformNode::AsClass());
}

ClassRecord const* TranslationNode::GetClass() const {
    return AsClass();
}

void TranslationNode::SetPosition(FVec3 const& position) {
    mPosition = position;
    // A zero offset marks the node as identity, so Draw skips it.
    mIdentity = IsZero(mPosition);
}

void TranslationNode::ApplyTransforms(Window& window) const {
    // The offset is scaled by the scaling accumulated above it, unless noScaling is set, then
    // rotated into the accumulated orientation before being added.
    const FVec3 v = window.noScaling ? mPosition : Multiply(mPosition, window.modelScaling);
    window.modelPosition += window.modelOrientation.Rotate(v);
}

void TranslationNode::MapSegment(FVec3& origin, FVec3&, VnFixed&) const {
    // Direction and length are unchanged, so the intersection factor stays 1.
    origin -= mPosition;
}

void TranslationNode::ControlValue(int channel, bool set, Controller* controller) {
    // Other channels and a null controller are ignored; set writes the controller's value into the
    // node, otherwise the node's value goes to the controller.
    if (channel != Channel::kTranslation || controller == nullptr) {
        return;
    }
    if (set) {
        // Goes through SetPosition, so the identity flag follows the animated value.
        SetPosition(controller->GetFVec3Value());
    } else {
        controller->SetValue(mPosition);
    }
}

void TranslationNode::OnSerialize(Package& package) {
    TransformNode::OnSerialize(package);
    // The three floats x, y, z follow the child reference in the stream.
    SetPosition(ReadVec3(package));
}

// ---------------------------------------------------------------------------------------------
// RotationNode

ClassRecord const* RotationNode::AsClass() {
    return LinkClass(kTypeId, TransformNode::AsClass());
}

ClassRecord const* RotationNode::GetClass() const {
    return AsClass();
}

void RotationNode::SetOrientation(FQuaternion const& orientation) {
    mOrientation = orientation;
    // Exact match only: (-1, 0, 0, 0), the same rotation, is not marked identity.
    mIdentity = mOrientation == FQuaternion(VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0));
}

void RotationNode::ApplyTransforms(Window& window) const {
    // The node's rotation composes on the right of the accumulated one; the product is
    // renormalised so rounding does not build up down a deep chain, and a zero product is left as
    // is.
    FQuaternion q = window.modelOrientation * mOrientation;
    const VnFixed norm = Sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (norm > VnFixed(0)) {
        const VnFixed inverse = VnFixed(1) / norm;
        q = FQuaternion(q.w * inverse, q.x * inverse, q.y * inverse, q.z * inverse);
    }
    window.modelOrientation = q;
}

void RotationNode::MapSegment(FVec3& origin, FVec3& direction, VnFixed&) const {
    FQuaternion const& q = mOrientation;
    // The inverse is the conjugate over the squared norm, so a non-unit stored orientation is
    // still undone; a zero quaternion leaves the segment unchanged.
    const VnFixed n2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (!(n2 > VnFixed(0))) {
        return;
    }
    const FQuaternion c = q.Conjugate();
    const FQuaternion inverse(c.w / n2, c.x / n2, c.y / n2, c.z / n2);
    origin = inverse.Rotate(origin);
    direction = inverse.Rotate(direction);
}

void RotationNode::ControlValue(int channel, bool set, Controller* controller) {
    if (channel != Channel::kRotation || controller == nullptr) {
        return;
    }
    if (set) {
        // Goes through SetOrientation, so the identity flag follows the animated value.
        SetOrientation(controller->GetFQuaternionValue());
    } else {
        controller->SetValue(mOrientation);
    }
}

void RotationNode::OnSerialize(Package& package) {
    TransformNode::OnSerialize(package);
    const float w = ReadFloat(package);
    const FVec3 v = ReadVec3(package);
    // The stream stores w first, then x, y, z.
    SetOrientation(FQuaternion(VnFixed::FromFloat(w), v));
}

// ---------------------------------------------------------------------------------------------
// ScalingNode

ClassRecord const* ScalingNode::AsClass() {
    return LinkClass(kTypeId, TransformNode::AsClass());
}

ClassRecord const* ScalingNode::GetClass() const {
    return AsClass();
}

void ScalingNode::SetScaling(FVec3 const& scaling) {
    mScaling = scaling;
    // Only exactly (1, 1, 1) marks identity.
    mIdentity = IsOne(mScaling);
}

void ScalingNode::ApplyTransforms(Window& window) const {
    // With noScaling set the accumulated value is not read and the node's own scaling replaces it;
    // clearing the flag makes translations below this node scale their offsets.
    window.modelScaling = window.noScaling ? mScaling : Multiply(window.modelScaling, mScaling);
    window.noScaling = false;
}

void ScalingNode::MapSegment(FVec3& origin, FVec3& direction, VnFixed& length) const {
    // Into the child's frame: divide by the scaling, then make the direction a unit vector
    // again; the length follows the direction's change.
    if (mScaling.x == VnFixed(0) || mScaling.y == VnFixed(0) || mScaling.z == VnFixed(0)) {
        return;
    }
    origin = FVec3(origin.x / mScaling.x, origin.y / mScaling.y, origin.z / mScaling.z);
    const FVec3 d(direction.x / mScaling.x, direction.y / mScaling.y, direction.z / mScaling.z);
    const VnFixed stretch = Sqrt(d.LengthSquared());
    if (!(stretch > VnFixed(0))) {
        return;
    }
    direction = d * (VnFixed(1) / stretch);
    // Example: scaling (1, 1, 4), direction (0, 0, 1), length 8: d is (0, 0, 0.25) and stretch
    // 0.25, so direction returns to (0, 0, 1) and length becomes 2.
    length = length * stretch;
}

void ScalingNode::ControlValue(int channel, bool set, Controller* controller) {
    if (channel != Channel::kScale || controller == nullptr) {
        return;
    }
    if (set) {
        // Goes through SetScaling, so the identity flag follows the animated value.
        SetScaling(controller->GetFVec3Value());
    } else {
        controller->SetValue(mScaling);
    }
}

void ScalingNode::OnSerialize(Package& package) {
    TransformNode::OnSerialize(package);
    // Three floats x, y, z follow the child reference in the stream.
    SetScaling(ReadVec3(package));
}
