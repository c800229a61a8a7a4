/*
 * Builds the objects of a package as nodes that are written lazily. Each factory copies its inputs
 * into a lambda, and that lambda runs with the PackageWriter and WriteContext only when the
 * package is written. References to other nodes are resolved with RefTo at that time. Images are
 * converted to bitmap formats, sounds synthesised and fonts rasterised only at write time. Packed
 * fonts are cached in a mutex-guarded static map, keyed by their spec. Most problems are pushed
 * onto context.Errors() and writing goes on; a faulty text table in AddTexts ends the process
 * instead.
 */
#include "tools/bundle/Objects.h"

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <map>
#include <mutex>

#include "framework/Controller.h"
#include "tools/bundle/BuildEnvironment.h"
#include "tools/bundle/FontRasteriser.h"
#include "tools/common/Files.h"
#include "tools/packwriter/AnimationWriter.h"
#include "tools/packwriter/BitmapWriter.h"
#include "tools/packwriter/ComponentWriter.h"
#include "tools/packwriter/FontWriter.h"
#include "tools/packwriter/SceneWriter.h"
#include "tools/packwriter/SoundWriter.h"

namespace bundle {

BuildEnvironment& Environment() {
    // A function-local static, built on first use and shared by every caller. Its initialisation
    // is thread-safe in C++11 and later.
    static BuildEnvironment environment;
    return environment;
}

namespace {

using namespace packwriter;

// A node whose body is written by a function of the context.
template <class F> class FunctionNode : public Node {
public:
    FunctionNode(int type, F body) : mType(type), mBody(std::move(body)) {}
    int Type() const override { return mType; }
    // The body runs only when the node is written, so conversion and synthesis cost nothing until
    // then.
    void WriteBody(PackageWriter& w, WriteContext& context) const override { mBody(w, context); }

private:
    int mType;
    F mBody;
};
template <class F> Obj MakeNode(int type, F body) {
    // The template keeps each lambda's own closure type instead of wrapping it in std::function.
    return std::make_shared<FunctionNode<F>>(type, std::move(body));
}

class DependencyNode : public Node {
public:
    DependencyNode(uint32_t id, int entry) : mId(id), mEntry(entry) {}
    // Writes no body of its own. It only carries an id and an entry number, which the writer reads
    // through DependencyId and DependencyEntry.
    int Type() const override { return 0; }
    void WriteBody(PackageWriter&, WriteContext&) const override {}
    uint32_t DependencyId() const override { return mId; }
    int DependencyEntry() const override { return mEntry; }

private:
    uint32_t mId;
    int mEntry;
};

std::vector<ObjectRef> RefsTo(const std::vector<Obj>& objects, WriteContext& context) {
    std::vector<ObjectRef> refs;
    for (const Obj& o : objects) {
        refs.push_back(RefTo(o, context));
    }
    return refs;
}

ComponentForm FormOf(Box box, bool visible, bool passThrough) {
    return {box.x, box.y, box.width, box.height, visible, passThrough};
}

// The pixels of an image in one of the bitmap formats, and the palette of the paletted one.
struct Converted {
    BitmapForm form;
    std::vector<Rgba> palette;
    std::string error;
};

Converted Convert(const Image& image, BitmapFormat format) {
    Converted c;
    c.form.width = static_cast<int16_t>(image.Width());
    c.form.height = static_cast<int16_t>(image.Height());
    switch (format) {
    case BitmapFormat::kPaletted: {
        // The palette is built in order of first appearance. For pixels red, blue, red, the
        // palette is [red, blue] and the indices are 0, 1, 0.
        c.form.flags = 0x2205; // 8-bit indices, RGBA8888 entries
        std::map<uint32_t, uint8_t> index;
        for (const Rgba& p : image.Pixels()) {
            // All four channels are packed into one 32-bit key, so equal colours share a palette
            // entry.
            const uint32_t key = (uint32_t{p.r} << 24) | (uint32_t{p.g} << 16) | (p.b << 8) | p.a;
            auto it = index.find(key);
            if (it == index.end()) {
                // On a 257th distinct colour, conversion stops with an error and the pixels
                // converted so far. WriteConvertedBitmap reports the error and still writes the
                // bitmap.
                if (c.palette.size() == 256) {
                    c.error = "a paletted image has more than 256 colours";
                    return c;
                }
                it = index.emplace(key, static_cast<uint8_t>(c.palette.size())).first;
                c.palette.push_back(p);
            }
            c.form.pixels.push_back(it->second);
        }
        break;
    }
    case BitmapFormat::kRgb565:
        c.form.flags = 0x0401;
        for (const Rgba& p : image.Pixels()) {
            // Keeps the top 5 bits of red, 6 of green and 5 of blue, and drops alpha. Red (255, 0,
            // 0) gives 0xF800, which is written low byte first as 0x00, 0xF8.
            const auto v =
                static_cast<uint16_t>(((p.r >> 3) << 11) | ((p.g >> 2) << 5) | (p.b >> 3));
            c.form.pixels.push_back(static_cast<uint8_t>(v));
            c.form.pixels.push_back(static_cast<uint8_t>(v >> 8));
        }
        break;
    case BitmapFormat::kRgba4444:
        c.form.flags = 0x8480;
        for (const Rgba& p : image.Pixels()) {
            // Keeps the top four bits of each channel, red in the highest nibble, and writes the
            // result low byte first like RGB565.
            const auto v = static_cast<uint16_t>(((p.r >> 4) << 12) | ((p.g >> 4) << 8) |
                                                 ((p.b >> 4) << 4) | (p.a >> 4));
            c.form.pixels.push_back(static_cast<uint8_t>(v));
            c.form.pixels.push_back(static_cast<uint8_t>(v >> 8));
        }
        break;
    }
    return c;
}

// The 16 entries of a one-colour palette, level i = (colour, i x 17).
std::vector<Rgba> LevelPalette(Rgb colour) {
    std::vector<Rgba> entries;
    for (int level = 0; level < 16; ++level) {
        // Multiplying by 17 spreads levels 0..15 exactly over alpha 0..255, since 15 x 17 = 255.
        entries.push_back({colour.r, colour.g, colour.b, static_cast<uint8_t>(level * 17)});
    }
    return entries;
}

// A paletted bitmap of an image's alpha in 16 levels over a one-colour palette. It keeps its
// pixels, so that a palette given after its texture was made still reaches the texture.
Converted ConvertMask(const Image& mask, Rgb colour) {
    Converted c;
    c.form.width = static_cast<int16_t>(mask.Width());
    c.form.height = static_cast<int16_t>(mask.Height());
    c.form.flags = 0x2205 | packwriter::kKeepPixelsFlag;
    for (const Rgba& p : mask.Pixels()) {
        // Only alpha is kept: 255 becomes level 15, 128 becomes 8 and 15 becomes 0. The mask's
        // colour channels are ignored, and the palette supplies the colour.
        c.form.pixels.push_back(static_cast<uint8_t>(p.a >> 4));
    }
    c.palette = LevelPalette(colour);
    return c;
}

PaletteForm PaletteFormOf(const std::vector<Rgba>& entries) {
    PaletteForm p;
    p.format = 0x8900; // four bytes per entry: red, green, blue, alpha
    // The count is the number of entries, and each entry adds four bytes.
    p.count = static_cast<int16_t>(entries.size());
    for (const Rgba& e : entries) {
        p.entries.insert(p.entries.end(), {e.r, e.g, e.b, e.a});
    }
    return p;
}

void WriteConvertedBitmap(PackageWriter& w, WriteContext& context, Converted c) {
    if (!c.error.empty()) {
        // The error is recorded, but the bitmap is still written so the package keeps every object
        // it refers to.
        context.Errors().push_back(c.error);
    }
    if (!c.palette.empty()) {
        const PaletteForm palette = PaletteFormOf(c.palette);
        // The palette is copied into the callback, so the bitmap writer can emit it inline after
        // this function has returned.
        c.form.palette = [palette](PackageWriter& w, bool typeByte) {
            w.Inline(kPaletteType, typeByte);
            WritePalette(w, palette);
        };
    }
    WriteBitmap(w, c.form);
}

// A rasterised font packed into its atlas: the glyph records and the atlas image.
struct PackedFont {
    RasterFont raster;
    std::vector<AtlasElement> elements;
    Image atlas;
    std::string error;
};

// Glyphs are packed in rows (in code order) into an atlas 256 pixels wide; each glyph's
// pixels are coverage levels of the font's colour. A glyph's cell: its advance less its
// left bearing, which the renderer adds back between characters as the glyph's recede.
PackedFont PackFont(const FontSpec& spec) {
    PackedFont packed;
    if (!RasteriseFont(Environment().fontFolder + "/" + spec.face, spec.pixelSize,
                       BundleCharacters(), packed.raster, packed.error)) {
        return packed;
    }
    if (spec.starGlyph != 0) {
        DrawStarGlyph(packed.raster, spec.starGlyph);
    }
    // Icons are drawn after the star, so an icon given for the star's code replaces the star.
    for (const IconGlyph& icon : spec.icons) {
        DrawIconGlyph(packed.raster, icon.code, icon.icon);
    }
    constexpr int kAtlasWidth = 256;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    std::vector<std::pair<int, int>> places;
    for (const RasterGlyph& g : packed.raster.glyphs) {
        // Shelf packing: each glyph takes its width plus one spare column, and rows are one pixel
        // apart. Glyphs 10 pixels wide fit 23 to a row (23 x 11 = 253); the 24th would reach 264
        // and starts a new row.
        if (x + g.width + 1 > kAtlasWidth) {
            x = 0;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        places.emplace_back(x, y);
        x += g.width + 1;
        rowHeight = std::max(rowHeight, g.rows);
    }
    // A height of at least 1 keeps the atlas a valid image even when there are no glyphs.
    packed.atlas = Image(kAtlasWidth, std::max(1, y + rowHeight));
    for (size_t i = 0; i < packed.raster.glyphs.size(); ++i) {
        const RasterGlyph& g = packed.raster.glyphs[i];
        const auto [gx, gy] = places[i];
        for (int row = 0; row < g.rows; ++row) {
            for (int col = 0; col < g.width; ++col) {
                const uint8_t coverage = g.coverage[static_cast<size_t>(row) * g.width + col];
                // Only coverage goes into alpha; the colour comes later from ConvertMask's
                // one-colour palette.
                packed.atlas.Set(gx + col, gy + row, {0, 0, 0, coverage});
            }
        }
        AtlasElement e;
        e.sourceLeft = static_cast<int16_t>(gx);
        e.sourceTop = static_cast<int16_t>(gy);
        e.sourceWidth = static_cast<int16_t>(g.width);
        e.sourceHeight = static_cast<int16_t>(g.rows);
        e.offsetX = static_cast<int16_t>(g.left);
        // A glyph whose top is 12 in a font with ascent 15 starts 3 rows below the line's top. A
        // glyph rising above the ascent is clamped to 0.
        e.offsetY = static_cast<int16_t>(std::max(0, packed.raster.ascent - g.top));
        // An advance of 9 with a left bearing of 1 gives a cell of 8. The 8 is stored in
        // publicSizeX and the character code rides in publicSizeY.
        e.publicSizeX = static_cast<int16_t>(g.advance - g.left);
        e.publicSizeY = static_cast<int16_t>(g.code);
        packed.elements.push_back(e);
    }
    return packed;
}

const PackedFont& PackedFontOf(const FontSpec& spec) {
    static std::mutex mutex;
    static std::map<std::string, PackedFont> fonts;
    // The key holds face, size, colour, star and each icon, so specs differing in any of these are
    // packed separately.
    std::string key = spec.face + "/" + std::to_string(spec.pixelSize) + "/" +
                      std::to_string(spec.colour.r) + "," + std::to_string(spec.colour.g) + "," +
                      std::to_string(spec.colour.b) + "/" +
                      std::to_string(static_cast<int>(spec.starGlyph));
    for (const IconGlyph& icon : spec.icons) {
        key += "/" + std::to_string(static_cast<int>(icon.code)) + "=" +
               std::to_string(static_cast<int>(icon.icon));
    }
    // The lock is held while PackFont runs, so concurrent writers of one font wait and each key is
    // packed once. A failed pack is cached too and is not retried.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        it = fonts.emplace(key, PackFont(spec)).first;
    }
    // std::map nodes do not move when others are inserted, so the returned reference stays valid.
    // FontObj relies on this when it keeps references to the elements and the atlas.
    return it->second;
}

} // namespace

// --- Values -----------------------------------------------------------------------------------

Obj String(const std::string& utf8) {
    // The one UTF-8 text is used for all five languages.
    return String(Text5{utf8, utf8, utf8, utf8, utf8});
}

Obj String(const Text5& text) {
    return MakeNode(kStringType, [text](PackageWriter& w, WriteContext& context) {
        // The language is chosen from the context at write time, so one node yields the text of
        // whichever language is being written.
        WriteString(w, tools::Utf16(text.In(context.GetLanguage())));
    });
}

Obj Int(int32_t value) {
    return MakeNode(kInt32Type, [value](PackageWriter& w, WriteContext&) { w.Int32(value); });
}

Obj Int32Array(std::vector<int32_t> values) {
    return MakeNode(kInt32ArrayType,
                    [values](PackageWriter& w, WriteContext&) { WriteInt32Array(w, values); });
}

Obj Color(Rgb colour) {
    return MakeNode(kColorType, [colour](PackageWriter& w, WriteContext&) {
        WriteColor(w, colour.r, colour.g, colour.b);
    });
}

Obj From(uint32_t id, int entry) {
    return std::make_shared<DependencyNode>(id, entry);
}

// --- Bitmaps ----------------------------------------------------------------------------------

Obj Bitmap(const Image& image, BitmapFormat format) {
    return MakeNode(kBitmapImplementorType,
                    [image, format](PackageWriter& w, WriteContext& context) {
                        // The image is copied into the node and converted again on each write.
                        WriteConvertedBitmap(w, context, Convert(image, format));
                    });
}

Obj MaskBitmap(const Image& mask, Rgb colour) {
    return MakeNode(kBitmapImplementorType,
                    [mask, colour](PackageWriter& w, WriteContext& context) {
                        WriteConvertedBitmap(w, context, ConvertMask(mask, colour));
                    });
}

Obj MaskPalette(Rgb colour) {
    // Uses the same 16 levels as MaskBitmap, so it can give an already-made mask a different
    // colour.
    return PaletteOf(LevelPalette(colour));
}

Obj PaletteOf(const std::vector<Rgba>& entries) {
    return MakeNode(kPaletteType, [entries](PackageWriter& w, WriteContext&) {
        WritePalette(w, PaletteFormOf(entries));
    });
}

Obj Atlas(const Image& strip, int16_t cellWidth, BitmapFormat format) {
    return MakeNode(kBitmapMapType,
                    [strip, cellWidth, format](PackageWriter& w, WriteContext& context) {
                        std::vector<AtlasElement> elements;
                        const auto height = static_cast<int16_t>(strip.Height());
                        // The strip is cut into cells from left to right, and columns left over at
                        // the end are unused. A width of 100 with cells of 32 gives cells at 0, 32
                        // and 64; columns 96..99 are unused.
                        for (int x = 0; x + cellWidth <= strip.Width(); x += cellWidth) {
                            elements.push_back({static_cast<int16_t>(x), 0, cellWidth, height, 0, 0,
                                                cellWidth, height});
                        }
                        WriteBitmapMap(
                            w,
                            [elements](PackageWriter& w, bool typeByte) {
                                w.Inline(kBitmapMapBlobType, typeByte);
                                WriteBitmapMapBlob(w, elements);
                            },
                            RefTo(Bitmap(strip, format), context));
                    });
}

Obj AtlasOf(const Image& image, std::vector<Box> cells, BitmapFormat format) {
    return MakeNode(
        kBitmapMapType, [image, cells, format](PackageWriter& w, WriteContext& context) {
            std::vector<AtlasElement> elements;
            for (const Box& c : cells) {
                // Each box becomes one element whose source and size are the box, with no offset.
                elements.push_back({c.x, c.y, c.width, c.height, 0, 0, c.width, c.height});
            }
            WriteBitmapMap(
                w,
                [elements](PackageWriter& w, bool typeByte) {
                    w.Inline(kBitmapMapBlobType, typeByte);
                    WriteBitmapMapBlob(w, elements);
                },
                RefTo(Bitmap(image, format), context));
        });
}

// --- Fonts ------------------------------------------------------------------------------------

Obj FontObj(const FontSpec& spec) {
    return MakeNode(kFontType, [spec](PackageWriter& w, WriteContext& context) {
        const PackedFont& packed = PackedFontOf(spec);
        if (!packed.error.empty()) {
            context.Errors().push_back(packed.error);
        }
        FontMetrics metrics;
        metrics.ascent = static_cast<int8_t>(packed.raster.ascent);
        // The baseline is set to the ascent, so glyph offsets are measured from the line's top.
        metrics.baseline = static_cast<int8_t>(packed.raster.ascent);
        metrics.leading = spec.leading;
        metrics.lineHeight =
            static_cast<int8_t>(packed.raster.ascent + packed.raster.descent + spec.leading);
        std::vector<KerningPair> pairs;
        for (const RasterPair& p : packed.raster.pairs) {
            pairs.push_back({p.left, p.right, static_cast<int16_t>(p.adjustment)});
        }
        FontForm font;
        const std::vector<AtlasElement>& elements = packed.elements;
        // The closure keeps a reference into the cached PackedFont, which lives in PackedFontOf's
        // static map.
        font.blob = [&elements, metrics, pairs](PackageWriter& w, bool typeByte) {
            w.Inline(kBitmapFontBlobType, typeByte);
            WriteBitmapFontBlob(
                w,
                [&elements](PackageWriter& w, bool typeByte) {
                    w.Inline(kBitmapMapBlobType, typeByte);
                    WriteBitmapMapBlob(w, elements);
                },
                metrics, pairs);
        };
        const Image& atlas = packed.atlas;
        const Rgb ink = spec.colour;
        font.atlas = [&atlas, &context, ink](PackageWriter& w, bool typeByte) {
            w.Inline(kBitmapMapType, typeByte);
            // The atlas takes the blob's glyph table when the font is read. Its pixels are
            // 16 coverage levels of the font's colour.
            WriteBitmapMap(w, NullRef(), [&atlas, &context, ink](PackageWriter& w, bool typeByte) {
                w.Inline(kBitmapImplementorType, typeByte);
                // The glyph pixels hold only alpha, so the 16-level palette of `ink` gives the
                // text its colour.
                WriteConvertedBitmap(w, context, ConvertMask(atlas, ink));
            });
        };
        WriteFont(w, font);
    });
}

// --- Sounds -----------------------------------------------------------------------------------

Obj SoundObj(const SoundSpec& spec) {
    return MakeNode(kSoundType, [spec](PackageWriter& w, WriteContext& context) {
        tools::Bytes ogg;
        std::string error;
        const tools::AudioTools* audio = Environment().audio;
        // Without audio tools, or when synthesis fails, the error is recorded and an empty sound
        // is still written.
        if (audio == nullptr) {
            context.Errors().push_back("no audio tools for the sound " + spec.recipe);
        } else if (!audio->SynthesiseOgg(spec.recipe, spec.voices, ogg, error)) {
            context.Errors().push_back(error);
        }
        WriteEmbeddedOggSound(w, ogg, false);
    });
}

// --- Components -------------------------------------------------------------------------------

void ComponentNode::WriteComponentFields(PackageWriter& w) const {
    WriteComponent(w, FormOf(mBox, mVisible, mPassThrough));
}

void ViewportNode::WriteViewportFields(PackageWriter& w, WriteContext& context) const {
    ViewportForm v;
    v.clip = mClip;
    v.subtype = mSubtype;
    v.children = RefsTo(mChildren, context);
    WriteViewport(w, FormOf(mBox, mVisible, mPassThrough), v);
}

void ViewportNode::WriteBody(PackageWriter& w, WriteContext& context) const {
    WriteViewportFields(w, context);
}

std::shared_ptr<ViewportNode> ViewportNode::Add(Obj child) {
    mChildren.push_back(std::move(child));
    // Returning the node itself lets calls be chained. shared_from_this needs the node to be owned
    // by a shared_ptr, which the factory functions provide through make_shared.
    return std::static_pointer_cast<ViewportNode>(shared_from_this());
}

std::shared_ptr<ViewportNode> ViewportNode::Clip() {
    mClip = true;
    return std::static_pointer_cast<ViewportNode>(shared_from_this());
}

std::shared_ptr<ViewportNode> ViewportNode::Subtype(int8_t subtype) {
    mSubtype = subtype;
    return std::static_pointer_cast<ViewportNode>(shared_from_this());
}

std::shared_ptr<ViewportNode> Viewport(Box box) {
    return std::make_shared<ViewportNode>(box);
}

void SelectionNode::WriteBody(PackageWriter& w, WriteContext& context) const {
    ViewportForm v;
    v.clip = mClip;
    v.subtype = mSubtype;
    v.children = RefsTo(mChildren, context);
    SelectionForm s;
    s.command = mCommand;
    s.enabled = mEnabled;
    WriteSelection(w, FormOf(mBox, mVisible, mPassThrough), v, s);
}

std::shared_ptr<SelectionNode> SelectionNode::Disabled() {
    mEnabled = false;
    return std::static_pointer_cast<SelectionNode>(shared_from_this());
}

std::shared_ptr<SelectionNode> Selection(Box box, int16_t command) {
    return std::make_shared<SelectionNode>(box, command);
}

void ScrollerNode::WriteBody(PackageWriter& w, WriteContext& context) const {
    ViewportForm v;
    v.clip = mClip;
    v.subtype = mSubtype;
    v.children = RefsTo(mChildren, context);
    ScrollerForm s;
    s.maxElements = mMax;
    s.step = mStep;
    s.window = RefTo(mWindow, context);
    s.elements = RefsTo(mElements, context);
    // A selector writes the scroller's fields with the selected index and flags added; otherwise a
    // plain scroller is written.
    if (mSelector) {
        SelectorForm selector;
        selector.selectedIndex = mSelected;
        selector.flags = mSelectorFlags;
        WriteSelector(w, FormOf(mBox, mVisible, mPassThrough), v, s, selector);
        return;
    }
    WriteScroller(w, FormOf(mBox, mVisible, mPassThrough), v, s);
}

std::shared_ptr<ScrollerNode> ScrollerNode::Window(Obj window) {
    mWindow = std::move(window);
    return std::static_pointer_cast<ScrollerNode>(shared_from_this());
}

std::shared_ptr<ScrollerNode> ScrollerNode::Elements(std::vector<Obj> elements) {
    mElements = std::move(elements);
    return std::static_pointer_cast<ScrollerNode>(shared_from_this());
}

std::shared_ptr<ScrollerNode> ScrollerNode::AsSelector(int32_t selectedIndex, uint8_t flags) {
    mSelector = true;
    mSelected = selectedIndex;
    mSelectorFlags = flags;
    return std::static_pointer_cast<ScrollerNode>(shared_from_this());
}

std::shared_ptr<ScrollerNode> Scroller(Box box, int32_t maxElements, int16_t step) {
    return std::make_shared<ScrollerNode>(box, maxElements, step);
}

void TextNode::WriteBody(PackageWriter& w, WriteContext& context) const {
    TextForm t;
    t.caption = RefTo(mCaption, context);
    t.fonts = RefsTo(mFonts, context);
    t.alignment = mStyle.alignment;
    t.wordWrap = mStyle.wordWrap;
    WriteText(w, FormOf(mBox, mVisible, mPassThrough), t);
}

std::shared_ptr<TextNode> TextObj(Box box, Obj caption, std::vector<Obj> fonts, TextStyle style) {
    return std::make_shared<TextNode>(box, std::move(caption), std::move(fonts), style);
}

void ShapeNode::WriteBody(PackageWriter& w, WriteContext&) const {
    WriteShape(w, FormOf(mBox, mVisible, mPassThrough),
               {mOpacity, false, mColour.r, mColour.g, mColour.b});
}

std::shared_ptr<ShapeNode> Shape(Box box, Rgb colour, uint8_t opacity) {
    return std::make_shared<ShapeNode>(box, colour, opacity);
}

void SpriteNode::WriteBody(PackageWriter& w, WriteContext& context) const {
    SpriteForm s;
    s.bitmap = RefTo(mBitmap, context);
    WriteSprite(w, FormOf(mBox, mVisible, mPassThrough), s);
}

std::shared_ptr<SpriteNode> Sprite(Box box, Obj bitmap) {
    return std::make_shared<SpriteNode>(box, std::move(bitmap));
}

void IndexedSpriteNode::WriteBody(PackageWriter& w, WriteContext& context) const {
    WriteIndexedSprite(w, FormOf(mBox, mVisible, mPassThrough), {}, RefTo(mAtlas, context), mFrame);
}

std::shared_ptr<IndexedSpriteNode> IndexedSprite(Box box, Obj atlas, int32_t frame) {
    return std::make_shared<IndexedSpriteNode>(box, std::move(atlas), frame);
}

// --- Animation --------------------------------------------------------------------------------

namespace {

// The block of words of a key-frame track of the keys.
std::vector<int16_t> KeyFrameWords(const std::vector<Key>& keys, int components) {
    // The track holds one key frame per key, and every key supplies two values. Only the first
    // `components` of them are meant to be used.
    KeyFrameSequence track(static_cast<short>(keys.size()), 4, 0,
                           static_cast<signed char>(components));
    for (size_t i = 0; i < keys.size(); ++i) {
        int32_t values[2] = {keys[i].value, keys[i].value2};
        track.SetKeyFrame(static_cast<int>(i), keys[i].timeMs, values);
    }
    const int16_t* block = track.GetBlock();
    // The block is copied out of `track`, which is local and ends with this function.
    return std::vector<int16_t>(
        block,
        block + KeyFrameSequence::BlockWords(static_cast<int32_t>(keys.size()), components, 4));
}

} // namespace

Obj Animate(Obj target, int32_t channel, std::vector<Key> keys, int components) {
    // The words are computed when the node is created, not at each write.
    const std::vector<int16_t> words = KeyFrameWords(keys, components);
    return MakeNode(kKeyFrameControllerType,
                    [target, channel, words](PackageWriter& w, WriteContext& context) {
                        // The sequence is written inline inside the controller. AnimateWith refers
                        // to a separate sequence node instead, so one sequence can drive several
                        // controllers.
                        WriteKeyFrameController(w, RefTo(target, context), channel, true,
                                                [words](PackageWriter& w, bool typeByte) {
                                                    w.Inline(kKeyFrameSequenceType, typeByte);
                                                    WriteKeyFrameSequence(w, words);
                                                });
                    });
}

Obj KeyFrames(std::vector<Key> keys, int components) {
    const std::vector<int16_t> words = KeyFrameWords(keys, components);
    return MakeNode(kKeyFrameSequenceType,
                    [words](PackageWriter& w, WriteContext&) { WriteKeyFrameSequence(w, words); });
}

Obj AnimateWith(Obj target, int32_t channel, Obj sequence) {
    return MakeNode(kKeyFrameControllerType, [target, channel, sequence](PackageWriter& w,
                                                                         WriteContext& context) {
        WriteKeyFrameController(w, RefTo(target, context), channel, true, RefTo(sequence, context));
    });
}

Obj Clock(std::vector<Obj> children) {
    return MakeNode(kTimeSystemType, [children](PackageWriter& w, WriteContext& context) {
        TimeSystemForm t;
        // The time system is written paused.
        t.paused = true;
        t.children = RefsTo(children, context);
        WriteTimeSystem(w, t);
    });
}

Obj Sequence(std::vector<Obj> children, std::vector<std::pair<int16_t, int16_t>> windows) {
    return MakeNode(kTimerSequenceType,
                    [children, windows](PackageWriter& w, WriteContext& context) {
                        TimeSystemForm t;
                        t.paused = true;
                        t.children = RefsTo(children, context);
                        std::vector<int16_t> values;
                        // Windows are flattened into start and duration words, so {(0, 500), (500,
                        // 250)} becomes 0, 500, 500, 250.
                        for (const auto& [start, duration] : windows) {
                            values.push_back(start);
                            values.push_back(duration);
                        }
                        WriteTimerSequence(w, t, values);
                    });
}

} // namespace bundle

namespace bundle {
void AddTexts(Description& package, int count, const std::vector<std::pair<int, Text5>>& texts) {
    std::vector<Obj> entries(static_cast<size_t>(count));
    // A text outside the table or given twice is a fault of the content: the build stops
    // rather than let one text silently replace another.
    bool faulty = false;
    for (const auto& [index, text] : texts) {
        const bool outside = index < 0 || index >= count;
        // An empty slot (nullptr) means no text has claimed it yet, so a non-null slot is a second
        // text for the same index.
        if (outside || entries[static_cast<size_t>(index)] != nullptr) {
            std::fprintf(stderr, "bundlebuilder: %s: text %d %s\n", package.GetName().c_str(),
                         index, outside ? "is outside the table" : "is given twice");
            faulty = true;
            continue;
        }
        entries[static_cast<size_t>(index)] = String(text);
    }
    // The loop reports every faulty text before the process ends.
    if (faulty) {
        std::exit(1);
    }
    // One shared empty string fills every gap. With count 3 and texts for 0 and 2, entry 1 is
    // empty.
    const Obj empty = String(std::string());
    for (Obj& entry : entries) {
        package.Add(entry != nullptr ? entry : empty);
    }
}
// --- 3D -----------------------------------------------------------------------------------------

Obj Mesh(MeshForm form) {
    return MakeNode(kMeshNodeType, [form](PackageWriter& w, WriteContext&) { WriteMesh(w, form); });
}

Obj SkinnedMesh(MeshForm form, std::vector<BoneForm> bones, std::vector<uint8_t> bonePerVertex) {
    // The stream names skeleton nodes: each bone's group.
    const std::vector<BoneNodes> nodes = NumberBones(bones);
    std::vector<uint8_t> groups;
    for (uint8_t bone : bonePerVertex) {
        // Each vertex's bone index is replaced by that bone's group from NumberBones. An index
        // past the last bone becomes group 0.
        groups.push_back(bone < nodes.size() ? static_cast<uint8_t>(nodes[bone].group) : 0);
    }
    return MakeNode(kSkinnedMeshNodeType, [form, bones, groups](PackageWriter& w, WriteContext&) {
        WriteSkinnedMesh(
            w, form,
            [&bones](PackageWriter& w, bool typeByte) {
                w.Inline(kSkeletonType, typeByte);
                WriteBoneSkeleton(w, bones);
            },
            SingleBoneInfluences(groups));
    });
}

Obj Animation(std::vector<std::vector<int16_t>> tracks) {
    return MakeNode(kAnimationType, [tracks](PackageWriter& w, WriteContext&) {
        std::vector<ObjectRef> refs;
        for (const std::vector<int16_t>& block : tracks) {
            // An empty track is written as a null reference.
            refs.push_back(block.empty() ? NullRef() : TrackRef(block));
        }
        WriteAnimation(w, refs);
    });
}

Obj Group3D(std::vector<Obj> children) {
    return MakeNode(kGroupNodeType, [children](PackageWriter& w, WriteContext& context) {
        std::vector<ObjectRef> refs;
        for (const Obj& child : children) {
            refs.push_back(RefTo(child, context));
        }
        // Children are referenced in the order given.
        WriteGroup(w, false, true, refs);
    });
}

Obj Translation3D(Obj child, Vec3 position) {
    return MakeNode(kTranslationNodeType,
                    [child, position](PackageWriter& w, WriteContext& context) {
                        WriteTranslation(w, false, RefTo(child, context), position);
                    });
}

Obj Rotation3D(Obj child, std::array<float, 4> orientation) {
    return MakeNode(kRotationNodeType,
                    [child, orientation](PackageWriter& w, WriteContext& context) {
                        WriteRotation(w, false, RefTo(child, context), orientation);
                    });
}

Obj TransformAnimation(std::vector<std::vector<int16_t>> tracks) {
    return Animation(std::move(tracks));
}

Obj NodeAnimationObj(Obj animation, Obj node, std::vector<Obj> children) {
    return MakeNode(
        kNodeAnimationType, [animation, node, children](PackageWriter& w, WriteContext& context) {
            std::vector<ObjectRef> refs;
            for (const Obj& child : children) {
                refs.push_back(RefTo(child, context));
            }
            WriteNodeAnimation(w, RefTo(animation, context), RefTo(node, context), refs);
        });
}

Obj TextureObj(Obj bitmap, packwriter::TextureForm form) {
    return MakeNode(packwriter::kTextureType,
                    [bitmap, form](PackageWriter& w, WriteContext& context) {
                        // The form is copied on each write so the node's stored form keeps no
                        // image reference.
                        packwriter::TextureForm f = form;
                        f.image = RefTo(bitmap, context);
                        packwriter::WriteTexture(w, f);
                    });
}

Obj View3D(Box box, Viewport3DForm form, Obj scene) {
    return MakeNode(kViewport3DType, [box, form, scene](PackageWriter& w, WriteContext& context) {
        Viewport3DForm f = form;
        f.scene = RefTo(scene, context);
        // A 3D view is always written visible and not pass-through.
        WriteViewport3D(w, FormOf(box, true, false), f);
    });
}

} // namespace bundle
