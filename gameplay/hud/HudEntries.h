#pragma once

#include <cstdint>
#include <initializer_list>

#include "framework/EntryPoint.h"

class Package;

// The check a head-up display piece makes before it takes its entries from a package: each
// span of entries must hold objects of one class (or a class derived from it). When the
// package is not loaded, or an entry is missing or holds something else, the first fault is
// written to the standard error as "tarnwick: <piece>: entry <n> of package 0x<id> ..." and
// the check fails; the piece then takes none of its entries and stays inactive (every
// operation on it does nothing). Main thread only.
namespace HudEntries {

// The type id of a string object (strings have no class id of their own).
constexpr int kStringType = 35;

struct Span {
    int32_t first;
    int32_t last;
    int typeId;
};

// Checks the spans in a package the game library holds loaded.
bool Check(const char* piece, PackageId id, std::initializer_list<Span> spans);
// Checks the spans in a package (`id` only names it in the message).
bool Check(const char* piece, Package* package, PackageId id, std::initializer_list<Span> spans);

} // namespace HudEntries
