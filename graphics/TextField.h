#pragma once

#include "graphics/Viewport.h"

// A text-entry field known to packages only by its type id and object size: it has no
// constructor, reader or behaviour, so no object is ever one. Its class record (linked to
// the viewport's) lets is-a tests ask about it.
class TextField : public Viewport {
public:
    static constexpr int kTypeId = 99;

    static ClassRecord const* AsClass() { return LinkClass(kTypeId, Viewport::AsClass()); }
    ClassRecord const* GetClass() const override { return AsClass(); }
    int GetTypeID() const override { return kTypeId; }

private:
    TextField() = default;
};
