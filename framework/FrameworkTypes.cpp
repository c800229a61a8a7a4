/*
 * Registers the framework's package types: controller and video types first, then the math value
 * types that a package only counts by size, each under the number passed to RegisterSizeOnly.
 */
#include "framework/FrameworkTypes.h"

#include "framework/Controller.h"
#include "framework/ObjectReader.h"
#include "framework/Quaternion.h"
#include "framework/Rect.h"
#include "framework/Sphere.h"
#include "framework/Vector.h"
#include "framework/VideoPlayer.h"

void RegisterFrameworkTypes() {
    // The function-local static runs the registrations on the first call only, so later calls find
    // them done and add no duplicate rows.
    static const bool done = [] {
        RegisterControllerTypes();
        RegisterVideoTypes();
        // Value types a package only counts in its size block; never read inline.
        TypeTable::RegisterSizeOnly<FQuaternion>(30);
        TypeTable::RegisterSizeOnly<FVec3>(31);
        TypeTable::RegisterSizeOnly<Sphere>(32);
        TypeTable::RegisterSizeOnly<Vector2<short>>(39);
        TypeTable::RegisterSizeOnly<VnRect>(40);
        TypeTable::RegisterSizeOnly<FVec2>(42);
        return true;
    }();
    (void)done;
}
