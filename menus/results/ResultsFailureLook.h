#pragma once

#include <cstdint>

class Bitmap;
class Package;
class Palette;
class Sprite;

// The failure look of a results screen, taken from its package: a background bitmap, the
// palette it takes on failure and three hidden decoration sprites shown on failure. Entries
// that are missing or of another kind are left out. Main thread only.
struct ResultsFailureLook {
    Bitmap* background = nullptr;
    Palette* colours = nullptr;
    Sprite* decorations[3] = {nullptr, nullptr, nullptr};

    void Take(Package* package, int32_t backgroundEntry, int32_t coloursEntry,
              int32_t firstDecorationEntry);
    // The background takes the failure colours and the decorations show.
    void Show() const;
    void Forget() { *this = ResultsFailureLook(); }
    Sprite* Decoration(int32_t i) const { return i >= 0 && i < 3 ? decorations[i] : nullptr; }
};
