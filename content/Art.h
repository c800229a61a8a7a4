#pragma once

// Pictures drawn by program for the packages: icons and panel pieces, in the look's colours.

#include "tools/bundle/Image.h"

namespace art {

// The hourglass shown while the game loads: a 48 x 64 glass with sand, on transparency.
bundle::Image Hourglass();
// A soft round emblem (a note in a ring) as an alpha mask, for the popups' panel.
bundle::Image NoteEmblem(int size);
// The tab on top of a popup panel: a rounded bar with a light edge, on transparency.
bundle::Image PopupHeader(int width, int height);

} // namespace art
