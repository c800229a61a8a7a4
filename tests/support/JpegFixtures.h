#pragma once

#include <cstddef>
#include <vector>

// JPEG files made by libjpeg's own compressor, for the decoder's tests and benchmarks.
namespace test {

using JpegBytes = std::vector<unsigned char>;

// Compresses width x height pixels of `components` bytes each: 3 RGB, 1 grey, 4 CMYK (stored
// inverted, as photo editors write it, with the Adobe marker the compressor adds for CMYK).
JpegBytes CompressJpeg(int width, int height, int components,
                       const std::vector<unsigned char>& pixels, bool progressive = false,
                       int quality = 100);

// Offset of the n-th (0-based) start-of-scan marker, or the size when there are fewer.
std::size_t StartOfScan(const JpegBytes& bytes, int n);

// The file with its last scan repeated `copies` more times before the end-of-image marker: a
// small scan that makes the decoder walk the whole image again each time.
JpegBytes RepeatLastScan(const JpegBytes& bytes, int copies);

} // namespace test
