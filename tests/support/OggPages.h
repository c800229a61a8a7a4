#pragma once

// Ogg streams rebuilt page by page for tests and benchmarks: a stream cut into its pages, pages
// that carry nothing put among them or pages repeated, and the pages joined again with their
// sequence numbers in order and every checksum right, as a crafted file would have them.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace oggtest {

using Bytes = std::vector<uint8_t>;

// The page checksum: CRC-32 of polynomial 0x04c11db7, most significant bit first, from 0, over
// the page with its checksum field as zeros.
inline uint32_t PageChecksum(const uint8_t* page, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) {
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
            }
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = i >= 22 && i < 26 ? 0 : page[i];
        crc = (crc << 8) ^ table[(crc >> 24) ^ byte];
    }
    return crc;
}

// The pages of a stream of whole pages, each with its header, segment table and body.
inline std::vector<Bytes> Pages(const Bytes& stream) {
    std::vector<Bytes> pages;
    size_t at = 0;
    while (at + 27 <= stream.size() && std::memcmp(&stream[at], "OggS", 4) == 0) {
        const size_t segments = stream[at + 26];
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) {
            length += stream[at + 27 + i];
        }
        pages.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                           stream.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return pages;
}

// Adds a page to the end of `out` as page number `sequence`, its checksum made again.
inline void Append(Bytes& out, const Bytes& page, uint32_t sequence) {
    const size_t at = out.size();
    out.insert(out.end(), page.begin(), page.end());
    std::memcpy(&out[at + 18], &sequence, 4);
    std::memset(&out[at + 22], 0, 4);
    const uint32_t crc = PageChecksum(&out[at], page.size());
    std::memcpy(&out[at + 22], &crc, 4);
}

// The pages one after another, numbered from 0 in their order, each checksum made again.
inline Bytes Join(const std::vector<Bytes>& pages) {
    Bytes out;
    uint32_t sequence = 0;
    for (const Bytes& page : pages) {
        Append(out, page, sequence++);
    }
    return out;
}

// A page of the stream of `serial` that holds no segment (27 bytes); it ends no packet, so its
// granule position is -1.
inline Bytes EmptyPage(const uint8_t* serial) {
    Bytes page(27, 0);
    std::memcpy(page.data(), "OggS", 4);
    const int64_t granule = -1;
    std::memcpy(&page[6], &granule, 8);
    std::memcpy(&page[14], serial, 4);
    return page;
}

// The stream with `count` empty pages put before its page `before` (2: right after the two
// header pages of a Vorbis stream whose setup header ends its second page, before any audio).
inline Bytes WithEmptyPages(const Bytes& stream, size_t count, size_t before) {
    const std::vector<Bytes> pages = Pages(stream);
    const Bytes empty = EmptyPage(&pages.at(0)[14]);
    Bytes out;
    out.reserve(stream.size() + 27 * count);
    uint32_t sequence = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        for (size_t k = 0; i == before && k < count; ++k) {
            Append(out, empty, sequence++);
        }
        Append(out, pages[i], sequence++);
    }
    return out;
}

// A stream of at least `bytes`: the stream's audio pages (all but its first `headers` pages and
// its last) over and over, each pass's granule positions moved on by the stream's length, then
// its last page, moved on likewise. A valid page structure of any length; its audio repeats.
inline Bytes Lengthened(const Bytes& stream, size_t headers, size_t bytes) {
    const std::vector<Bytes> pages = Pages(stream);
    if (pages.size() < headers + 2) {
        return stream; // no audio page between the headers and the last page
    }
    int64_t length = 0;
    std::memcpy(&length, &pages.back()[6], 8);
    std::vector<Bytes> out(pages.begin(), pages.begin() + static_cast<std::ptrdiff_t>(headers));
    size_t size = 0;
    int64_t shift = 0;
    for (; size < bytes; shift += length) {
        for (size_t i = headers; i + 1 < pages.size(); ++i) {
            Bytes page = pages[i];
            int64_t granule = 0;
            std::memcpy(&granule, &page[6], 8);
            if (granule != -1) {
                granule += shift;
                std::memcpy(&page[6], &granule, 8);
            }
            page[5] &= 0x01; // neither first nor last
            size += page.size();
            out.push_back(std::move(page));
        }
    }
    Bytes last = pages.back();
    const int64_t granule = shift;
    std::memcpy(&last[6], &granule, 8);
    out.push_back(std::move(last));
    return Join(out);
}

} // namespace oggtest
