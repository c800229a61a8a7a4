/*
 * Builds JPEG test files in memory with libjpeg's compressor and edits their scans: StartOfScan
 * finds start-of-scan markers by a byte search, and RepeatLastScan uses it to copy the final scan
 * before the end marker.
 */
#include "tests/support/JpegFixtures.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace test {

JpegBytes CompressJpeg(int width, int height, int components,
                       const std::vector<unsigned char>& pixels, bool progressive, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates `out` and grows it as needed; `size` holds the length once
    // compression finishes, and the buffer is freed after it has been copied.
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    // Any count other than 1 or 4 is treated as RGB.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned char* source =
            pixels.data() + static_cast<std::size_t>(cinfo.next_scanline) * width * components;
        for (std::size_t i = 0; i < row.size(); ++i) {
            // CMYK bytes are inverted, so 0 is written as 255.
            row[i] = components == 4 ? static_cast<unsigned char>(255 - source[i]) : source[i];
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    JpegBytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

std::size_t StartOfScan(const JpegBytes& bytes, int n) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        // `n` counts down on each marker found, so n = 2 returns the offset of the third.
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA && n-- == 0) {
            return i;
        }
    }
    return bytes.size();
}

JpegBytes RepeatLastScan(const JpegBytes& bytes, int copies) {
    // The last scan runs from its start-of-scan marker to the end-of-image marker.
    std::size_t last = bytes.size();
    // Asks for scan 0, 1, 2 and so on until none is left; `last` ends at the final scan, or stays
    // at the size when there is none.
    for (int n = 0; StartOfScan(bytes, n) < bytes.size(); ++n) {
        last = StartOfScan(bytes, n);
    }
    // Taken as the offset of the two-byte end-of-image marker at the close of the file.
    const std::size_t end = bytes.size() - 2;
    if (last >= end) {
        return bytes;
    }
    // Everything before that marker, then `copies` copies of the last scan, then the marker again.
    JpegBytes out(bytes.begin(), bytes.begin() + static_cast<long>(end));
    for (int i = 0; i < copies; ++i) {
        out.insert(out.end(), bytes.begin() + static_cast<long>(last),
                   bytes.begin() + static_cast<long>(end));
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

} // namespace test
