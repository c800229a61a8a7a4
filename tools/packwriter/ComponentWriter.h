#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/packwriter/ObjectRef.h"

// Package forms of the user-interface components, field by field as their readers take them
// (graphics/Component, Viewport, Selection, Scroller, Selector, Text, Shape, Sprite,
// IndexedSprite). Each function writes the body of one object; the reference in front of it
// (PackageWriter::Inline with the class's type id) is the caller's, so that the same body
// serves an entry, a child and a field.
namespace packwriter {

// Type ids of the component classes.
enum ComponentType : int {
    kViewportType = 68,
    kTextType = 71,
    kShapeType = 76,
    kSpriteType = 53,
    kIndexedSpriteType = 90,
    kSelectorType = 96,
    kSelectionType = 97,
    kScrollerType = 98,
};

struct ComponentForm {
    int16_t left = 0;
    int16_t top = 0;
    int16_t width = 0;
    int16_t height = 0;
    bool visible = true;
    bool passThrough = false;
};

struct ViewportForm {
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    bool clip = false;
    int8_t subtype = -1;
    // Each child is a component reference with a type byte; none may be null.
    std::vector<ObjectRef> children;
};

struct SelectionForm {
    ObjectRef focusTarget = NullRef();
    bool enabled = true;
    int8_t hotkey = -1;
    int16_t command = 0;
    bool autoRepeat = false;
};

struct ScrollerForm {
    ObjectRef nextArrow = NullRef();
    ObjectRef previousArrow = NullRef();
    ObjectRef window = NullRef();
    bool vertical = true;
    bool centre = false;
    int32_t maxElements = 0;
    int16_t step = 0;
    std::vector<ObjectRef> elements;
};

struct SelectorForm {
    int32_t selectedIndex = -1;
    uint8_t flags = 0;
};

struct TextForm {
    // The caption is a String reference without a type byte; null reads as an empty text.
    ObjectRef caption = NullRef();
    // Font 0 and further fonts of tagged runs, references without a type byte.
    std::vector<ObjectRef> fonts;
    int8_t alignment = 0;
    bool hidden = false;
    int16_t opacity = 255;
    bool wordWrap = false;
};

struct ShapeForm {
    uint8_t opacity = 255;
    bool extraFlag = false;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

struct SpriteForm {
    ObjectRef bitmap = NullRef();
    bool tileX = false;
    bool tileY = false;
    bool flipX = false;
    bool flipY = false;
    uint8_t opacity = 255;
};

// Component: left, top, width, height (int16), flags byte (bit 0 visible, bit 1 pass-through).
void WriteComponent(PackageWriter& w, const ComponentForm& c);
// Viewport: the component, offsets (int16 x2), clip byte, subtype byte, child count (int16),
// the children.
void WriteViewport(PackageWriter& w, const ComponentForm& c, const ViewportForm& v);
// Selection: the viewport, the focus target, enabled, hotkey, command (int16), auto-repeat.
void WriteSelection(PackageWriter& w, const ComponentForm& c, const ViewportForm& v,
                    const SelectionForm& s);
// Scroller: the viewport, the two arrows and the window, vertical, centre, element count
// (int32), maximum (int32), step (int16), the elements.
void WriteScroller(PackageWriter& w, const ComponentForm& c, const ViewportForm& v,
                   const ScrollerForm& s);
// Selector: the scroller, the selected index (int32) and the flags byte.
void WriteSelector(PackageWriter& w, const ComponentForm& c, const ViewportForm& v,
                   const ScrollerForm& s, const SelectorForm& sel);
// Text: the component, caption, font 0, alignment, font count (int16) and fonts 1.., hidden,
// opacity (int16), word wrap.
void WriteText(PackageWriter& w, const ComponentForm& c, const TextForm& t);
// Shape: the component, opacity, extra flag, red, green, blue.
void WriteShape(PackageWriter& w, const ComponentForm& c, const ShapeForm& s);
// Sprite: the component, the bitmap (type byte), flags (tile x, tile y, flip x, flip y),
// opacity.
void WriteSprite(PackageWriter& w, const ComponentForm& c, const SpriteForm& s);
// IndexedSprite: the sprite, the atlas (type byte) and the current frame (int32).
void WriteIndexedSprite(PackageWriter& w, const ComponentForm& c, const SpriteForm& s,
                        const ObjectRef& atlas, int32_t frame);

} // namespace packwriter
