#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/bundle/Content.h"
#include "tools/bundle/FontRasteriser.h"
#include "tools/bundle/Image.h"
#include "tools/packwriter/SceneWriter.h"
#include "tools/packwriter/TextureWriter.h"

// The objects a package description is built from. Each helper returns a node that the
// description adds as an entry or as a child; components take further children and settings
// through their fluent setters:
//
//   Viewport({0, 0, 320, 480})->Add(Panel({20, 300, 280, 120}, look::kPanel))->Clip()
namespace bundle {

struct Box {
    int16_t x = 0;
    int16_t y = 0;
    int16_t width = 0;
    int16_t height = 0;
};

// --- Values -----------------------------------------------------------------------------------

// A String (type 35): the same text in every language, or one per language.
Obj String(const std::string& utf8);
Obj String(const Text5& text);
// An int32 cell (type 5).
Obj Int(int32_t value);
// An Array<long> (type 93).
Obj Int32Array(std::vector<int32_t> values);
// A colour cell (type 20).
Obj Color(Rgb colour);
// Entry `entry` of dependency package `id`.
Obj From(uint32_t id, int entry);

// --- Bitmaps ----------------------------------------------------------------------------------

enum class BitmapFormat {
    kPaletted, // 8-bit indices into an RGBA palette (at most 256 colours)
    kRgb565,   // 16-bit direct colour, opaque
    kRgba4444, // 16-bit direct colour with alpha
};
// A bitmap (type 91) of an image. A paletted image with more than 256 colours fails the build.
Obj Bitmap(const Image& image, BitmapFormat format = BitmapFormat::kPaletted);
// A palette (type 33) of RGBA entries.
Obj PaletteOf(const std::vector<Rgba>& entries);
// A paletted bitmap of one colour: the image's alpha in 16 levels picks palette entries
// (colour, level x 17) in level order, so that MaskPalette of another colour recolours it.
Obj MaskBitmap(const Image& mask, Rgb colour);
Obj MaskPalette(Rgb colour);
// An atlas (type 37): equal cells of `cellWidth` across the image, one element per cell.
Obj Atlas(const Image& strip, int16_t cellWidth, BitmapFormat format = BitmapFormat::kPaletted);
// An atlas (type 37) of cells of any size cut from one image, one element per cell in order.
Obj AtlasOf(const Image& image, std::vector<Box> cells,
            BitmapFormat format = BitmapFormat::kPaletted);

// --- Fonts ------------------------------------------------------------------------------------

// A font (type 36) rasterised at build time from a TrueType face of the system's DejaVu family.
struct FontSpec {
    std::string face;   // file name in the font folder, e.g. "DejaVuSans-Bold.ttf"
    int pixelSize = 16; // nominal size in pixels
    Rgb colour;
    int8_t leading = 2;
    // A character drawn as a five-pointed star instead of its letter, without kerning (0:
    // none): the glyph of star counts, which the texts write as that letter.
    char16_t starGlyph = 0;
    // Further characters drawn as pictures (stars, fans, instruments) instead of their letters.
    std::vector<IconGlyph> icons = {};
};
Obj FontObj(const FontSpec& spec);

// --- Sounds -----------------------------------------------------------------------------------

// A sound (type 83) made at build time with sox from a synthesis recipe (the effects after
// "sox -n out.wav"; with several voices, one synth channel per voice mixed to mono), encoded
// to Ogg Vorbis at 22050 Hz and carried in the package, decoded whole when it loads.
struct SoundSpec {
    std::string recipe;
    int voices = 1;
};
Obj SoundObj(const SoundSpec& spec);

// --- Components -------------------------------------------------------------------------------

class ComponentNode : public Node {
public:
    explicit ComponentNode(Box box) : mBox(box) {}
    Box GetBox() const { return mBox; }

protected:
    void WriteComponentFields(PackageWriter& w) const;
    Box mBox;
    bool mVisible = true;
    bool mPassThrough = false;
    template <class T> friend std::shared_ptr<T> Hidden(std::shared_ptr<T>);
    template <class T> friend std::shared_ptr<T> PassThrough(std::shared_ptr<T>);
};
// Setters shared by every component.
template <class T> std::shared_ptr<T> Hidden(std::shared_ptr<T> c) {
    c->mVisible = false;
    return c;
}
template <class T> std::shared_ptr<T> PassThrough(std::shared_ptr<T> c) {
    c->mPassThrough = true;
    return c;
}

class ViewportNode : public ComponentNode {
public:
    using ComponentNode::ComponentNode;
    int Type() const override { return 68; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override;
    std::shared_ptr<ViewportNode> Add(Obj child);
    std::shared_ptr<ViewportNode> Clip();
    std::shared_ptr<ViewportNode> Subtype(int8_t subtype);

protected:
    void WriteViewportFields(PackageWriter& w, WriteContext& context) const;
    std::vector<Obj> mChildren;
    bool mClip = false;
    int8_t mSubtype = -1;
};
std::shared_ptr<ViewportNode> Viewport(Box box);

class SelectionNode : public ViewportNode {
public:
    SelectionNode(Box box, int16_t command) : ViewportNode(box), mCommand(command) {}
    int Type() const override { return 97; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override;
    // Written disabled (a selection is written enabled unless told).
    std::shared_ptr<SelectionNode> Disabled();

private:
    int16_t mCommand;
    bool mEnabled = true;
};
std::shared_ptr<SelectionNode> Selection(Box box, int16_t command);

class ScrollerNode : public ViewportNode {
public:
    ScrollerNode(Box box, int32_t maxElements, int16_t step)
        : ViewportNode(box), mMax(maxElements), mStep(step) {}
    int Type() const override { return mSelector ? 96 : 98; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override;
    // The content viewport the elements scroll in (also added as a child by the caller).
    std::shared_ptr<ScrollerNode> Window(Obj window);
    // The elements in order (each also a child of the window).
    std::shared_ptr<ScrollerNode> Elements(std::vector<Obj> elements);
    // Written as a selector (type 96) with its selected index and flags.
    std::shared_ptr<ScrollerNode> AsSelector(int32_t selectedIndex, uint8_t flags);

private:
    int32_t mMax;
    int16_t mStep;
    Obj mWindow;
    std::vector<Obj> mElements;
    bool mSelector = false;
    int32_t mSelected = -1;
    uint8_t mSelectorFlags = 0;
};
// A vertical scroller of at most `maxElements` elements, `step` pixels apart.
std::shared_ptr<ScrollerNode> Scroller(Box box, int32_t maxElements, int16_t step);

struct TextStyle {
    int8_t alignment = 0; // the display context's alignment code
    bool wordWrap = false;
};
class TextNode : public ComponentNode {
public:
    TextNode(Box box, Obj caption, std::vector<Obj> fonts, TextStyle style)
        : ComponentNode(box), mCaption(std::move(caption)), mFonts(std::move(fonts)),
          mStyle(style) {}
    int Type() const override { return 71; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override;

private:
    Obj mCaption;
    std::vector<Obj> mFonts;
    TextStyle mStyle;
};
// A text component; the caption may be null (an empty text the code fills).
std::shared_ptr<TextNode> TextObj(Box box, Obj caption, std::vector<Obj> fonts,
                                  TextStyle style = {});

class ShapeNode : public ComponentNode {
public:
    ShapeNode(Box box, Rgb colour, uint8_t opacity)
        : ComponentNode(box), mColour(colour), mOpacity(opacity) {}
    int Type() const override { return 76; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override;

private:
    Rgb mColour;
    uint8_t mOpacity;
};
std::shared_ptr<ShapeNode> Shape(Box box, Rgb colour, uint8_t opacity = 255);

class SpriteNode : public ComponentNode {
public:
    SpriteNode(Box box, Obj bitmap) : ComponentNode(box), mBitmap(std::move(bitmap)) {}
    int Type() const override { return 53; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override;

private:
    Obj mBitmap;
};
// A sprite showing a bitmap; the box takes the image's size at (x, y) when width is 0.
std::shared_ptr<SpriteNode> Sprite(Box box, Obj bitmap);

class IndexedSpriteNode : public ComponentNode {
public:
    IndexedSpriteNode(Box box, Obj atlas, int32_t frame)
        : ComponentNode(box), mAtlas(std::move(atlas)), mFrame(frame) {}
    int Type() const override { return 90; }
    void WriteBody(PackageWriter& w, WriteContext& context) const override;

private:
    Obj mAtlas;
    int32_t mFrame;
};
std::shared_ptr<IndexedSpriteNode> IndexedSprite(Box box, Obj atlas, int32_t frame = 0);

// --- Animation --------------------------------------------------------------------------------

// A linear key-frame track over time of a channel's value: one word (opacity, frame) or two
// (a position: left and top).
struct Key {
    int32_t timeMs;
    int32_t value;
    int32_t value2 = 0;
};
// A key-frame controller (type 88) driving `channel` of `target` along the keys, with one or
// two values per key.
Obj Animate(Obj target, int32_t channel, std::vector<Key> keys, int components = 1);
// A key-frame sequence (type 89) of its own: the track of the keys, which controllers made by
// AnimateWith play and which the game may reach as an entry (to extend it, or to hand it to
// a controller of its own).
Obj KeyFrames(std::vector<Key> keys, int components = 1);
// A key-frame controller (type 88) driving `channel` of `target` along `sequence` (a
// KeyFrames object, written where it is first met and shared afterwards).
Obj AnimateWith(Obj target, int32_t channel, Obj sequence);
// A time system (type 85), paused until started, with its time-controlled children.
Obj Clock(std::vector<Obj> children);
// A timer sequence (type 86): child i runs in the window (start, duration) of windows[i].
Obj Sequence(std::vector<Obj> children, std::vector<std::pair<int16_t, int16_t>> windows);

// --- 3D -----------------------------------------------------------------------------------------

// A mesh (type 25).
Obj Mesh(packwriter::MeshForm form);
// A skinned mesh (type 100) over a skeleton of bones (built inline), each vertex following the
// bone of its number in `bonePerVertex` (the bone's pre-order position; its group node moves
// the vertex).
Obj SkinnedMesh(packwriter::MeshForm form, std::vector<packwriter::BoneForm> bones,
                std::vector<uint8_t> bonePerVertex);
// An animation (type 106) of a skeleton: one track block per skeleton node, an empty block
// for a node the animation leaves alone.
Obj Animation(std::vector<std::vector<int16_t>> tracks);
// A group node (type 23) of scene nodes.
Obj Group3D(std::vector<Obj> children);
// A translation node (type 26) placing its child at `position`.
Obj Translation3D(Obj child, packwriter::Vec3 position);
// A rotation node (type 27) turning its child by the quaternion (w, x, y, z).
Obj Rotation3D(Obj child, std::array<float, 4> orientation);
// A transform animation (type 106): the tracks of a chain of transform nodes in order (a
// translation track for a translation node, then a rotation track for the rotation node it
// holds).
Obj TransformAnimation(std::vector<std::vector<int16_t>> tracks);
// A node animation (type 107) playing `animation` on `node` (an object of the package's
// scene, written before it), with child node animations whose time runs under its own.
Obj NodeAnimationObj(Obj animation, Obj node, std::vector<Obj> children = {});
// A texture (type 48) of a bitmap, set as `form` says (its image field is ignored).
Obj TextureObj(Obj bitmap, packwriter::TextureForm form = {});
// A 3D viewport (type 69) over a scene (null: none).
Obj View3D(Box box, packwriter::Viewport3DForm form, Obj scene = nullptr);

} // namespace bundle

namespace bundle {
// A text package's entries: `count` String entries, each the text its index names, the
// others empty.
void AddTexts(Description& package, int count, const std::vector<std::pair<int, Text5>>& texts);
} // namespace bundle
