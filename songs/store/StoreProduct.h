#pragma once

#include <cstdint>

#include "framework/String.h"

// One product of the content store's list, as the catalogue merges it into its packs: the
// product id (matched against a pack's sell id), its title, size in bytes, free flag and
// release date (a number that grows with newer packs).
struct StoreProduct {
    int32_t sellId = -1;
    String title;
    int32_t size = -1;
    bool isFree = false;
    int32_t releaseDate = -1;
};
