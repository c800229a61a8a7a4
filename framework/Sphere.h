#pragma once

#include "framework/Vector.h"

// Bounding sphere. The squared radius is kept beside the radius so that the tests compare
// squared distances without a square root.
struct Sphere {
    FVec3 centre;
    VnFixed radius;
    VnFixed radiusSquared;

    Sphere() = default;
    Sphere(FVec3 const& c, VnFixed r) : centre(c), radius(r), radiusSquared(r * r) {}

    bool Contains(FVec3 const& p) const { return (p - centre).LengthSquared() <= radiusSquared; }
    bool Intersects(Sphere const& o) const {
        VnFixed reach = radius + o.radius;
        return (o.centre - centre).LengthSquared() <= reach * reach;
    }
};

// Size as the package loader counts it (type id 32).
inline int GetSizeOfType(Sphere*) {
    return 20;
}

static_assert(sizeof(Sphere) == 20);
