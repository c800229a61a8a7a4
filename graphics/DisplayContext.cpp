/*
 * Implements DisplayContext's generic drawing: bitmap sections with mirror transforms and
 * extension bitmaps, tiled bitmaps, single- and multi-line strings with font decorations, and
 * round rectangles, arcs, circles and triangles built from DrawLine, DrawPixel, DrawRectangle and
 * DrawAbsoluteLine. Callers pass coordinates relative to the origin. Each routine adds
 * GetOriginX/Y and clips in absolute pixels. It then either hands on a clipped section or sets the
 * no-clip flag around parts it knows lie inside the clip, clearing the flag afterwards. Bitmap
 * sections from DrawBitmapSection, the tiler and the absolute draws go through the
 * horizontal-extension splitter, then the vertical one, before DrawAbsoluteBitmapSection.
 * CreateContext always builds the OpenGL ES context.
 */
#include "graphics/DisplayContext.h"

#include <algorithm>
#include <utility>

#include "framework/String.h"
#include "framework/VnMath.h"
#include "graphics/Bitmap.h"
#include "graphics/Component.h"
#include "graphics/Font.h"
#include "graphics/GLDisplayContext.h"

namespace {

bool MirrorsHorizontally(DisplayContext::BmpTransform t) {
    // A half turn counts as both mirrors, so it shares the offset arithmetic of each.
    return t == DisplayContext::kMirrorHorizontal || t == DisplayContext::kHalfTurn;
}

bool MirrorsVertically(DisplayContext::BmpTransform t) {
    return t == DisplayContext::kMirrorVertical || t == DisplayContext::kHalfTurn;
}

// The transform of a flags word: the mirrors 1-3, none for every other code.
DisplayContext::BmpTransform TransformOf(int code) {
    // Codes 1 to 3 are cast straight to the enum. Code 0 and the quarter-turn codes 4 to 7 map to
    // kNoTransform, so quarter turns draw unmirrored.
    return code >= 1 && code <= 3 ? static_cast<DisplayContext::BmpTransform>(code)
                                  : DisplayContext::kNoTransform;
}

// Half-open: right and bottom are exclusive, and a zero or negative size is empty.
struct Span {
    int left, top, right, bottom;
    bool Empty() const { return right <= left || bottom <= top; }
};

// The intersection with the clip rectangle, in absolute pixels. It can come out empty.
Span ClipSpan(const DisplayContext& context, Span s) {
    const int clipLeft = context.GetClipX();
    const int clipTop = context.GetClipY();
    return Span{std::max(s.left, clipLeft), std::max(s.top, clipTop),
                std::min(s.right, clipLeft + context.GetClipWidth()),
                std::min(s.bottom, clipTop + context.GetClipHeight())};
}

int PositiveMod(int value, int period) {
    // The C++ % keeps the dividend's sign, so -3 % 8 gives -3, and the fix-up turns it into 5.
    // Tiles left of or above the tiled origin therefore line up.
    const int m = value % period;
    return m < 0 ? m + period : m;
}

// A point of an ellipse at a whole-degree angle (anticlockwise on screen, y down).
void EllipsePoint(int cx, int cy, int rx, int ry, int degrees, int& x, int& y) {
    x = cx + ((rx * VnMath::Cos1024(degrees)) >> 10);
    // Subtracting y turns the anticlockwise angle into screen space, where y grows down. At 90
    // degrees the point lies above the centre.
    y = cy - ((ry * VnMath::Sin1024(degrees)) >> 10);
}

} // namespace
namespace {

bool Inside(const Span& inner, const Span& outer) {
    // Touching edges count as inside.
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

Span ClipSpanOf(const DisplayContext& context) {
    return Span{context.GetClipX(), context.GetClipY(), context.GetClipX() + context.GetClipWidth(),
                context.GetClipY() + context.GetClipHeight()};
}

void DrawDecoration(DisplayContext& context, Component* decoration, int x, int y, int w, int h) {
    if (decoration == nullptr) {
        return;
    }
    // SetRect moves the shared decoration component onto each line before it draws, so afterwards
    // it keeps the last line's rectangle.
    decoration->SetRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(w),
                        static_cast<int16_t>(h));
    decoration->OnDraw(context);
}

// One line of glyphs with the font's decorations, at drawX (alignment applied).
void DrawLineWithDecorations(DisplayContext& context, const String& string, int drawX, int y,
                             const Font& font, int start, int count, int textWidth, int opacity) {
    // The band leaves out the leading. Layers go back to front: background, glyphs, overlay 1,
    // overlay 2.
    const int band = font.GetLineHeight() - font.GetLeading();
    DrawDecoration(context, font.GetBackground(), drawX, y, textWidth, band);
    // Glyphs need both the blob and the atlas. The decorations are drawn even without them.
    if (font.GetBlob() != nullptr && font.GetAtlas() != nullptr) {
        font.GetBlob()->DrawString(*font.GetAtlas(), context, string, static_cast<int16_t>(drawX),
                                   static_cast<int16_t>(y), start, count,
                                   static_cast<int16_t>(opacity));
    }
    DrawDecoration(context, font.GetOverlay1(), drawX, y + font.GetOverlay1Offset(), textWidth,
                   font.GetOverlay1Height());
    DrawDecoration(context, font.GetOverlay2(), drawX, y + font.GetOverlay2Offset(), textWidth,
                   font.GetOverlay2Height());
}

} // namespace

DisplayContext* DisplayContext::CreateContext(const VideoMode& mode, Presenter* presenter) {
    return GLESDisplayContext::Create(mode, presenter);
}

int DisplayContext::MeshRenderRequestCompare(const void* a, const void* b) {
    return static_cast<const MeshRenderRequest*>(a)->CompareTo(
        *static_cast<const MeshRenderRequest*>(b));
}

void DisplayContext::DrawBitmapSection(const Bitmap& bitmap, int16_t x, int16_t y, int16_t srcX,
                                       int16_t srcY, int16_t w, int16_t h, int flags) {
    // Flags word: bits 16 to 18 hold the transform code and the low 8 bits the opacity.
    const int code = (flags >> 16) & 7;
    int width = w;
    int height = h;
    if (code >= 4) {
        // Quarter-turn codes take the section h wide and w high, drawn unrotated.
        std::swap(width, height);
    }
    const Span whole{x + GetOriginX(), y + GetOriginY(), x + GetOriginX() + width,
                     y + GetOriginY() + height};
    const Span cut = IsNoClip() ? whole : ClipSpan(*this, whole);
    if (cut.Empty()) {
        return;
    }
    // Example for the source offsets below: a section 100 wide whose right 20 columns are clipped
    // keeps sx = srcX unmirrored. Mirrored horizontally, sx = srcX + 20, because the kept screen
    // columns show the source's right-hand part.
    const DisplayContext::BmpTransform transform = TransformOf(code);
    // A mirrored section loses the columns (rows) it had at the other end of the source.
    const int sx = MirrorsHorizontally(transform) ? srcX + (whole.right - cut.right)
                                                  : srcX + (cut.left - whole.left);
    const int sy = MirrorsVertically(transform) ? srcY + (whole.bottom - cut.bottom)
                                                : srcY + (cut.top - whole.top);
    DrawAbsoluteBitmapSectionWithHExtension(bitmap, cut.left, cut.top, sx, sy, cut.right - cut.left,
                                            cut.bottom - cut.top, transform,
                                            static_cast<int16_t>(flags & 0xFF));
}

// A bitmap may continue to the right in an extension bitmap, with the seam at the main bitmap's
// width. A section wholly past the seam recurses into the extension, which may have its own
// extension. Example: seam 100, srcX 90 and w 30 give 10 main columns at x and 20 extension
// columns from column 0 at x + 10. Mirrored, the extension part goes at x and the main part at x +
// 20.
void DisplayContext::DrawAbsoluteBitmapSectionWithHExtension(const Bitmap& bitmap, int x, int y,
                                                             int srcX, int srcY, int w, int h,
                                                             DisplayContext::BmpTransform transform,
                                                             int16_t opacity) {
    const Bitmap* extension = bitmap.GetHorizontalExtension();
    if (extension == nullptr) {
        DrawAbsoluteBitmapSectionWithVExtension(bitmap, x, y, srcX, srcY, w, h, transform, opacity);
        return;
    }
    const int seam = bitmap.GetWidth();
    if (srcX >= seam) {
        DrawAbsoluteBitmapSectionWithHExtension(*extension, x, y, srcX - seam, srcY, w, h,
                                                transform, opacity);
        return;
    }
    if (srcX + w <= seam) {
        DrawAbsoluteBitmapSectionWithVExtension(bitmap, x, y, srcX, srcY, w, h, transform, opacity);
        return;
    }
    const int mainWidth = seam - srcX;
    const int extensionWidth = w - mainWidth;
    if (MirrorsHorizontally(transform)) {
        DrawAbsoluteBitmapSectionWithHExtension(*extension, x, y, 0, srcY, extensionWidth, h,
                                                transform, opacity);
        DrawAbsoluteBitmapSectionWithVExtension(bitmap, x + w - mainWidth, y, srcX, srcY, mainWidth,
                                                h, transform, opacity);
    } else {
        // The main bitmap's part goes on to the vertical splitter. The extension part goes back
        // through this one, so chained extensions are handled.
        DrawAbsoluteBitmapSectionWithVExtension(bitmap, x, y, srcX, srcY, mainWidth, h, transform,
                                                opacity);
        DrawAbsoluteBitmapSectionWithHExtension(*extension, x + mainWidth, y, 0, srcY,
                                                extensionWidth, h, transform, opacity);
    }
}

// The vertical counterpart of the splitter above: the seam is the main height. When mirrored
// vertically, the extension rows land on top.
void DisplayContext::DrawAbsoluteBitmapSectionWithVExtension(const Bitmap& bitmap, int x, int y,
                                                             int srcX, int srcY, int w, int h,
                                                             DisplayContext::BmpTransform transform,
                                                             int16_t opacity) {
    const Bitmap* extension = bitmap.GetVerticalExtension();
    if (extension == nullptr) {
        DrawAbsoluteBitmapSection(bitmap, x, y, srcX, srcY, w, h, transform, opacity);
        return;
    }
    const int seam = bitmap.GetHeight();
    if (srcY >= seam) {
        DrawAbsoluteBitmapSectionWithVExtension(*extension, x, y, srcX, srcY - seam, w, h,
                                                transform, opacity);
        return;
    }
    if (srcY + h <= seam) {
        DrawAbsoluteBitmapSection(bitmap, x, y, srcX, srcY, w, h, transform, opacity);
        return;
    }
    const int mainHeight = seam - srcY;
    const int extensionHeight = h - mainHeight;
    if (MirrorsVertically(transform)) {
        DrawAbsoluteBitmapSectionWithVExtension(*extension, x, y, srcX, 0, w, extensionHeight,
                                                transform, opacity);
        DrawAbsoluteBitmapSection(bitmap, x, y + h - mainHeight, srcX, srcY, w, mainHeight,
                                  transform, opacity);
    } else {
        DrawAbsoluteBitmapSection(bitmap, x, y, srcX, srcY, w, mainHeight, transform, opacity);
        DrawAbsoluteBitmapSectionWithVExtension(*extension, x, y + mainHeight, srcX, 0, w,
                                                extensionHeight, transform, opacity);
    }
}

void DisplayContext::DrawAbsoluteBitmapBypassClipping(const Bitmap& bitmap, int x, int y) {
    // Absolute coordinates, with no origin added. The total size includes the extensions. Clipping
    // still applies unless no-clip is already set.
    const Span whole{x, y, x + bitmap.GetTotalWidth(), y + bitmap.GetTotalHeight()};
    const Span cut = IsNoClip() ? whole : ClipSpan(*this, whole);
    if (cut.Empty()) {
        return;
    }
    DrawAbsoluteBitmapSectionWithHExtension(
        bitmap, cut.left, cut.top, cut.left - whole.left, cut.top - whole.top, cut.right - cut.left,
        cut.bottom - cut.top, DisplayContext::kNoTransform, 255);
}

void DisplayContext::DrawAbsoluteBitmap(const Bitmap& bitmap, int x, int y) {
    // Clipping here is against whatever clip ResetClip leaves in effect.
    ResetClip();
    DrawAbsoluteBitmapBypassClipping(bitmap, x, y);
}

void DisplayContext::DrawTiledBitmapSection(const Bitmap& bitmap, int16_t periodX, int16_t periodY,
                                            int16_t cellX, int16_t cellY, int16_t srcX,
                                            int16_t srcY, int16_t srcW, int16_t srcH, int16_t x,
                                            int16_t y, int16_t w, int16_t h, int flags) {
    // A non-positive period draws nothing, which also keeps PositiveMod from dividing by zero.
    if (periodX <= 0 || periodY <= 0) {
        return;
    }
    const int code = (flags >> 16) & 7;
    int imageW = srcW;
    int imageH = srcH;
    if (code >= 4) {
        std::swap(imageW, imageH);
    }
    const DisplayContext::BmpTransform transform = TransformOf(code);
    const auto opacity = static_cast<int16_t>(flags & 0xFF);
    const int left = x + GetOriginX();
    const int top = y + GetOriginY();
    // Each cell's image sits at (cellX, cellY) inside a periodX by periodY cell. Only the area's
    // intersection with the clip is walked.
    const Span area = ClipSpan(*this, Span{left, top, left + w, top + h});
    if (area.Empty() || imageW <= 0 || imageH <= 0) {
        return;
    }
    // Sections are cut to the area by hand, so clipping is switched off for them. It is cleared
    // afterwards rather than restored.
    SetNoClip(true);
    for (int gy = area.top; gy < area.bottom;) {
        // Example: periodY 32, top 0 and area.top 40 give my 8. The band then runs to the next
        // cell boundary or the area's bottom, and shows image rows from max(8, cellY) to
        // min(bandEnd, cellY + imageH).
        const int my = PositiveMod(gy - top, periodY);
        const int bandEnd = std::min(static_cast<int>(periodY), my + (area.bottom - gy));
        const int rowStart = std::max(my, static_cast<int>(cellY));
        const int rowEnd = std::min(bandEnd, cellY + imageH);
        if (rowStart < rowEnd) {
            // Rows of the image shown, counted from the image's top (its bottom when mirrored).
            const int shownTop = rowStart - cellY;
            const int shownBottom = rowEnd - cellY;
            const int sy =
                MirrorsVertically(transform) ? srcY + imageH - shownBottom : srcY + shownTop;
            const int screenY = gy + (rowStart - my);
            for (int gx = area.left; gx < area.right;) {
                const int mx = PositiveMod(gx - left, periodX);
                const int columnEnd = std::min(static_cast<int>(periodX), mx + (area.right - gx));
                const int colStart = std::max(mx, static_cast<int>(cellX));
                const int colEnd = std::min(columnEnd, cellX + imageW);
                if (colStart < colEnd) {
                    const int shownLeft = colStart - cellX;
                    const int shownRight = colEnd - cellX;
                    const int sx = MirrorsHorizontally(transform) ? srcX + imageW - shownRight
                                                                  : srcX + shownLeft;
                    DrawAbsoluteBitmapSectionWithHExtension(bitmap, gx + (colStart - mx), screenY,
                                                            sx, sy, colEnd - colStart,
                                                            rowEnd - rowStart, transform, opacity);
                }
                // Steps to the next cell boundary, or to the area's right edge.
                gx += columnEnd - mx;
            }
        }
        gy += bandEnd - my;
    }
    SetNoClip(false);
}

void DisplayContext::DrawString(const String& string, int16_t x, int16_t y, int16_t w, int16_t h,
                                const Font& font, DisplayContext::Alignment alignment, int start,
                                int count, int16_t textWidth, int opacity) {
    // A start outside the string, or one that lands on a 0 unit, draws nothing.
    if (start < 0 || start >= string.GetLength() || string.GetCharAt(start) == 0) {
        return;
    }
    const int left = x + GetOriginX();
    const int top = y + GetOriginY();
    const Span box{left, top, left + w, top + h};
    const Span clip = ClipSpanOf(*this);
    // A box wholly inside the clip draws unclipped, and one wholly outside returns. A partial
    // overlap draws with clipping on. The box is w by h, not the text's own width.
    if (Inside(box, clip)) {
        SetNoClip(true);
    } else if (ClipSpan(*this, box).Empty()) {
        return;
    }
    // Stays in relative coordinates, since the helper's drawing calls add the origin themselves.
    const int drawX = x + DisplayContext::GetAlignmentOffsetX(alignment, w, textWidth);
    DrawLineWithDecorations(*this, string, drawX, y, font, start, count, textWidth, opacity);
    SetNoClip(false);
}

void DisplayContext::DrawMultilineString(const String& string, const int32_t* lines, int lineCount,
                                         int16_t x, int16_t y, int16_t w, int16_t h, int firstLine,
                                         const Font* font, DisplayContext::Alignment alignment,
                                         const int16_t* lineWidths, int opacity) {
    // Each entry of lines packs a line's first unit index in the low 16 bits and its last in the
    // high 16. lineWidths is indexed the same way, and firstLine is drawn at y.
    if (font == nullptr || lines == nullptr || lineWidths == nullptr || firstLine < 0) {
        return;
    }
    const int lineHeight = font->GetLineHeight();
    const int band = lineHeight - font->GetLeading();
    if (lineHeight <= 0) {
        return;
    }
    const Span clip = ClipSpanOf(*this);
    const int left = x + GetOriginX();
    const int top = y + GetOriginY();
    const Span block{left, top, left + w, top + h};
    int line = firstLine;
    int lineTop = top;
    // Lines wholly above the clip rectangle are skipped at once.
    if (lineTop + band <= clip.top) {
        // Example: line height 20, band 16, top 0 and clip.top 50. Since 16 <= 50, skipped = (50 -
        // 16) / 20 + 1 = 2, so drawing starts two lines on at lineTop 40, whose band 40 to 56
        // meets the clip.
        const int skipped = (clip.top - (lineTop + band)) / lineHeight + 1;
        line += skipped;
        lineTop += skipped * lineHeight;
    }
    const bool horizontallyInside = block.left >= clip.left && block.right <= clip.right;
    for (; line < lineCount; ++line, lineTop += lineHeight) {
        const int32_t record = lines[line];
        const int first = record & 0xFFFF;
        const int last = (record >> 16) & 0xFFFF;
        // Indices are 16-bit: an empty line ends one before it starts, which for a line
        // starting at 0 is stored as 0xFFFF; the count wraps to 0 like the indices do.
        const int count = (last - first + 1) & 0xFFFF;
        const int lineBottom = lineTop + band;
        // Clipping is off only for a line whose band lies wholly inside both the clip and the
        // block. Other lines draw clipped.
        const bool inside = horizontallyInside && lineTop >= clip.top &&
                            lineBottom <= clip.bottom && lineTop >= block.top &&
                            lineBottom <= block.bottom;
        SetNoClip(inside);
        const int width = lineWidths[line];
        const int drawX =
            x + DisplayContext::GetAlignmentOffsetX(alignment, w, static_cast<int16_t>(width));
        // The helper takes relative y, so the origin is taken back off.
        DrawLineWithDecorations(*this, string, drawX, lineTop - GetOriginY(), *font, first, count,
                                width, opacity);
        // The line that reaches either bottom is drawn, clipped if needed, and the rest are
        // skipped. lineCount also ends the loop.
        if (lineBottom >= clip.bottom || lineBottom >= block.bottom) {
            break;
        }
    }
    SetNoClip(false);
}

// ---- shapes ----

void DisplayContext::GenericDrawRoundRectangle(int16_t x, int16_t y, int16_t w, int16_t h,
                                               int16_t arcW, int16_t arcH, bool filled,
                                               const Color888& color, int opacity) {
    // Arc boxes are clamped to the rectangle. Each corner draws one quadrant of an aw by ah
    // ellipse: 90-180 top-left, 0-90 top-right, 180-270 bottom-left, 270-360 bottom-right.
    const int aw = std::min(w, arcW);
    const int ah = std::min(h, arcH);
    const int right = x + w - 1;
    const int bottom = y + h - 1;
    auto s = [](int v) { return static_cast<int16_t>(v); };
    DrawArc(x, y, s(aw), s(ah), 90, 90, filled, color, opacity);
    DrawArc(s(right - aw), y, s(aw), s(ah), 0, 90, filled, color, opacity);
    DrawArc(x, s(bottom - ah), s(aw), s(ah), 180, 90, filled, color, opacity);
    DrawArc(s(right - aw), s(bottom - ah), s(aw), s(ah), 270, 90, filled, color, opacity);
    // Straight parts run between the arcs' ends, half an arc in from each edge.
    const int spanLeft = x + aw / 2;
    const int spanRight = right - aw / 2;
    const int spanTop = y + ah / 2;
    const int spanBottom = bottom - ah / 2;
    if (!filled) {
        if (spanLeft <= spanRight) {
            DrawLine(s(spanLeft), y, s(spanRight), y, color, opacity);
            DrawLine(s(spanLeft), s(bottom), s(spanRight), s(bottom), color, opacity);
        }
        if (spanTop <= spanBottom) {
            DrawLine(x, s(spanTop), x, s(spanBottom), color, opacity);
            DrawLine(s(right), s(spanTop), s(right), s(spanBottom), color, opacity);
        }
        return;
    }
    // Filled: top and bottom bands ah / 2 high run between the arcs, and one full-width band fills
    // the middle. Example: x 0, w 40 and aw 10 give spanLeft 5, spanRight 34 and band width 30.
    const int bandWidth = spanRight + 1 - spanLeft;
    if (bandWidth > 0) {
        DrawRectangle(s(spanLeft), y, s(bandWidth), s(ah / 2), true, color.red, color.green,
                      color.blue, opacity);
        DrawRectangle(s(spanLeft), s(spanBottom + 1), s(bandWidth), s(ah / 2), true, color.red,
                      color.green, color.blue, opacity);
    }
    const int middleHeight = spanBottom + 1 - spanTop;
    if (middleHeight > 0) {
        DrawRectangle(x, s(spanTop), w, s(middleHeight), true, color.red, color.green, color.blue,
                      opacity);
    }
}

void DisplayContext::GenericDrawArc(int16_t x, int16_t y, int16_t w, int16_t h, int16_t startAngle,
                                    int16_t arcAngle, bool filled, const Color888& color,
                                    int opacity) {
    // The centre and radii come from the box. A width of 21 gives rx 10, with the centre at x +
    // 10.
    const int rx = w >> 1;
    const int ry = h >> 1;
    const int cx = x + rx;
    const int cy = y + ry;
    // Tested before the size check, so a full sweep of a square box always goes to the circle
    // routine.
    if (arcAngle >= 360 && w == h) {
        GenericDrawCircle(static_cast<int16_t>(cx), static_cast<int16_t>(cy),
                          static_cast<int16_t>(rx), filled, color, opacity);
        return;
    }
    if (w <= 0 || h <= 0) {
        return;
    }
    int start = startAngle;
    int sweep = arcAngle;
    // A sweep beyond a full turn either way becomes one full turn.
    if (sweep < -360 || sweep > 360) {
        sweep = 360;
    }
    // A negative sweep runs backwards from the start. Example: start 30 with sweep -60 becomes
    // start -30 with sweep 60, which normalises to 330.
    if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
    }
    // Normalised after the move, so the start is never negative.
    while (start < 0) {
        start += 360;
    }
    start %= 360;
    if (!filled) {
        // The outline gets one pixel per whole degree of the sweep.
        for (int i = 0; i < sweep; ++i) {
            int px = 0;
            int py = 0;
            EllipsePoint(cx, cy, rx, ry, (start + i) % 360, px, py);
            DrawPixel(static_cast<int16_t>(px), static_cast<int16_t>(py), color, 255);
        }
        return;
    }
    // Split at multiples of 90 so each piece stays inside one quadrant, with full turns removed.
    // Example: 330 for 60 gives the pieces 330-360 and 0-30.
    const int end = start + sweep;
    for (int a = start; a < end;) {
        const int next = std::min(end, (a / 90 + 1) * 90);
        const int turn = a - a % 360;
        FillArcImpl(static_cast<int16_t>(cx), static_cast<int16_t>(cy), static_cast<int16_t>(rx),
                    static_cast<int16_t>(ry), a - turn, next - turn, color, opacity);
        a = next;
    }
}

void DisplayContext::FillArcImpl(int16_t cx, int16_t cy, int16_t rx, int16_t ry, int a0, int a1,
                                 const Color888& color, int opacity) {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    // The triangle from the centre to the chord's ends fills most of the piece. Only the pixels
    // between the chord and the ellipse are plotted one by one.
    EllipsePoint(cx, cy, rx, ry, a0, x0, y0);
    EllipsePoint(cx, cy, rx, ry, a1, x1, y1);
    auto s = [](int v) { return static_cast<int16_t>(v); };
    GenericDrawTriangle(cx, cy, s(x0), s(y0), s(x1), s(y1), true, color, opacity);

    // The region between the chord and the ellipse, inside the quadrant of a0.
    const int quadrant = (a0 / 90) % 4;
    // The quadrant of a0 picks the direction scanned from the centre. Quadrant 0, from 0 to 90
    // degrees, lies right of and above the centre on screen.
    const int signX = quadrant == 0 || quadrant == 3 ? 1 : -1;
    const int signY = quadrant == 0 || quadrant == 1 ? -1 : 1; // screen y grows downwards
    const int64_t rx2 = static_cast<int64_t>(rx) * rx;
    const int64_t ry2 = static_cast<int64_t>(ry) * ry;
    // Chord and sector tests in a y-up frame about the centre.
    const int ax = x0 - cx;
    const int ay = cy - y0;
    const int bx = x1 - cx;
    const int by = cy - y1;
    // Which side of the chord the centre lies on, as the sign of a cross product.
    const int64_t centreSide =
        static_cast<int64_t>(bx - ax) * (-ay) - static_cast<int64_t>(by - ay) * (-ax);
    // The clip rectangle is taken back to relative coordinates to match px and py.
    const int clipLeft = GetClipX() - GetOriginX();
    const int clipTop = GetClipY() - GetOriginY();
    const int clipRight = clipLeft + GetClipWidth();
    const int clipBottom = clipTop + GetClipHeight();
    for (int dy = 0; dy <= ry; ++dy) {
        const int py = cy + signY * dy;
        if (py < clipTop || py >= clipBottom) {
            continue;
        }
        for (int dx = 0; dx <= rx; ++dx) {
            const int px = cx + signX * dx;
            if (px < clipLeft || px >= clipRight) {
                continue;
            }
            const int64_t ellipse =
                static_cast<int64_t>(dx) * dx * ry2 + static_cast<int64_t>(dy) * dy * rx2;
            if (ellipse > rx2 * ry2) {
                // Along a row, dx only grows, so once a pixel is outside the ellipse the rest of
                // the row is too.
                break;
            }
            const int qx = signX * dx;
            const int qy = -signY * dy;
            // q lies anticlockwise from a and not past b when both cross products are
            // non-negative.
            const int64_t afterStart =
                static_cast<int64_t>(ax) * qy - static_cast<int64_t>(ay) * qx;
            const int64_t beforeEnd = static_cast<int64_t>(qx) * by - static_cast<int64_t>(qy) * bx;
            const int64_t side = static_cast<int64_t>(bx - ax) * (qy - ay) -
                                 static_cast<int64_t>(by - ay) * (qx - ax);
            // Inside the sector and not on the centre's side of the chord (the triangle
            // already covers that side).
            if (afterStart >= 0 && beforeEnd >= 0 &&
                (side == 0 || (side > 0) != (centreSide > 0))) {
                DrawPixel(s(px), s(py), color, 255);
            }
        }
    }
}

void DisplayContext::GenericDrawCircle(int16_t cx, int16_t cy, int16_t r, bool filled,
                                       const Color888& color, int opacity) {
    auto s = [](int v) { return static_cast<int16_t>(v); };
    auto pixel = [&](int px, int py) { DrawPixel(s(px), s(py), color, 255); };
    auto span = [&](int xa, int xb, int py) {
        DrawLine(s(xa), s(py), s(xb), s(py), color, opacity);
    };
    // Midpoint circle: each step draws the eight symmetric points, or four horizontal spans when
    // filled. Example r 3: decision starts at -2, step one gives (1, 3) with decision 1, step two
    // gives (2, 2) with decision 2, then x == y ends the loop.
    int x = 0;
    int y = r;
    int decision = 1 - r;
    if (filled) {
        span(cx - r, cx + r, cy);
        pixel(cx, cy - r);
        pixel(cx, cy + r);
    } else {
        pixel(cx, cy + r);
        pixel(cx, cy - r);
        pixel(cx + r, cy);
        pixel(cx - r, cy);
    }
    while (x < y) {
        if (decision < 0) {
            decision += 2 * x + 3;
        } else {
            decision += 2 * (x - y) + 5;
            --y;
        }
        ++x;
        if (filled) {
            span(cx - x, cx + x, cy + y);
            span(cx - x, cx + x, cy - y);
            span(cx - y, cx + y, cy + x);
            span(cx - y, cx + y, cy - x);
        } else {
            pixel(cx + x, cy + y);
            pixel(cx - x, cy + y);
            pixel(cx + x, cy - y);
            pixel(cx - x, cy - y);
            pixel(cx + y, cy + x);
            pixel(cx - y, cy + x);
            pixel(cx + y, cy - x);
            pixel(cx - y, cy - x);
        }
    }
}

void DisplayContext::GenericDrawTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3,
                                         int16_t y3, bool filled, const Color888& color,
                                         int opacity) {
    // The outline is always drawn. The fill works in absolute coordinates, so the origin is added
    // to each corner.
    DrawLine(x1, y1, x2, y2, color, opacity);
    DrawLine(x2, y2, x3, y3, color, opacity);
    DrawLine(x3, y3, x1, y1, color, opacity);
    if (filled) {
        const int ox = GetOriginX();
        const int oy = GetOriginY();
        auto s = [](int v) { return static_cast<int16_t>(v); };
        GenericFillAbsoluteTriangle(s(x1 + ox), s(y1 + oy), s(x2 + ox), s(y2 + oy), s(x3 + ox),
                                    s(y3 + oy), color, opacity);
    }
}

void DisplayContext::GenericFillAbsoluteTriangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                                                 int16_t x3, int16_t y3, const Color888& color,
                                                 int opacity) {
    struct Corner {
        int x, y;
    };
    Corner c[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    // Sorting by y yields a long edge from the top corner to the bottom one, and two short edges
    // meeting at the middle corner. A triangle with no height draws nothing.
    std::sort(std::begin(c), std::end(c), [](Corner a, Corner b) { return a.y < b.y; });
    const Corner& topCorner = c[0];
    const Corner& middle = c[1];
    const Corner& bottomCorner = c[2];
    if (bottomCorner.y == topCorner.y) {
        return;
    }
    auto s = [](int v) { return static_cast<int16_t>(v); };
    // Edges walked in 8.8 fixed point.
    const int longSlope = ((bottomCorner.x - topCorner.x) * 256) / (bottomCorner.y - topCorner.y);
    int longX = topCorner.x * 256;
    int row = topCorner.y;
    // Skipped for a flat-topped triangle. The bottom corner's own row is never drawn.
    if (middle.y > topCorner.y) {
        const int slope = ((middle.x - topCorner.x) * 256) / (middle.y - topCorner.y);
        int shortX = topCorner.x * 256;
        for (; row < middle.y; ++row) {
            DrawAbsoluteLine(s(longX >> 8), s(row), s(shortX >> 8), s(row), color, opacity);
            longX += longSlope;
            shortX += slope;
        }
    }
    if (bottomCorner.y > middle.y) {
        const int slope = ((bottomCorner.x - middle.x) * 256) / (bottomCorner.y - middle.y);
        int shortX = middle.x * 256;
        for (; row < bottomCorner.y; ++row) {
            DrawAbsoluteLine(s(longX >> 8), s(row), s(shortX >> 8), s(row), color, opacity);
            longX += longSlope;
            shortX += slope;
        }
    }
}
