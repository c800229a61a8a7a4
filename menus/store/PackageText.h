#pragma once

#include <cstdint>

#include "framework/String.h"
#include "game/PackageEntries.h"

// String `index` of a package the game library holds (or of a loaded package), null when the
// entry is not a string.
template <class P> const String* PackageText(P package, int32_t index) {
    constexpr int kStringTypeId = 35;
    return PackageEntries::As<String>(package, index, kStringTypeId);
}
