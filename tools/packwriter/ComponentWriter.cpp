/*
 * Writes user-interface component bodies. Each derived writer first calls its base's writer, so
 * the fields stack as base and then derived. The chain runs Component, then Viewport, then
 * Selection or Scroller, then Selector; Text, Shape and Sprite build on Component, and
 * IndexedSprite builds on Sprite. Inner references go through ObjectRef, with the type-byte flag
 * each field needs.
 */
#include "tools/packwriter/ComponentWriter.h"

namespace packwriter {

void WriteComponent(PackageWriter& w, const ComponentForm& c) {
    w.Int16(c.left).Int16(c.top).Int16(c.width).Int16(c.height);
    // Both bits set gives flags 3.
    w.Int8(static_cast<int8_t>((c.visible ? 1 : 0) | (c.passThrough ? 2 : 0)));
}

void WriteViewport(PackageWriter& w, const ComponentForm& c, const ViewportForm& v) {
    WriteComponent(w, c);
    w.Int16(v.offsetX).Int16(v.offsetY).Int8(v.clip ? 1 : 0).Int8(v.subtype);
    w.Int16(static_cast<int16_t>(v.children.size()));
    for (const ObjectRef& child : v.children) {
        // Each child is written with a type byte.
        child(w, true);
    }
}

void WriteSelection(PackageWriter& w, const ComponentForm& c, const ViewportForm& v,
                    const SelectionForm& s) {
    WriteViewport(w, c, v);
    s.focusTarget(w, true);
    w.Int8(s.enabled ? 1 : 0).Int8(s.hotkey).Int16(s.command).Int8(s.autoRepeat ? 1 : 0);
}

void WriteScroller(PackageWriter& w, const ComponentForm& c, const ViewportForm& v,
                   const ScrollerForm& s) {
    WriteViewport(w, c, v);
    s.nextArrow(w, true);
    s.previousArrow(w, true);
    s.window(w, true);
    w.Int8(s.vertical ? 1 : 0).Int8(s.centre ? 1 : 0);
    // The element count comes before the maximum and the step, while the elements themselves
    // follow the step.
    w.Int32(static_cast<int32_t>(s.elements.size())).Int32(s.maxElements).Int16(s.step);
    for (const ObjectRef& element : s.elements) {
        element(w, true);
    }
}

void WriteSelector(PackageWriter& w, const ComponentForm& c, const ViewportForm& v,
                   const ScrollerForm& s, const SelectorForm& sel) {
    WriteScroller(w, c, v, s);
    w.Int32(sel.selectedIndex).Int8(static_cast<int8_t>(sel.flags));
}

void WriteText(PackageWriter& w, const ComponentForm& c, const TextForm& t) {
    WriteComponent(w, c);
    t.caption(w, false);
    // Font 0 always takes a slot before the alignment; with no fonts, a null fills that slot and
    // the count is written as 0.
    if (t.fonts.empty()) {
        w.Null();
    } else {
        t.fonts[0](w, false);
    }
    // The count includes font 0, so three fonts give count 3 and then fonts 1 and 2.
    w.Int8(t.alignment).Int16(static_cast<int16_t>(t.fonts.size()));
    for (size_t i = 1; i < t.fonts.size(); ++i) {
        t.fonts[i](w, false);
    }
    w.Int8(t.hidden ? 1 : 0).Int16(t.opacity).Int8(t.wordWrap ? 1 : 0);
}

void WriteShape(PackageWriter& w, const ComponentForm& c, const ShapeForm& s) {
    WriteComponent(w, c);
    w.Int8(static_cast<int8_t>(s.opacity)).Int8(s.extraFlag ? 1 : 0);
    w.Int8(static_cast<int8_t>(s.red))
        .Int8(static_cast<int8_t>(s.green))
        .Int8(static_cast<int8_t>(s.blue));
}

void WriteSprite(PackageWriter& w, const ComponentForm& c, const SpriteForm& s) {
    WriteComponent(w, c);
    s.bitmap(w, true);
    // For example, tileX with flipY gives 1 | 8 = 9.
    const int flags = (s.tileX ? 1 : 0) | (s.tileY ? 2 : 0) | (s.flipX ? 4 : 0) | (s.flipY ? 8 : 0);
    w.Int8(static_cast<int8_t>(flags)).Int8(static_cast<int8_t>(s.opacity));
}

void WriteIndexedSprite(PackageWriter& w, const ComponentForm& c, const SpriteForm& s,
                        const ObjectRef& atlas, int32_t frame) {
    WriteSprite(w, c, s);
    atlas(w, true);
    w.Int32(frame);
}

} // namespace packwriter
