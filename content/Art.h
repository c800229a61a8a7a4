#pragma once

// Pictures drawn by program for the packages: icons and panel pieces, in the look's colours.

#include "tools/bundle/Image.h"

namespace art {

// The hourglass shown while the game loads: a 48 x 64 glass with sand, on transparency.
bundle::Image Hourglass();
// A soft round emblem (a note in a ring) as an alpha mask of the given opacity.
bundle::Image NoteEmblem(int size, uint8_t opacity = 60);
// The tab on top of a popup panel: a rounded bar with a light edge, on transparency.
bundle::Image PopupHeader(int width, int height);

// The labels of the soft keys side by side in cells of `cell` x `height` pixels, in the order
// of the label frames: 0 pause, 1 home, 2 select (a tick), 3 left-right, 4 back, 5 add.
bundle::Image SoftKeyLabels(int cell, int height);
// The soft key's button: a rounded panel with a light edge.
bundle::Image SoftKeyButton(int width, int height);

// The results' banner behind their title: a 320 x 96 rounded panel, as an alpha mask.
bundle::Image ResultsBanner();
// The results' cross decoration: a 24 x 24 diagonal cross, on transparency.
bundle::Image ResultsCross();

} // namespace art
