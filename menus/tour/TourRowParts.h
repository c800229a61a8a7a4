#pragma once

#include <cstdint>

class BitmapMap;
class Constants;
class Font;
class IndexedSprite;
class Sprite;
class String;
class Text;
class Viewport;
class Component;

// Pieces shared by the two rows of the tour screen (the event row and the city row): the
// highlighted look of a selected row, the layout values read from the constants of the
// language in force, and small component helpers. Main thread only.
namespace tourrows {

// The nine pieces of the selected look (top line, bottom line, fill; left, middle, right)
// inside their W x H viewport: lines from atlas 31, fill from atlas 32, frames 0, 1, 2.
struct SelectedLook {
    Viewport* viewport = nullptr;
    IndexedSprite* pieces[9] = {};

    void Create();
    void Layout(int16_t width, int16_t height);
    void Destroy();
};

// The language's value of a constants table row, through the constants object in force
// (the English table without one).
using Getter = int32_t (Constants::*)() const;
int32_t Layout(Getter getter);

// A font of the tour package or of the shared font package.
const Font* PackageFont(int32_t index);
const Font* MenuFont(int32_t index);
// Sets a text's caption to a copy of `caption` (empty for null) and sizes the text to the
// caption's first line: its width (0 for an empty caption) by its line height.
void SetCaptionAndFit(Text& text, const String* caption);
// The lock icon (bitmap 33 of the tour package, at its size) and the new marker (menu text
// 139 in font 4 of the shared fonts, the language's marker width by 18) of both rows.
void InitializeLockAndNewMarker(Sprite& lock, Text& marker);
// Shows or hides a component and keeps it in (or out of) its parent.
void Place(Component& component, Viewport& parent, bool shown);
void Detach(Component* component);

} // namespace tourrows
