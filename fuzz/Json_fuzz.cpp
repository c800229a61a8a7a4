// Feeds arbitrary bytes to the JSON reader (two bytes per UTF-16 unit, or one per
// unit for plain ASCII input) and writes back whatever tree it returns.
#include "framework/BlJsonParser.h"
#include "framework/BlJsonWriter.h"
#include "fuzz/FuzzText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char16_t> units = UnitsFromBytes(data, size);
    const BlString text(units.data(), 0, static_cast<int32_t>(units.size()));
    BlJsonElement* tree = BlJsonParser::Parse(text);
    if (tree != nullptr) {
        BlString out;
        BlJsonWriter().Write(tree, out);
        // Read the writer's output again (infinities are written as words, so
        // not every output is a value).
        delete BlJsonParser::Parse(out);
        delete tree;
    }
    return 0;
}
