/*
 * Builds the heads-up scene's objects as deferred writers. Each function returns an Obj made by
 * Written from a node type and a lambda, and the lambda writes the body, with references to other
 * objects resolved through RefTo in the WriteContext. Boxes in screen pixels (top-left origin) are
 * mapped onto a plane centred on the screen with y pointing up. Picture v is flipped because
 * textures hold their rows bottom-up. Text is rasterised into RGBA4444 bitmaps inside the writer,
 * in the context's language. A quad shows a row of such a bitmap through TextureOf and
 * AlphaAppearance, and Group, Translate, MoveAnimation and ScreenView place the quads on the
 * screen.
 */
#include "content/HudScene.h"

#include "tools/bundle/BuildEnvironment.h"
#include "tools/bundle/FontRasteriser.h"

namespace hudscene {

using bundle::RefTo;
using bundle::WriteContext;
using bundle::Written;

namespace {

// Screen pixels to the plane's coordinates.
float PlaneX(float x) {
    // Column 0 maps to minus half the screen width, and the screen's middle maps to 0.
    return x - look::kScreenWidth / 2.0f;
}
float PlaneY(float y) {
    // Row 0, the top of the screen, maps to plus half the screen height, so y grows upwards on the
    // plane.
    return look::kScreenHeight / 2.0f - y;
}

// A picture's v (0 at its top row) to the texture's: the texture holds the rows bottom-up.
// Exact for pictures whose height is a power of two, which the texture keeps unpadded.
float TextureV(float pictureV) {
    // For example, a picture v of 0.25, a quarter of the way down, becomes 0.75.
    return 1.0f - pictureV;
}

} // namespace

// The children are copied into the lambda, and their references are resolved in the given order
// only when the group is written.
Obj Group(std::vector<Obj> children, bool visible) {
    return Written(packwriter::kGroupNodeType,
                   [children, visible](PackageWriter& w, WriteContext& context) {
                       std::vector<packwriter::ObjectRef> refs;
                       for (const Obj& child : children) {
                           refs.push_back(RefTo(child, context));
                       }
                       packwriter::WriteGroup(w, false, visible, refs);
                   });
}

Obj Translate(Obj child, packwriter::Vec3 at) {
    return Written(packwriter::kTranslationNodeType,
                   [child, at](PackageWriter& w, WriteContext& context) {
                       packwriter::WriteTranslation(w, false, RefTo(child, context), at);
                   });
}

Obj TextureOf(Obj bitmap, uint8_t filtering) {
    return Written(48, [bitmap, filtering](PackageWriter& w, WriteContext& context) {
        RefTo(bitmap, context)(w, true);
        w.Int8(-1).Int8(-1).Int8(-1); // blend colour white
        w.Int8(0); // replace: the picture as drawn, the combiners of opacity appearances aside
        w.Int8(static_cast<int8_t>(filtering));
        w.Int8(1); // mipmap level
        w.Int8(0).Int8(0);
    });
}

// The two texture references follow the inline compositing mode, texture0 first.
Obj AlphaAppearance(Obj texture0, Obj texture1) {
    return Written(packwriter::kAppearanceType,
                   [texture0, texture1](PackageWriter& w, WriteContext& context) {
                       w.Int8(0).Null().Null().Null();
                       // Compositing mode inline: no alpha test, colour on, no depth, alpha
                       // blending.
                       w.Inline(49, false);
                       w.Float(0).Int8(1).Int8(0).Int8(0).Float(0).Float(0).Int8(1);
                       RefTo(texture0, context)(w, true);
                       RefTo(texture1, context)(w, true);
                   });
}

Obj Quad(Box box, Obj appearance, UvBox uv) {
    return Written(
        packwriter::kMeshNodeType, [box, appearance, uv](PackageWriter& w, WriteContext& context) {
            packwriter::VertexBufferForm v;
            const float l = PlaneX(box.x), r = PlaneX(box.x + box.width);
            const float t = PlaneY(box.y), b = PlaneY(box.y + box.height);
            // The corners run counter-clockwise from bottom-left. The indices below join them into
            // the triangles 0-1-2 and 0-2-3.
            v.positions = {{l, b, kPlaneZ}, {r, b, kPlaneZ}, {r, t, kPlaneZ}, {l, t, kPlaneZ}};
            // The box is in picture space (top-left origin); the texture holds the picture's rows
            // bottom-up, so the picture's top edge is the texture's v 1.
            const float top = TextureV(uv.v0), bottom = TextureV(uv.v1);
            // RowOf(1, 4) gives v0 0.25 and v1 0.5, so the quad's top edge samples 0.75 and its
            // bottom edge samples 0.5.
            v.uvs = {uv.u0, bottom, uv.u1, bottom, uv.u1, top, uv.u0, top};
            w.Int8(0).Int8(0).Int8(1);
            w.Inline(packwriter::kVertexBufferType, false);
            packwriter::WriteVertexBuffer(w, v);
            w.Inline(packwriter::kIndexBufferType, false);
            packwriter::WriteIndexBuffer(w, {0, 1, 2, 0, 2, 3});
            RefTo(appearance, context)(w, true);
            w.Float((l + r) / 2).Float((t + b) / 2).Float(kPlaneZ);
            // width + height is never less than the box's diagonal, so this radius around the
            // centre always covers the quad. For a 100 x 20 box it is 120, against a half-diagonal
            // of about 51.
            w.Float(static_cast<float>(box.width + box.height));
            w.Int8(0);
        });
}

Obj MoveAnimation(Obj node, std::vector<bundle::Key> keys) {
    std::vector<packwriter::TrackKey> track;
    for (const bundle::Key& key : keys) {
        // value and value2 of each key become the x and y of the translation; z stays 0.
        track.push_back(
            {key.timeMs,
             {static_cast<float>(key.value), static_cast<float>(key.value2), 0.0f, 0.0f}});
    }
    Obj animation =
        bundle::Animation({packwriter::TrackBlock(packwriter::kTranslationTrack, track)});
    return Written(107, [animation, node](PackageWriter& w, WriteContext& context) {
        RefTo(animation, context)(w, true);
        RefTo(node, context)(w, true);
        w.Int32(0);
    });
}

Obj ScreenView(Obj scene) {
    packwriter::Viewport3DForm view;
    view.front = 0.5f;
    view.back = 10.0f;
    // Half the view's height is half the screen height, which matches PlaneY, where the top row
    // lies at plus half the screen height.
    view.halfHeight = look::kScreenHeight / 2.0f;
    return bundle::View3D(look::kScreen, view, std::move(scene));
}

} // namespace hudscene

namespace hudscene {

namespace {

std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        // The lead byte's high bits give the sequence length, and each continuation byte adds its
        // low 6 bits. For example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9. Bytes below
        // 0xC0 pass through as they are. A sequence cut short by the end of the string keeps the
        // bits read so far.
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t code = c;
        int extra = 0;
        if (c >= 0xf0) {
            code = c & 0x07;
            extra = 3;
        } else if (c >= 0xe0) {
            code = c & 0x0f;
            extra = 2;
        } else if (c >= 0xc0) {
            code = c & 0x1f;
            extra = 1;
        }
        ++i;
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3f);
        }
        out.push_back(static_cast<char16_t>(code));
    }
    return out;
}

void DrawText(bundle::Image& image, int top, const std::u16string& text, int height,
              bundle::Rgb colour, bundle::Rgba panel, const bundle::RasterFont& font) {
    const int width = image.Width();
    if (panel.a != 0) {
        image.RoundedRect(0, top, width, height, height / 4.0f, panel);
    }
    auto glyphOf = [&font](char16_t code) -> const bundle::RasterGlyph* {
        for (const bundle::RasterGlyph& g : font.glyphs) {
            if (g.code == code) {
                return &g;
            }
        }
        return nullptr;
    };
    // Glyphs missing from the font add no width here and are skipped when drawing, so the rest of
    // the text stays centred.
    int textWidth = 0;
    for (char16_t c : text) {
        if (const bundle::RasterGlyph* g = glyphOf(c)) {
            textWidth += g->advance;
        }
    }
    // With a height of 32, an ascent of 20 and a descent of 4, the baseline is 24 rows below top.
    const int baseline = top + (height + font.ascent - font.descent) / 2;
    const bundle::Rgba outline{0, 0, 0, 255};
    // Every glyph's outline is drawn before any fill, so an outline never covers a neighbouring
    // glyph. Text wider than the image starts the pen at a negative x, and the bounds checks drop
    // the pixels outside.
    for (int pass = 0; pass < 2; ++pass) {
        int pen = (width - textWidth) / 2;
        for (char16_t c : text) {
            const bundle::RasterGlyph* g = glyphOf(c);
            if (g == nullptr) {
                continue;
            }
            for (int y = 0; y < g->rows; ++y) {
                for (int x = 0; x < g->width; ++x) {
                    const float coverage =
                        g->coverage[static_cast<size_t>(y) * g->width + x] / 255.0f;
                    if (coverage <= 0.0f) {
                        continue;
                    }
                    const int px = pen + g->left + x;
                    const int py = baseline - g->top + y;
                    if (pass == 0) {
                        // The outline: the glyph spread by one pixel.
                        for (int dy = -1; dy <= 1; ++dy) {
                            for (int dx = -1; dx <= 1; ++dx) {
                                // Clipping to the row band keeps the outline out of the rows above
                                // and below in the same bitmap.
                                if (px + dx >= 0 && px + dx < width && py + dy >= top &&
                                    py + dy < top + height) {
                                    image.Blend(px + dx, py + dy, outline, coverage);
                                }
                            }
                        }
                    } else if (px >= 0 && px < width && py >= top && py < top + height) {
                        image.Blend(px, py, bundle::Opaque(colour), coverage);
                    }
                }
            }
            pen += g->advance;
        }
    }
}

} // namespace

Obj TextBitmap(std::vector<bundle::Text5> rows, int width, int rowHeight, int pixelSize,
               bundle::Rgb colour, bundle::Rgba panel) {
    return Written(91, [=](PackageWriter& w, WriteContext& context) {
        const int height = rowHeight * static_cast<int>(rows.size());
        // height & (height - 1) is zero only for powers of two. For example, 4 rows of 16 give 64
        // and pass, while 3 rows of 16 give 48 and fail. The error is recorded, and the bitmap is
        // still written.
        if (height <= 0 || (height & (height - 1)) != 0) {
            // A padded texture would shift every row a quad shows.
            context.Errors().push_back("text bitmap: rows x row height must be a power of two");
        }
        bundle::Image image(width, height);
        bundle::RasterFont font;
        std::string error;
        // The font is rasterised at pixelSize each time this object is written. If it fails, the
        // error is recorded and the bitmap is written with no text drawn.
        if (!bundle::RasteriseFont(bundle::Environment().fontFolder + "/" + look::kBoldFace,
                                   pixelSize, bundle::BundleCharacters(), font, error)) {
            context.Errors().push_back(error);
        } else {
            for (size_t k = 0; k < rows.size(); ++k) {
                DrawText(image, static_cast<int>(k) * rowHeight,
                         Utf16(rows[k].In(context.GetLanguage())), rowHeight, colour, panel, font);
            }
        }
        bundle::Bitmap(image, bundle::BitmapFormat::kRgba4444)->WriteBody(w, context);
    });
}

void DrawInstrumentIcon(bundle::Image& image, int x, int y, int size, int instrument,
                        bundle::Rgb colour) {
    const bundle::Rgba c = bundle::Opaque(colour);
    // The icon is designed on a 16-unit grid scaled by s. At size 32, s is 2 and the centre lies
    // 16 pixels in from x and y. Any instrument outside 0-2 gets the diamond.
    const float s = size / 16.0f;
    const float cx = x + 8.0f * s, cy = y + 8.0f * s;
    image.Circle(cx, cy, 7.5f * s, bundle::Opaque(look::kShadow, 220));
    switch (instrument) {
    case 0:
        image.Circle(cx, cy, 6.0f * s, c);
        image.Circle(cx, cy, 2.5f * s, bundle::Opaque(look::kShadow, 220));
        break;
    case 1:
        image.FillRect(static_cast<int>(cx - 5 * s), static_cast<int>(cy - 5 * s),
                       static_cast<int>(10 * s), static_cast<int>(10 * s), c);
        break;
    case 2:
        image.Triangle(cx, cy - 6 * s, cx + 6 * s, cy + 5 * s, cx - 6 * s, cy + 5 * s, c);
        break;
    default:
        image.Triangle(cx, cy - 6.5f * s, cx + 6.5f * s, cy, cx - 6.5f * s, cy, c);
        image.Triangle(cx - 6.5f * s, cy, cx + 6.5f * s, cy, cx, cy + 6.5f * s, c);
        break;
    }
}

UvBox RowOf(int row, int rows) {
    // Row row of rows, across the full width. Row 0 starts at picture v 0, the top.
    return {0.0f, static_cast<float>(row) / rows, 1.0f, static_cast<float>(row + 1) / rows};
}

} // namespace hudscene
