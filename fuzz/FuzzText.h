#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The fuzz bytes as UTF-16 units: one unit per byte when every byte is plain ASCII,
// otherwise two little-endian bytes per unit (an odd last byte is dropped).
inline std::vector<char16_t> UnitsFromBytes(const uint8_t* data, size_t size) {
    std::vector<char16_t> units;
    bool ascii = true;
    for (size_t i = 0; i < size; ++i) {
        ascii = ascii && data[i] < 0x80;
    }
    if (ascii) {
        units.assign(data, data + size);
    } else {
        for (size_t i = 0; i + 1 < size; i += 2) {
            units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
        }
    }
    return units;
}
