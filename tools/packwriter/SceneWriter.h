#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/packwriter/ComponentWriter.h"
#include "tools/packwriter/ObjectRef.h"

// Package forms of the scene graph, field by field as graphics/ reads them: vertex and index
// buffers, appearances, meshes, skinned meshes with their skeletons, groups, transform nodes,
// animations (arrays of key-frame tracks) and 3D viewports. Each function writes the body of
// one object; the reference in front of it is the caller's (PackageWriter::Inline with the
// class's type id, with or without a type byte as the field that holds it reads).
namespace packwriter {

enum SceneType : int {
    kGroupNodeType = 23,
    kMeshNodeType = 25,
    kTranslationNodeType = 26,
    kRotationNodeType = 27,
    kVertexBufferType = 28,
    kAppearanceType = 44,
    kIndexBufferType = 50,
    kViewport3DType = 69,
    kSkinnedMeshNodeType = 100,
    kSequenceArrayType = 105,
    kAnimationType = 106,
    kNodeAnimationType = 107,
    kSkeletonType = 109,
};

// Key-frame track types the transform nodes take.
enum TrackType : int16_t { kTranslationTrack = 7, kRotationTrack = 8 };

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct VertexBufferForm {
    std::vector<Vec3> positions;
    // Empty, or one per position.
    std::vector<Vec3> normals;
    // Empty, or two per position (u, v).
    std::vector<float> uvs;
    // Empty, or four bytes (red, green, blue, alpha) per position.
    std::vector<uint8_t> colours;
};

struct MeshForm {
    bool inSkeleton = false;
    bool visible = true;
    VertexBufferForm vertices;
    // Triangles: three indices each.
    std::vector<uint16_t> indices;
    // The appearance's draw layer (no material, texture or modes).
    int8_t layer = 0;
    // Bounding sphere.
    Vec3 centre;
    float radius = 1.0f;
    bool lightable = false;
};

// Vertex buffer: count (int16), flags, colour sets, texture sets, normals flag, 4 unused
// bytes, positions in place; normals (counted); per set 0 and 1 a flag and the texture
// coordinates (counted), a flag and the colours.
void WriteVertexBuffer(PackageWriter& w, const VertexBufferForm& v);
// Index buffer: primitive byte (0 triangles), count (int32), the indices in place.
void WriteIndexBuffer(PackageWriter& w, const std::vector<uint16_t>& indices);
// Appearance: layer, then material, geometry mode, fog, compositing mode and two textures,
// all null.
void WriteAppearance(PackageWriter& w, int8_t layer);
// Mesh: the in-skeleton flag, bounds kind (sphere), visible flag, vertex buffer and index
// buffer inline (no type byte), appearance inline (type byte), the sphere, the lightable flag.
void WriteMesh(PackageWriter& w, const MeshForm& m);

// Group: the in-skeleton flag, the visible flag, child count (int32), children (type byte).
void WriteGroup(PackageWriter& w, bool inSkeleton, bool visible,
                const std::vector<ObjectRef>& children);
// Translation: the in-skeleton flag, the child (type byte), the position.
void WriteTranslation(PackageWriter& w, bool inSkeleton, const ObjectRef& child, Vec3 position);
// Rotation: the in-skeleton flag, the child (type byte), the quaternion w, x, y, z.
void WriteRotation(PackageWriter& w, bool inSkeleton, const ObjectRef& child,
                   std::array<float, 4> orientation);

// Skeleton: node count (int16, the nodes of the tree that carry the in-skeleton flag) and the
// root (type byte).
void WriteSkeleton(PackageWriter& w, int16_t nodeCount, const ObjectRef& root);
// Skinned mesh: the mesh, the skeleton (type byte), the bone-influence stream (int16 length
// and the bytes in place) and the number of influences it holds.
void WriteSkinnedMesh(PackageWriter& w, const MeshForm& m, const ObjectRef& skeleton,
                      const std::vector<uint8_t>& influences);
// The bone-influence stream of vertices that each follow one bone, and its influence count
// (one per vertex).
std::vector<uint8_t> SingleBoneInfluences(const std::vector<uint8_t>& bonePerVertex);

// A bone of a skeleton built as a tree: a translation (its place relative to its parent bone)
// holding a rotation holding a group of the child bones, all three in the skeleton. The
// skeleton's root is a group of the top bones; nodes are numbered in pre-order from the root
// (0), each bone taking three numbers: translation, rotation, group.
struct BoneForm {
    Vec3 position;
    std::vector<BoneForm> children;
};
// The node numbers of a bone, by the bone's pre-order position among all bones.
struct BoneNodes {
    int16_t translation = 0;
    int16_t rotation = 0;
    int16_t group = 0;
};
std::vector<BoneNodes> NumberBones(const std::vector<BoneForm>& bones);
// Skeleton of bones: the node count and the root group of the tree.
void WriteBoneSkeleton(PackageWriter& w, const std::vector<BoneForm>& bones);

// One key of a track: a time and the track's values (three for a translation, w, x, y, z for
// a rotation).
struct TrackKey {
    int32_t timeMs = 0;
    std::array<float, 4> values{};
};
// The block of a key-frame track: 4-byte values in 16.16 for a translation, 2.28 for a
// rotation (interpolated along the sphere), linear; repeating every `loopPeriodMs` (0: no
// loop, the last key holds).
std::vector<int16_t> TrackBlock(TrackType type, const std::vector<TrackKey>& keys,
                                int32_t loopPeriodMs = 0);

// Animation: the track array inline (no type byte): count (int32) and one reference per
// skeleton node (no type byte), null for the nodes the animation leaves alone.
void WriteAnimation(PackageWriter& w, const std::vector<ObjectRef>& tracks);
// A track reference of a block, for WriteAnimation.
ObjectRef TrackRef(std::vector<int16_t> block);

// Node animation: the animation (type byte), the node it drives (type byte), the child count
// (int32) and the child node animations (type byte each). The reader attaches the animation
// to the node as it reads it, so the node must be read before (or inline here): for a
// translation node the tracks drive it and the transform nodes below it in order
// (translation, rotation, scaling), for a skinned mesh its skeleton's nodes.
void WriteNodeAnimation(PackageWriter& w, const ObjectRef& animation, const ObjectRef& node,
                        const std::vector<ObjectRef>& children);

struct Viewport3DForm {
    // Eye position and orientation (w, x, y, z).
    Vec3 eye;
    std::array<float, 4> orientation{1, 0, 0, 0};
    ObjectRef scene = NullRef();
    float back = 30.0f;
    float front = 0.25f;
    float centreX = 0, centreY = 0;
    // One of the two is used: the half height when it is not 0.
    float halfWidth = 0;
    float halfHeight = 0;
};
// 3D viewport: the component, the eye (seven floats), the scene root (type byte), back and
// front distances, window centre, half width and half height.
void WriteViewport3D(PackageWriter& w, const ComponentForm& c, const Viewport3DForm& v);

} // namespace packwriter
