#pragma once

// The head-up display's 3D pieces, in screen pixels: a 3D view over the whole screen whose
// plane z = -1 maps one unit to one pixel (x to the right from the screen's centre, y up from
// its middle), and the flat textured banners, stars and icons that lie in that plane. Used by
// the head-up display's packages and by the game scenes that hold their anchors.

#include <vector>

#include "content/Lists.h"
#include "content/Look.h"
#include "tools/packwriter/SceneWriter.h"

namespace hudscene {

using bundle::Box;
using bundle::Obj;

// The z of the plane the pieces lie in.
constexpr float kPlaneZ = -1.0f;

// A group node (type 23) of `children`.
Obj Group(std::vector<Obj> children = {}, bool visible = true);
// A translation node (type 26) holding `child` at `at`.
Obj Translate(Obj child, packwriter::Vec3 at);
// A texture (type 48) of a bitmap, modulated, linear filtering, clamped.
Obj TextureOf(Obj bitmap, uint8_t filtering = 1);
// An appearance (type 44) drawn with alpha blending over the given textures (null: none).
Obj AlphaAppearance(Obj texture0, Obj texture1 = nullptr);
// The part of a picture a quad shows: left, top, right, bottom in 0..1 of the picture, top-left
// origin (v 0 is the picture's top row).
struct UvBox {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
// A mesh node (type 25): the screen box `box` (top-left origin) as a quad in the plane,
// showing `uv` of its texture upright (the top of that part at the top of the box), drawn
// with `appearance`. The picture's height must be a power of two (an unpadded texture).
Obj Quad(Box box, Obj appearance, UvBox uv = {});
// A node animation (type 107) moving a translation node along `keys` (ms, then the offset
// x to the right and y upwards in pixels).
Obj MoveAnimation(Obj node, std::vector<bundle::Key> keys);
// A bitmap (RGBA 4444) of rows `width` x `rowHeight`, row k holding rows[k] in the language
// being written, centred, in bold DejaVu of `pixelSize` with a dark outline, on `panel`
// (alpha 0: none). Rows x rowHeight must be a power of two (the build fails otherwise).
Obj TextBitmap(std::vector<bundle::Text5> rows, int width, int rowHeight, int pixelSize,
               bundle::Rgb colour, bundle::Rgba panel = {});
// Row `row` (0 the top one) of a picture of `rows` equal rows, for Quad: the quad shows that
// row upright.
UvBox RowOf(int row, int rows);
// The sign of an instrument (0 guitar: a ring, 1 bass: a square, 2 drums: a triangle,
// 3 vocals: a diamond) on a dark disc, in a `size` square cell at (x, y).
void DrawInstrumentIcon(bundle::Image& image, int x, int y, int size, int instrument,
                        bundle::Rgb colour);
// The whole-screen 3D view over `scene`, in which the pieces keep their pixel sizes.
Obj ScreenView(Obj scene);

} // namespace hudscene
