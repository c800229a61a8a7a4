#pragma once

#include "graphics/Viewport.h"

// Component classes known to packages only by their type ids and object sizes: a package
// may count them, but none has a constructor, reader or behaviour, so no object is ever
// one of them.
class Button : public Viewport {
public:
    static constexpr int kTypeId = 70;

private:
    Button() = default;
};

class Slider : public Viewport {
public:
    static constexpr int kTypeId = 101;

private:
    Slider() = default;
};
