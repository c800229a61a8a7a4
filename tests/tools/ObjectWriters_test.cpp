// The typed package writers of the bundle builder, checked by reading their bytes back
// through the real package reader and the real classes.

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "framework/Array.h"
#include "framework/Controller.h"
#include "framework/FrameworkTypes.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "graphics/Bitmap.h"
#include "graphics/BitmapMap.h"
#include "graphics/Font.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/IndexBuffer.h"
#include "graphics/IndexedSprite.h"
#include "graphics/MeshNode.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Palette.h"
#include "graphics/RenderState.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Selector.h"
#include "graphics/Shape.h"
#include "graphics/Skeleton.h"
#include "graphics/SkinnedMesh.h"
#include "graphics/Text.h"
#include "graphics/Texture2D.h"
#include "graphics/VertexBuffer.h"
#include "graphics/Viewport.h"
#include "graphics/Viewport3D.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/GLContext.h"
#include "tools/packwriter/AnimationWriter.h"
#include "tools/packwriter/BitmapWriter.h"
#include "tools/packwriter/ComponentWriter.h"
#include "tools/packwriter/FontWriter.h"
#include "tools/packwriter/SceneWriter.h"
#include "tools/packwriter/SoundWriter.h"
#include "tools/packwriter/TextureWriter.h"

using namespace packwriter;

namespace {

// Each test gets a fresh fixture, so every test builds its own writer, package and GL context, and
// no loaded object carries over between tests.
class ObjectWritersTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before the first test, so the framework, graphics and audio
    // type registrations are made before any LoadedPackage below reads its bytes, and they are not
    // repeated for each test.
    static void SetUpTestSuite() {
        RegisterFrameworkTypes();
        RegisterGraphicsTypes();
        RegisterAudioTypes();
    }
    // Bitmaps upload their texture while they load.
    test::GLContext mContext{8, 8};
};

// The first child of a viewport that is a T.
template <class T> T* ChildOf(const Viewport* parent) {
    // Walks only the direct children along the sibling chain, so a grandchild is never found;
    // ChildOf<Text>(selection) works because the text sits directly under the selection.
    for (Component* c = parent->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
        // AsKind gives null for a child of another kind, so a shape written before a selection is
        // skipped and the first matching child is returned.
        if (T* t = AsKind<T>(c)) {
            return t;
        }
    }
    // Reached when the parent has no children or none of them is a T; callers assert non-null
    // before dereferencing.
    return nullptr;
}

template <class T> T* EntryAs(LoadedPackage& l, int i) {
    // The cast is not checked, so the caller must know what type entry i was written as; every
    // test asserts IsLoaded first and reads entries in the order it wrote them.
    return static_cast<T*>(l.package.GetEntryPoint(i));
}

// An inline object of `type`: the reference, then the body `body` writes.
template <class F> ObjectRef InlineRef(int type, F body) {
    // The returned ref is called later with the writer, so type and body are captured by value and
    // stay valid after InlineRef returns; the reference is written before the body, which is the
    // order the reader needs.
    return [type, body](PackageWriter& w, bool typeByte) {
        w.Inline(type, typeByte);
        body(w);
    };
}

// A 4 x 2 RGB565 bitmap: red top row, blue bottom row.
BitmapForm SmallDirectBitmap() {
    BitmapForm b;
    b.width = 4;
    b.height = 2;
    b.flags = 0x0401;
    for (int i = 0; i < 8; ++i) {
        // Pixels 0 to 3 form the first row of four and 4 to 7 the second, so the row test is i <
        // 4.
        const uint16_t pixel = i < 4 ? 0xF800 : 0x001F;
        // Each 16-bit pixel is stored low byte first: 0xF800 becomes the bytes 0x00, 0xF8. Eight
        // pixels give 16 bytes.
        b.pixels.push_back(static_cast<uint8_t>(pixel));
        b.pixels.push_back(static_cast<uint8_t>(pixel >> 8));
    }
    return b;
}

TEST_F(ObjectWritersTest, ComponentsReadBackWithTheirFields) {
    PackageWriter w;
    // Entry 0: a viewport holding a shape and a selection that holds a text.
    w.Entry().Inline(kViewportType);
    ViewportForm root;
    root.clip = true;
    root.subtype = 5;
    // The checks below read height 40 and colour (1, 2, 3) back from these values.
    root.children.push_back(InlineRef(kShapeType, [](PackageWriter& w) {
        WriteShape(w, {10, 20, 30, 40, true, false}, {128, true, 1, 2, 3});
    }));
    root.children.push_back(InlineRef(kSelectionType, [](PackageWriter& w) {
        ViewportForm v;
        v.children.push_back(InlineRef(kTextType, [](PackageWriter& w) {
            TextForm t;
            // The caption holds characters outside ASCII, so the UTF-16 string has to survive the
            // write and the read unchanged.
            t.caption = InlineRef(kStringType, [](PackageWriter& w) { WriteString(w, u"Grüße"); });
            t.alignment = 2;
            t.opacity = 200;
            t.wordWrap = true;
            WriteText(w, {0, 0, 100, 20}, t);
        }));
        SelectionForm s;
        s.command = -42;
        s.hotkey = 7;
        // The left 5 and command -42 given here are the values the checks compare after loading.
        WriteSelection(w, {5, 6, 100, 20, true, true}, v, s);
    }));
    // The root is written after both child refs are built, and the children reach the package
    // through those refs.
    WriteViewport(w, {0, 0, 320, 480, false, false}, root);
    // Entry 1: a selector of two selections with a window, second one selected.
    w.Entry().Inline(kSelectorType);
    ScrollerForm scroller;
    scroller.maxElements = 4;
    scroller.step = 44;
    for (int i = 0; i < 2; ++i) {
        scroller.elements.push_back(InlineRef(kSelectionType, [i](PackageWriter& w) {
            SelectionForm s;
            // Commands run 251, 252, so element 1 must read back as 252; its top is 44 * i, one
            // step of 44 below the first element.
            s.command = static_cast<int16_t>(251 + i);
            WriteSelection(w, {0, static_cast<int16_t>(44 * i), 280, 44}, {}, s);
        }));
    }
    WriteSelector(w, {20, 100, 280, 88}, {}, scroller, {1, 0});
    // Finish yields the package bytes, which LoadedPackage reads through the package reader;
    // IsLoaded is asserted before any EntryAs, because EntryAs does not check.
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());

    auto* viewport = EntryAs<Viewport>(l, 0);
    EXPECT_EQ(viewport->GetWidth(), 320);
    EXPECT_FALSE(viewport->IsPassThrough());
    auto* selection = ChildOf<Selection>(viewport);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->GetCommand(), -42);
    EXPECT_EQ(selection->GetLeft(), 5);
    auto* text = ChildOf<Text>(selection);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(*text->GetCaption() == String(u"Grüße"));
    auto* shape = ChildOf<Shape>(viewport);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetHeight(), 40);
    // The extra parentheses keep the braced Color888 from being split at its commas into several
    // macro arguments.
    EXPECT_EQ(shape->GetColor(), (Color888{1, 2, 3}));

    auto* selector = EntryAs<Selector>(l, 1);
    ASSERT_EQ(selector->GetNumElements(), 2);
    EXPECT_EQ(selector->GetSelectedIndex(), 1);
    EXPECT_EQ(AsKind<Selection>(selector->GetElementAt(1))->GetCommand(), 252);
}

TEST_F(ObjectWritersTest, BitmapsPalettesAndAtlasesReadBack) {
    PackageWriter w;
    // Entry 0: a paletted bitmap, I8 with RGBA8888 entries, kept pixels.
    w.Entry().Inline(kBitmapImplementorType);
    BitmapForm paletted;
    paletted.width = 2;
    paletted.height = 2;
    paletted.flags = 0x2205 | kKeepPixelsFlag;
    // One index byte per pixel of the 2 x 2 bitmap, using only palette entries 0 and 1.
    paletted.pixels = {0, 1, 1, 0};
    paletted.palette = InlineRef(kPaletteType, [](PackageWriter& w) {
        // Eight bytes make two four-byte entries, matching the count of 2; the last byte, 128, is
        // the one checked below as entries[7].
        WritePalette(w, {0, 0x8900, {255, 0, 0, 255, 0, 0, 255, 128}, 2});
    });
    WriteBitmap(w, paletted);
    // Entry 1: a direct-colour bitmap.
    w.Entry().Inline(kBitmapImplementorType);
    WriteBitmap(w, SmallDirectBitmap());
    // Entry 2: an atlas of two 2 x 2 cells over entry 1's bitmap, in an indexed sprite.
    w.Entry().Inline(kIndexedSpriteType);
    SpriteForm sprite;
    WriteIndexedSprite(w, {0, 0, 2, 2}, sprite,
                       InlineRef(kBitmapMapType,
                                 [](PackageWriter& w) {
                                     WriteBitmapMap(w,
                                                    InlineRef(kBitmapMapBlobType,
                                                              [](PackageWriter& w) {
                                                                  // Two 2 x 2 cells side by side across the 4 x 2
                                                                  // bitmap: the second starts at x = 2, which
                                                                  // GetSourceLeftAt(1) must return.
                                                                  WriteBitmapMapBlob(
                                                                      w,
                                                                      {{0, 0, 2, 2, 0, 0, 2, 2},
                                                                       {2, 0, 2, 2, 0, 0, 2, 2}});
                                                              }),
                                                    IndexRef(2));
                                 }),
                       1);
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());

    auto* bitmap = EntryAs<BitmapImplementor>(l, 0);
    EXPECT_EQ(bitmap->GetPixelFormat(), PixelFormat::I8_RGBA8888);
    ASSERT_NE(bitmap->GetPalette(), nullptr);
    EXPECT_EQ(bitmap->GetPalette()->GetCount(), 2);
    // The entries come back as signed char, so 128 is cast the same way and the two bit patterns
    // are compared.
    EXPECT_EQ(bitmap->GetPalette()->GetEntries()[7], static_cast<signed char>(128));
    // -1 means no texture; the bitmap uploaded one under the fixture's GL context while it loaded.
    EXPECT_NE(bitmap->GetTexture(), -1);
    auto* direct = EntryAs<BitmapImplementor>(l, 1);
    EXPECT_EQ(direct->GetTotalWidth(), 4);
    EXPECT_NE(direct->GetTexture(), -1);
    auto* indexed = EntryAs<IndexedSprite>(l, 2);
    ASSERT_NE(indexed->GetBitmapMap(), nullptr);
    EXPECT_EQ(indexed->GetBitmapMap()->GetBitmapCount(), 2);
    EXPECT_EQ(indexed->GetBitmapMap()->GetSourceLeftAt(1), 2);
    // The atlas must resolve to the same object as entry 1, not to a second bitmap.
    EXPECT_EQ(indexed->GetBitmapMap()->GetBitmap(), direct);
    // The final 1 given to WriteIndexedSprite is the frame read back here.
    EXPECT_EQ(indexed->GetCurrentFrame(), 1);
}

TEST_F(ObjectWritersTest, FontWithKerningReadsBack) {
    PackageWriter w;
    w.Entry().Inline(kFontType);
    FontForm font;
    font.blob = InlineRef(kBitmapFontBlobType, [](PackageWriter& w) {
        WriteBitmapFontBlob(w,
                            InlineRef(kBitmapMapBlobType,
                                      [](PackageWriter& w) {
                                          // Glyph 'A' spans x 0 to 3 and 'V' x 3 to 4, both with
                                          // an advance of 4, so together they fill the 4-pixel
                                          // width of the bitmap.
                                          WriteBitmapMapBlob(w, {{0, 0, 3, 2, 0, 0, 4, u'A'},
                                                                 {3, 0, 1, 2, 0, 0, 4, u'V'}});
                                      }),
                            {4, 12, 2, 9, 10, 0, 0}, {{u'A', u'V', -1}});
    });
    font.atlas = InlineRef(kBitmapMapType, [](PackageWriter& w) {
        // The atlas has no blob of its own; its bitmap is written inline rather than referenced by
        // entry.
        WriteBitmapMap(w, NullRef(), InlineRef(kBitmapImplementorType, [](PackageWriter& w) {
                           WriteBitmap(w, SmallDirectBitmap());
                       }));
    });
    WriteFont(w, font);
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());

    auto* f = EntryAs<Font>(l, 0);
    // AsKind gives null if the blob read back as another kind, so the assert stops before the blob
    // calls.
    auto* blob = AsKind<VnBitmapFontBlob>(f->GetBlob());
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(f->GetLineHeight(), 12);
    EXPECT_EQ(f->GetLeading(), 2);
    EXPECT_EQ(blob->GetBaseline(), 10);
    // 'V' is the second cell of the blob, so its glyph index is 1.
    EXPECT_EQ(blob->FindGlyph(u'V'), 1);
    EXPECT_EQ(blob->FindKerning(u'A', u'V'), -1);
    // Advance 4 of "A", kerning -1, drawn width 1 of the last "V".
    EXPECT_EQ(f->GetLineWidth(String(u"AV"), 0, -1, true, true), 4);
}

TEST_F(ObjectWritersTest, TimeSystemsControllersAndCellsReadBack) {
    // Two keys are set, at 0 ms with value 0 and at 400 ms with value 100; the block words copied
    // from the sequence are what the writer emits.
    KeyFrameSequence track(2, 2, 0, 1);
    int32_t from = 0;
    int32_t to = 100;
    track.SetKeyFrame(0, 0, &from);
    track.SetKeyFrame(1, 400, &to);
    const int16_t* block = track.GetBlock();
    const std::vector<int16_t> words(block, block + KeyFrameSequence::BlockWords(2, 1, 2));

    PackageWriter w;
    // Entry 0: a shape, animated by the controller inside entry 1's timer sequence.
    w.Entry().Inline(kShapeType);
    WriteShape(w, {0, 0, 10, 10}, {});
    w.Entry().Inline(kTimerSequenceType);
    TimeSystemForm sequence;
    sequence.paused = true;
    // The ref captures words by reference, which stays valid because words lives until the end of
    // the test, past w.Finish().
    sequence.children.push_back(InlineRef(kKeyFrameControllerType, [&](PackageWriter& w) {
        // IndexRef(0) points at the shape of entry 0, which the check below expects as the
        // controller's target.
        WriteKeyFrameController(w, IndexRef(0), 3, true,
                                InlineRef(kKeyFrameSequenceType, [&](PackageWriter& w) {
                                    WriteKeyFrameSequence(w, words);
                                }));
    }));
    // Window 0 is given a duration of 433, which GetWindowDuration(0) returns after loading.
    WriteTimerSequence(w, sequence, {0, 433});
    w.Entry().Inline(kInt32ArrayType);
    // 70000 does not fit in 16 bits, so the array must keep full 32-bit values.
    WriteInt32Array(w, {3, -1, 70000});
    // The value follows the inline type directly, with no separate write call.
    w.Entry().Inline(kInt32Type).Int32(-5);
    w.Entry().Inline(kStringType);
    WriteString(w, u"…");
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());

    auto* timer = EntryAs<TimerSequence>(l, 1);
    EXPECT_EQ(timer->GetWindowDuration(0), 433);
    auto* controller = AsKind<KeyFrameController>(timer->GetChild(0));
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetTarget(), EntryAs<TimeControlled>(l, 0));
    ASSERT_NE(controller->GetSequence(), nullptr);
    EXPECT_EQ(controller->GetSequence()->GetKeyTime(1), 400);
    auto* array = EntryAs<Array<int32_t>>(l, 2);
    ASSERT_EQ(array->GetCount(), 3);
    EXPECT_EQ((*array)[2], 70000);
    EXPECT_EQ(*EntryAs<int32_t>(l, 3), -5);
    EXPECT_TRUE(*EntryAs<String>(l, 4) == String(u"…"));
}

// A coloured quad of half size `half` in the z = 0 plane, two triangles.
MeshForm QuadForm(float half, uint8_t red) {
    MeshForm m;
    // Corners run counterclockwise from (-half, -half), so vertices 0 and 1 are the lower pair and
    // 2 and 3 the upper pair.
    m.vertices.positions = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    for (int v = 0; v < 4; ++v) {
        // Four colour bytes per vertex, red first and 255 last.
        m.vertices.colours.insert(m.vertices.colours.end(), {red, 0, 0, 255});
    }
    // The two triangles share the diagonal from vertex 0 to vertex 2.
    m.indices = {0, 1, 2, 0, 2, 3};
    // With half = 0.5 the radius is 1.0, the bounding-sphere radius checked below.
    m.radius = half * 2;
    return m;
}

TEST_F(ObjectWritersTest, MeshesSkeletonsAnimationsAndViewportsReadBack) {
    // Two bones under the root: bone 0 at (1, 0, 0) holding bone 1 at (0, 2, 0) from it.
    const std::vector<BoneForm> bones = {{{1, 0, 0}, {{{0, 2, 0}, {}}}}};
    // Numbering the two bones gives seven skeleton nodes in all, the count the tracks vector and
    // GetNbNodes use; the numbers checked here are what the indexing below relies on.
    const std::vector<BoneNodes> nodes = NumberBones(bones);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[1].translation, 4);
    EXPECT_EQ(nodes[1].group, 6);

    PackageWriter w;
    // Entry 0: a plain mesh.
    w.Entry().Inline(kMeshNodeType);
    WriteMesh(w, QuadForm(0.5f, 200));
    // Entry 1: a skinned quad whose lower corners follow bone 0 and upper ones bone 1.
    w.Entry().Inline(kSkinnedMeshNodeType);
    // A hand-written ref with the same signature as an InlineRef result: type first, then the
    // body.
    const auto skeleton = [&](PackageWriter& w, bool typeByte) {
        w.Inline(kSkeletonType, typeByte);
        WriteBoneSkeleton(w, bones);
    };
    // One value per vertex: the lower vertices 0 and 1 share one value and the upper vertices 2
    // and 3 the other, giving the four influences checked below.
    WriteSkinnedMesh(w, QuadForm(1.0f, 100), skeleton, SingleBoneInfluences({3, 3, 6, 6}));
    // Entry 2: an animation moving bone 1 from (0, 2, 0) to (0, 4, 0) over 1000 ms and turning
    // bone 0 a quarter about z; the other nodes have no track.
    std::vector<ObjectRef> tracks(7, NullRef());
    tracks[nodes[1].translation] =
        TrackRef(TrackBlock(kTranslationTrack, {{0, {0, 2, 0, 0}}, {1000, {0, 4, 0, 0}}}));
    // h = sqrt(0.5), about 0.7071: a quarter turn about z is the quaternion (w, x, y, z) = (h, 0,
    // 0, h), and (1, 0, 0, 0) is no turn.
    const float h = std::sqrt(0.5f);
    tracks[nodes[0].rotation] =
        TrackRef(TrackBlock(kRotationTrack, {{0, {1, 0, 0, 0}}, {1000, {h, 0, 0, h}}}));
    w.Entry().Inline(kAnimationType);
    WriteAnimation(w, tracks);
    // Entry 3: a 3D view of entry 0 (referenced), with its window.
    w.Entry().Inline(kViewport3DType);
    Viewport3DForm view;
    view.eye = {0.5f, 1, 6};
    view.scene = IndexRef(0);
    view.front = 0.5f;
    view.back = 12;
    view.centreX = 0.25f;
    view.halfHeight = 0.4f;
    WriteViewport3D(w, {10, 20, 150, 180}, view);
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());

    auto* mesh = EntryAs<MeshNode>(l, 0);
    ASSERT_EQ(mesh->GetVertexBuffer()->GetVertexCount(), 4);
    EXPECT_EQ(mesh->GetIndexBuffer()->GetCount(), 6);
    // Red 200 is 0xC8 and alpha 255 is 0xFF, so vertex 2's colour packs as 0xFFC80000.
    EXPECT_EQ(mesh->GetVertexBuffer()->GetVertexColor(2, 0), 0xFFC80000u);
    ASSERT_NE(mesh->GetBoundingSphere(), nullptr);
    EXPECT_FLOAT_EQ(mesh->GetBoundingSphere()->radius.ToFloat(), 1.0f);

    auto* skinned = EntryAs<SkinnedMeshNode>(l, 1);
    ASSERT_NE(skinned->GetSkeleton(), nullptr);
    EXPECT_EQ(skinned->GetSkeleton()->GetNbNodes(), 7);
    EXPECT_EQ(skinned->GetInfluenceCount(), 4);
    EXPECT_EQ(skinned->GetSkeleton()->GetNode(nodes[1].translation)->GetTypeID(),
              TranslationNode::kTypeId);

    // Played on the skinned mesh, the animation carries the upper corners up by 2 at its end.
    auto* animation = EntryAs<VnAnimation>(l, 2);
    ASSERT_EQ(animation->GetSequences()->GetCount(), 7);
    // The time system returned here is deleted by the test once the checks are done.
    TimeSystem* time = animation->AttachToThisNode(skinned);
    ASSERT_NE(time, nullptr);
    time->OnTime(0, 1000);
    auto* upper =
        static_cast<TranslationNode*>(skinned->GetSkeleton()->GetNode(nodes[1].translation));
    // Bone 1's translation ends at y = 4, up from its resting 2.
    EXPECT_NEAR(upper->GetPosition().y.ToFloat(), 4.0f, 1e-3);
    auto* turned = static_cast<RotationNode*>(skinned->GetSkeleton()->GetNode(nodes[0].rotation));
    EXPECT_NEAR(turned->GetOrientation().w.ToFloat(), h, 1e-3);
    EXPECT_NEAR(turned->GetOrientation().z.ToFloat(), h, 1e-3);
    delete time;

    auto* viewport = EntryAs<Viewport3D>(l, 3);
    EXPECT_EQ(viewport->GetTop(), 20);
    EXPECT_EQ(viewport->GetHeight(), 180);
    EXPECT_EQ(viewport->GetSceneGraph(), mesh);
    EXPECT_FLOAT_EQ(viewport->GetWindowFrontDistance(), 0.5f);
    EXPECT_FLOAT_EQ(viewport->GetWindowBackDistance(), 12.0f);
    EXPECT_FLOAT_EQ(viewport->GetWindowCentreX(), 0.25f);
    EXPECT_FLOAT_EQ(viewport->GetWindowHalfHeight(), 0.4f);
    // The eye written as (0.5, 1, 6) must come back with z = 6.
    EXPECT_NEAR(viewport->GetCameraWindow().GetEyePosition().z.ToFloat(), 6.0f, 1e-4);
}

TEST_F(ObjectWritersTest, NodeAnimationsAttachToTheirNodesAndNestTheirTimes) {
    PackageWriter w;
    // Entry 0: a translation at (1, 0, 0) holding a rotation holding a quad.
    w.Entry().Inline(kTranslationNodeType);
    const ObjectRef quad =
        InlineRef(kMeshNodeType, [](PackageWriter& w) { WriteMesh(w, QuadForm(0.5f, 200)); });
    // quad is captured by value, so the rotation's body still holds it when the ref is written
    // later.
    const ObjectRef turn = InlineRef(kRotationNodeType, [quad](PackageWriter& w) {
        WriteRotation(w, false, quad, {1, 0, 0, 0});
    });
    WriteTranslation(w, false, turn, {1, 0, 0});
    // Entry 1: the chain's animation (up by 2 and back every 1000 ms, a quarter turn about y
    // over 1000 ms that holds), played on entry 0, with one nested node animation that has
    // neither animation nor node.
    const float h = std::sqrt(0.5f);
    // Translation keys keep x at 1 and take y 0, 2, 0 at 0, 500 and 1000 ms, with 1000 passed as a
    // further argument; the rotation reaches (h, 0, h, 0), a quarter turn about y, at 1000 ms.
    const ObjectRef animation = InlineRef(kAnimationType, [h](PackageWriter& w) {
        WriteAnimation(
            w, {TrackRef(TrackBlock(kTranslationTrack,
                                    {{0, {1, 0, 0, 0}}, {500, {1, 2, 0, 0}}, {1000, {1, 0, 0, 0}}},
                                    1000)),
                TrackRef(TrackBlock(kRotationTrack, {{0, {1, 0, 0, 0}}, {1000, {h, 0, h, 0}}}))});
    });
    const ObjectRef empty = InlineRef(kNodeAnimationType, [](PackageWriter& w) {
        // A node animation with neither animation nor node, nested as the only child; its time is
        // the third child counted below.
        WriteNodeAnimation(w, NullRef(), NullRef(), {});
    });
    w.Entry().Inline(kNodeAnimationType);
    WriteNodeAnimation(w, animation, IndexRef(0), {empty});
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());

    auto* moved = EntryAs<TranslationNode>(l, 0);
    auto* turned = AsKind<RotationNode>(moved->GetChild());
    ASSERT_NE(turned, nullptr);
    auto* played = EntryAs<VnNodeAnimation>(l, 1);
    ASSERT_NE(played->GetAnimation(), nullptr);
    EXPECT_EQ(played->GetNode(), moved);
    ASSERT_EQ(played->GetNumChildren(), 1);
    TimeSystem* time = played->GetTimeSystem();
    ASSERT_NE(time, nullptr);
    // Two controllers (translation, rotation) and the nested animation's time.
    EXPECT_EQ(time->GetNbChildren(), 3);
    struct Step {
        int32_t atMs;
        float y;
        float w;
    };
    // The translation loops; the turn holds at its last key.
    const Step steps[] = {{250, 1.0f, -1}, {500, 2.0f, -1}, {1000, 0.0f, h}, {1500, 2.0f, h}};
    int32_t now = 0;
    for (const Step& s : steps) {
        // The second argument is the time passed since the previous step, so the steps must run in
        // increasing order.
        time->OnTime(s.atMs, s.atMs - now);
        now = s.atMs;
        EXPECT_NEAR(moved->GetPosition().x.ToFloat(), 1.0f, 1e-3) << s.atMs;
        EXPECT_NEAR(moved->GetPosition().y.ToFloat(), s.y, 1e-3) << s.atMs;
        if (s.w > 0) {
            EXPECT_NEAR(turned->GetOrientation().w.ToFloat(), s.w, 1e-3) << s.atMs;
            EXPECT_NEAR(turned->GetOrientation().y.ToFloat(), s.w, 1e-3) << s.atMs;
        }
    }
}

TEST_F(ObjectWritersTest, TexturesAndTexturedAppearancesReadBack) {
    PackageWriter w;
    // Entry 0: the bitmap the textures share.
    w.Entry().Inline(kBitmapImplementorType);
    WriteBitmap(w, SmallDirectBitmap());
    // Entries 1 to 3: textures of every environment, filtering, mipmap mode and wrap.
    struct Case {
        TextureEnvironment environment;
        bool linear;
        uint8_t mipmap;
        bool repeatS, repeatT;
        std::array<uint8_t, 3> blend;
    };
    // One case for each environment, with the filtering, mipmap, wrap and blend values varied
    // between them.
    const Case cases[] = {
        {TextureEnvironment::kReplace, false, 0, false, false, {10, 20, 30}},
        {TextureEnvironment::kModulate, true, 1, true, false, {255, 255, 255}},
        {TextureEnvironment::kBlend, true, 2, false, true, {200, 0, 128}},
    };
    for (const Case& c : cases) {
        w.Entry().Inline(kTextureType);
        TextureForm t;
        t.image = IndexRef(0);
        t.environment = c.environment;
        t.linear = c.linear;
        t.mipmap = c.mipmap;
        t.repeatS = c.repeatS;
        t.repeatT = c.repeatT;
        t.blendColour = c.blend;
        WriteTexture(w, t);
    }
    // Entry 4: an appearance on layer -2 wearing entry 1 and an inline texture without a
    // bitmap; entry 5 one that wears only entry 3 on its second unit.
    w.Entry().Inline(kAppearanceType);
    // Unit 0 refers to entry 1; unit 1 is a default texture written inline with no image.
    WriteTexturedAppearance(w, -2, IndexRef(1), InlineRef(kTextureType, [](PackageWriter& w) {
                                WriteTexture(w, TextureForm{});
                            }));
    w.Entry().Inline(kAppearanceType);
    WriteTexturedAppearance(w, 3, NullRef(), IndexRef(3));
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());

    auto* bitmap = EntryAs<Bitmap>(l, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto* texture = EntryAs<Texture>(l, static_cast<int>(1 + i));
        ASSERT_EQ(texture->GetTypeID(), Texture::kTypeId) << i;
        EXPECT_EQ(texture->GetImage(), bitmap) << i;
        EXPECT_EQ(texture->GetEnvironment(), static_cast<int>(c.environment)) << i;
        EXPECT_EQ(texture->GetFiltering(), c.linear ? Texture::kLinear : Texture::kNearest) << i;
        EXPECT_EQ(texture->GetMipmapMode(), c.mipmap) << i;
        // Bit 0x40 of the flags follows repeatS and bit 0x80 follows repeatT.
        EXPECT_EQ((texture->GetFlags() & 0x40) != 0, c.repeatS) << i;
        EXPECT_EQ((texture->GetFlags() & 0x80) != 0, c.repeatT) << i;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(texture->GetBlendColour()[k], c.blend[static_cast<size_t>(k)]) << i;
        }
        // The bitmap's GL texture is the texture's.
        EXPECT_NE(texture->GetTextureObject(), 0u) << i;
    }
    auto* worn = EntryAs<Appearance>(l, 4);
    EXPECT_EQ(worn->GetLayer(), -2);
    EXPECT_EQ(worn->GetTexture(0), EntryAs<Texture>(l, 1));
    ASSERT_NE(worn->GetTexture(1), nullptr);
    EXPECT_EQ(worn->GetTexture(1)->GetImage(), nullptr);
    EXPECT_EQ(worn->GetTexture(1)->GetEnvironment(), Texture::kModulate);
    // The default form reads back with both wrap bits set, the modulate environment, and no GL
    // texture object because there is no bitmap.
    EXPECT_EQ(worn->GetTexture(1)->GetFlags() & 0xC0, 0xC0);
    EXPECT_EQ(worn->GetTexture(1)->GetTextureObject(), 0u);
    EXPECT_EQ(worn->GetMaterial(), nullptr);
    EXPECT_EQ(worn->GetCompositingMode(), nullptr);
    auto* second = EntryAs<Appearance>(l, 5);
    EXPECT_EQ(second->GetLayer(), 3);
    EXPECT_EQ(second->GetTexture(0), nullptr);
    EXPECT_EQ(second->GetTexture(1), EntryAs<Texture>(l, 3));
    // Only one unit is filled, and the test expects a count of 1 even though it sits on unit 1.
    EXPECT_EQ(second->GetTextureCount(), 1);
}

TEST_F(ObjectWritersTest, OggSoundsReadBackEmbeddedAndFromFile) {
    const std::vector<signed char> ogg = ReadAll(FixturePath("click.ogg"));
    const std::string path = FixturePath("click.ogg");
    // The folder is the fixture path up to and including its last '/', so "click.ogg" resolves
    // there; it is reset to an empty String at the end of the test.
    SoundFiles::SetResourceFolder(ToString(path.substr(0, path.find_last_of('/') + 1)));
    PackageWriter w;
    w.Entry().Inline(kSoundType);
    // The fixture bytes are read as signed char and converted to uint8_t for the writer.
    WriteEmbeddedOggSound(w, std::vector<uint8_t>(ogg.begin(), ogg.end()), false);
    w.Entry().Inline(kSoundType);
    WriteOggFileSound(w, u"click.ogg");
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());

    auto* whole = dynamic_cast<MixerOGGSoundImp*>(EntryAs<Sound>(l, 0)->GetImplementation());
    ASSERT_NE(whole, nullptr);
    // A sound is decoded from its first play on: started here, and read to its end.
    whole->StartWhole();
    ASSERT_NE(whole->GetRing(), nullptr);
    auto heard = Drain(whole->GetRing());
    // The cap of 100000 refills ends the loop even if decoding never finishes, so the test fails
    // instead of hanging.
    for (int refills = 0; whole->IsPartlyDecoded() && refills < 100000; ++refills) {
        whole->ContinueWholeDecode();
        const auto more = Drain(whole->GetRing());
        heard.insert(heard.end(), more.begin(), more.end());
    }
    // Every sample drained from the ring must equal the reference decode of the same file.
    EXPECT_EQ(heard, ReferenceDecode(path));
    auto* file = dynamic_cast<MixerOGGSoundImp*>(EntryAs<Sound>(l, 1)->GetImplementation());
    ASSERT_NE(file, nullptr);
    // A sound named by file is streamed and keeps the full path resolved from the resource folder.
    EXPECT_TRUE(file->GetIsStreamed());
    EXPECT_TRUE(file->GetFileName() == ToString(path));
    SoundFiles::SetResourceFolder(String());
}

} // namespace
