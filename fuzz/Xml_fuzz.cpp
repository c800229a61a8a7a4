// Feeds arbitrary bytes to the XML reader (two bytes per UTF-16 unit, or one per
// unit for plain ASCII input) and walks the resulting tree.
#include "framework/XmlDocument.h"
#include "fuzz/FuzzText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

size_t CountNodes(const VnXMLNode* node) {
    size_t n = 1;
    for (const VnXMLNode* c = node->GetNextChild(nullptr); c != nullptr;
         c = node->GetNextChild(c)) {
        n += CountNodes(c);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> units = UnitsFromBytes(data, size);
    // The text ends at its first 0 unit, as the framework string does.
    units.push_back(0);
    VnXMLDocument document;
    document.Parse(String(units.data()));
    CountNodes(&document);
    document.GetNextChild(nullptr, String(u"a"));
    return 0;
}
