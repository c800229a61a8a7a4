/*
 * Writes the bodies of scene-graph objects onto a PackageWriter in the field order each reader
 * expects; since the writer only appends, each call must come at the point in the stream where its
 * field is read. Nested objects are ObjectRef callables invoked in place, emitting their reference
 * and, when inline, their body there. Bone skeletons become translation, rotation and group chains
 * through recursive BoneRef lambdas, with NumberBones predicting their pre-order node numbers.
 * TrackBlock turns float keys into fixed-point key-frame blocks that TrackRef wraps for
 * WriteAnimation.
 */
#include "tools/packwriter/SceneWriter.h"

#include <cmath>

#include "framework/Controller.h"
#include "tools/packwriter/AnimationWriter.h"

namespace packwriter {

namespace {

// An array the reader places behind a leading int32 (its element count): the data in place,
// and the count word weighed in the size block.
template <class T> void CountedArray(PackageWriter& w, const std::vector<T>& data) {
    // Weighs the data as it is placed; the AddCount below weighs the leading count word as one
    // int32.
    w.InPlace(data.data(), data.size() * sizeof(T));
    w.AddCount(kInt32Type, 1);
}

void WriteVec3(PackageWriter& w, Vec3 v) {
    w.Float(v.x).Float(v.y).Float(v.z);
}

// Scales by 2^fractionBits in double and rounds to nearest: 1.5 at 16 bits gives 98304, 0.5 at 28
// bits gives 134217728.
int32_t Fixed(float value, int fractionBits) {
    return static_cast<int32_t>(std::lround(static_cast<double>(value) * (1 << fractionBits)));
}

} // namespace

void WriteVertexBuffer(PackageWriter& w, const VertexBufferForm& v) {
    // The position count sets n, so the normal, uv and colour arrays are expected to hold one, two
    // and four entries per position.
    const auto n = static_cast<int16_t>(v.positions.size());
    const bool normals = !v.normals.empty();
    const bool uvs = !v.uvs.empty();
    const bool colours = !v.colours.empty();
    w.Int16(n).Int8(0);
    // Set counts of 0 or 1: colours and texture coordinates live only in set 0, whose flags below
    // must agree with these.
    w.Int8(colours ? 1 : 0).Int8(uvs ? 1 : 0).Int8(normals ? 1 : 0);
    w.Int32(0);
    // Twelve bytes per position, so three positions weigh 36 bytes in the size block.
    w.InPlace(v.positions.data(), v.positions.size() * sizeof(Vec3));
    if (normals) {
        CountedArray(w, v.normals);
    }
    w.Int8(uvs ? 1 : 0);
    if (uvs) {
        CountedArray(w, v.uvs);
    }
    w.Int8(colours ? 1 : 0);
    if (colours) {
        // Colours are placed raw at four bytes per vertex, so the piece is already a multiple of
        // 4.
        w.InPlace(v.colours.data(), v.colours.size());
    }
    w.Int8(0).Int8(0); // set 1: no texture coordinates, no colours
}

void WriteIndexBuffer(PackageWriter& w, const std::vector<uint16_t>& indices) {
    w.Int8(0).Int32(static_cast<int32_t>(indices.size()));
    // Two bytes per index, weighed padded to 4: one triangle's 6 bytes count as 8.
    w.InPlace(indices.data(), indices.size() * sizeof(uint16_t));
}

void WriteAppearance(PackageWriter& w, int8_t layer) {
    // Six nulls: material, geometry mode, fog, compositing mode and the two textures.
    w.Int8(layer).Null().Null().Null().Null().Null().Null();
}

void WriteMesh(PackageWriter& w, const MeshForm& m) {
    // The middle 0 selects a sphere as the bounds kind, matching the centre and radius written
    // last.
    w.Int8(m.inSkeleton ? 1 : 0).Int8(0).Int8(m.visible ? 1 : 0);
    // No type byte because these fields hold one fixed class; each Inline still counts an object,
    // so the vertex buffer, index buffer and appearance take the next three object numbers in this
    // order.
    w.Inline(kVertexBufferType, false);
    WriteVertexBuffer(w, m.vertices);
    w.Inline(kIndexBufferType, false);
    WriteIndexBuffer(w, m.indices);
    w.Inline(kAppearanceType, true);
    WriteAppearance(w, m.layer);
    WriteVec3(w, m.centre);
    w.Float(m.radius);
    w.Int8(m.lightable ? 1 : 0);
}

void WriteGroup(PackageWriter& w, bool inSkeleton, bool visible,
                const std::vector<ObjectRef>& children) {
    w.Int8(inSkeleton ? 1 : 0).Int8(visible ? 1 : 0);
    w.Int32(static_cast<int32_t>(children.size()));
    for (const ObjectRef& child : children) {
        // Children carry a type byte because a group's child may be any node class.
        child(w, true);
    }
}

void WriteTranslation(PackageWriter& w, bool inSkeleton, const ObjectRef& child, Vec3 position) {
    w.Int8(inSkeleton ? 1 : 0);
    child(w, true);
    WriteVec3(w, position);
}

void WriteRotation(PackageWriter& w, bool inSkeleton, const ObjectRef& child,
                   std::array<float, 4> orientation) {
    w.Int8(inSkeleton ? 1 : 0);
    child(w, true);
    for (float value : orientation) {
        w.Float(value);
    }
}

void WriteSkeleton(PackageWriter& w, int16_t nodeCount, const ObjectRef& root) {
    w.Int16(nodeCount);
    root(w, true);
}

void WriteSkinnedMesh(PackageWriter& w, const MeshForm& m, const ObjectRef& skeleton,
                      const std::vector<uint8_t>& influences) {
    WriteMesh(w, m);
    skeleton(w, true);
    w.Int16(static_cast<int16_t>(influences.size()));
    w.InPlace(influences.data(), influences.size());
    // A stream of single-bone vertices holds one influence per byte; a byte with bit 7 set is
    // followed by its weight and counts one more influence with it.
    int16_t count = 0;
    // Example: bytes 03 85 40 02 give 3, since 0x85 has bit 7 set and its weight 0x40 is skipped;
    // a flagged last byte simply ends the loop.
    for (size_t i = 0; i < influences.size(); ++i) {
        ++count;
        if ((influences[i] & 0x80) != 0) {
            ++i;
        }
    }
    w.Int16(count);
}

namespace {

void NumberBones(const std::vector<BoneForm>& bones, int16_t& next, std::vector<BoneNodes>& out) {
    for (const BoneForm& bone : bones) {
        BoneNodes nodes;
        // Three numbers per bone in pre-order, the order BoneRef writes nodes: two top bones, the
        // first with one child, get 1-3, 4-6 for the child and 7-9.
        nodes.translation = next++;
        nodes.rotation = next++;
        nodes.group = next++;
        out.push_back(nodes);
        NumberBones(bone.children, next, out);
    }
}

ObjectRef BoneRef(const BoneForm& bone) {
    // Captures the bone by reference, so the BoneForm tree must outlive the returned ObjectRef;
    // the inner lambdas run within the outer call.
    return [&bone](PackageWriter& w, bool typeByte) {
        w.Inline(kTranslationNodeType, typeByte);
        const ObjectRef rotation = [&bone](PackageWriter& w, bool typeByte) {
            w.Inline(kRotationNodeType, typeByte);
            const ObjectRef group = [&bone](PackageWriter& w, bool typeByte) {
                w.Inline(kGroupNodeType, typeByte);
                std::vector<ObjectRef> children;
                for (const BoneForm& child : bone.children) {
                    children.push_back(BoneRef(child));
                }
                WriteGroup(w, true, true, children);
            };
            // Identity quaternion (w, x, y, z): a bone's place comes only from its translation.
            WriteRotation(w, true, group, {1, 0, 0, 0});
        };
        WriteTranslation(w, true, rotation, bone.position);
    };
}

} // namespace

std::vector<BoneNodes> NumberBones(const std::vector<BoneForm>& bones) {
    std::vector<BoneNodes> out;
    int16_t next = 1; // 0 is the root group
    NumberBones(bones, next, out);
    return out;
}

void WriteBoneSkeleton(PackageWriter& w, const std::vector<BoneForm>& bones) {
    // One root group plus three nodes per bone; the example tree above gives 10.
    const auto count = static_cast<int16_t>(1 + 3 * NumberBones(bones).size());
    WriteSkeleton(w, count, [&bones](PackageWriter& w, bool typeByte) {
        w.Inline(kGroupNodeType, typeByte);
        std::vector<ObjectRef> children;
        for (const BoneForm& bone : bones) {
            children.push_back(BoneRef(bone));
        }
        WriteGroup(w, true, true, children);
    });
}

std::vector<uint8_t> SingleBoneInfluences(const std::vector<uint8_t>& bonePerVertex) {
    std::vector<uint8_t> stream;
    for (uint8_t bone : bonePerVertex) {
        // Clearing bit 7 keeps every byte a plain single-bone influence, so no byte is taken as a
        // weight and the count equals the vertex count; 0x85 becomes 5.
        stream.push_back(static_cast<uint8_t>(bone & 0x7f));
    }
    return stream;
}

std::vector<int16_t> TrackBlock(TrackType type, const std::vector<TrackKey>& keys,
                                int32_t loopPeriodMs) {
    const bool rotation = type == kRotationTrack;
    const int components = rotation ? 4 : 3;
    const int fraction = rotation ? 28 : 16;
    KeyFrameSequence track(static_cast<short>(keys.size()), 4, 0,
                           static_cast<signed char>(components));
    track.SetInterpolator(rotation ? KeyFrameSequence::kSpherical : KeyFrameSequence::kLinear);
    for (size_t i = 0; i < keys.size(); ++i) {
        int32_t values[4] = {};
        for (int c = 0; c < components; ++c) {
            // Components past the track's count are ignored, so a translation uses values[0..2]
            // only.
            values[c] = Fixed(keys[i].values[static_cast<size_t>(c)], fraction);
        }
        track.SetKeyFrame(static_cast<int>(i), keys[i].timeMs, values);
    }
    // A period of 0 or below leaves the track unlooped.
    if (loopPeriodMs > 0) {
        track.SetLoopPeriod(loopPeriodMs);
    }
    const int16_t* block = track.GetBlock();
    std::vector<int16_t> words(
        block,
        block + KeyFrameSequence::BlockWords(static_cast<int32_t>(keys.size()), components, 4));
    // The second word is overwritten with the track type after the block is copied.
    words[1] = type;
    return words;
}

void WriteAnimation(PackageWriter& w, const std::vector<ObjectRef>& tracks) {
    // Neither the array nor its tracks carry a type byte; a NullRef entry leaves that skeleton
    // node unanimated.
    w.Inline(kSequenceArrayType, false);
    w.Int32(static_cast<int32_t>(tracks.size()));
    for (const ObjectRef& track : tracks) {
        track(w, false);
    }
}

ObjectRef TrackRef(std::vector<int16_t> block) {
    // The block is moved into the lambda, so the ObjectRef owns its words and each call writes a
    // fresh inline sequence object.
    return [block = std::move(block)](PackageWriter& w, bool typeByte) {
        w.Inline(kKeyFrameSequenceType, typeByte);
        WriteKeyFrameSequence(w, block);
    };
}

void WriteNodeAnimation(PackageWriter& w, const ObjectRef& animation, const ObjectRef& node,
                        const std::vector<ObjectRef>& children) {
    animation(w, true);
    node(w, true);
    w.Int32(static_cast<int32_t>(children.size()));
    for (const ObjectRef& child : children) {
        child(w, true);
    }
}

void WriteViewport3D(PackageWriter& w, const ComponentForm& c, const Viewport3DForm& v) {
    // The component's fields come first, then three eye position floats and four orientation
    // floats.
    WriteComponent(w, c);
    WriteVec3(w, v.eye);
    for (float value : v.orientation) {
        w.Float(value);
    }
    v.scene(w, true);
    w.Float(v.back).Float(v.front);
    w.Float(v.centreX).Float(v.centreY);
    w.Float(v.halfWidth).Float(v.halfHeight);
}

} // namespace packwriter
