#pragma once

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

class BitmapImplementor;

// JPEG images held in memory (profile pictures arriving over the network) decoded into new
// RGB565 bitmaps with libjpeg. The decoder is fed by a source of this system that hands the
// block over in 4096-byte chunks; a decode error gives no bitmap instead of ending the program.

// The source's view of the data, made on the caller's stack.
struct stream_reader {
    signed char const* data; // start of the JPEG bytes
    int position;            // bytes already handed to the decoder
    int length;              // size of the block
};

// Installs the memory source on a decompressor (record and chunk buffer in its permanent pool).
void jpeg_stream_src(jpeg_decompress_struct* cinfo, stream_reader* reader);

// The source callbacks (resync_to_restart is the library's jpeg_resync_to_restart).
void init_source(jpeg_decompress_struct* cinfo);
boolean fill_input_buffer(jpeg_decompress_struct* cinfo);
void skip_input_data(jpeg_decompress_struct* cinfo, long count);
void term_source(jpeg_decompress_struct* cinfo);

// Decodes a JPEG block into a new heap RGB565 bitmap (width, height, total width and total
// height set to the image size; no texture yet), owned by the caller. Null when the data
// cannot be decoded, when the image is larger than the size limit on either side, or when
// its pixels cannot be allocated. Greyscale images are expanded to RGB by the library; CMYK
// (and YCCK) images are converted to RGB. A progressive file with more scans than any encoder
// needs is refused before its data is decoded, so that a flood of small scans cannot hold the
// caller for seconds: more than 64 scans, or scans that together cover the image more than 16
// times, as read from the file's headers.
BitmapImplementor* CreateImageFromJPGData(signed char const* data, int length);

// What the last decode on the calling thread cost: the scans the library started and the
// blocks those scans walk (0 and 0 for a file refused before decoding).
struct JpegDecodeWork {
    int scans = 0;
    long long blocks = 0;
};
JpegDecodeWork GetLastJpegDecodeWork();

// The largest width and height accepted (4096 by default; clamped to 1..32767, the range
// of a bitmap side).
void SetJpegMaxDimension(int pixels);
int GetJpegMaxDimension();
