#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bundle/Content.h"
#include "tools/common/Files.h"

// Writes the game library from the package descriptions: every description once, or once
// per language in five consecutive library entries when its id marks it language-dependent;
// an empty package (no entries) in every other library entry up to the last one the game
// opens. Identical packages (the language variants of a package without texts, the empty
// ones) are stored once. Package bodies are compressed.
namespace bundle {

// Library entries of the game library: slots 0-138 and the eleven language groups.
constexpr int kLibraryEntries = 194;

struct WrittenPackage {
    std::string name;
    uint32_t id = 0;
    int libraryEntry = 0;
    Language language = kEnglish;
    bool languageVariant = false;
    tools::Bytes bytes;
};

struct LibraryResult {
    tools::Bytes library;
    std::vector<WrittenPackage> packages;
    std::vector<std::string> errors;
};

// Checks the descriptions (ids unique, library entries in range and not shared, every
// reference resolvable) and writes them. `threads` packages are written at once.
LibraryResult WriteLibrary(const std::vector<Description>& packages, int threads);

// The package bytes of one description in one language (the dependencies' entry counts come
// from `all`; a dependency without a description counts as empty).
tools::Bytes WritePackage(const Description& package, Language language,
                          const std::vector<Description>& all, std::vector<std::string>& errors);

} // namespace bundle
