#include "graphics/JpegDecoder.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/ObjectManager.h"
#include "graphics/Bitmap.h"

namespace {

constexpr int kChunkSize = 4096;
// Library message codes of the two conditions the source reports itself.
constexpr int kMessageEmptyInput = 42;    // "Empty input file"
constexpr int kMessagePrematureEnd = 120; // "Premature end of JPEG file"

int gMaxDimension = 4096;

// The source manager: the library's public part first, so the decompressor's pointer to it
// is a pointer to the whole record.
struct StreamSource {
    jpeg_source_mgr pub;
    stream_reader* reader;
    JOCTET* buffer;
    bool startOfFile;
};

// The error manager: the library's standard one, plus the place a fatal error returns to.
// The decode function that owns it keeps only plain C data between setjmp and the library
// calls, so the jump back skips no destructor.
struct ReturningErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf returnPoint;
};

[[noreturn]] void ReturnOnFatalError(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    jpeg_destroy(cinfo);
    auto* err = reinterpret_cast<ReturningErrorManager*>(cinfo->err);
    std::longjmp(err->returnPoint, 1);
}

// Allocates the bitmap's pixel block; false when it could not be allocated.
bool SizeBitmap(BitmapImplementor& bitmap, int width, int height) noexcept {
    try {
        bitmap.SetSize(static_cast<int16_t>(width), static_cast<int16_t>(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return bitmap.GetPixels() != nullptr;
}

BitmapImplementor* NewBitmap() noexcept {
    auto* bitmap = new (std::nothrow) BitmapImplementor();
    if (bitmap != nullptr) {
        bitmap->SetFlags((bitmap->GetFlags() & ~Bitmap::FormatMask) | PixelFormat::RGB565);
    }
    return bitmap;
}

// What the decode leaves behind for the caller to clean up after a fatal error.
struct DecodeState {
    BitmapImplementor* bitmap;
    JSAMPLE* row;
};

// The decode proper. Everything that lives across setjmp is plain data in `state`, so a
// fatal error can come back here with nothing to unwind.
bool Decode(signed char const* data, int length, DecodeState* state) {
    jpeg_decompress_struct cinfo;
    ReturningErrorManager err;
    stream_reader reader{data, 0, length};

    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ReturnOnFatalError;
    if (setjmp(err.returnPoint) != 0) {
        // The handler has printed the message and destroyed the decompressor.
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stream_src(&cinfo, &reader);
    jpeg_read_header(&cinfo, TRUE);
    // A greyscale image is expanded by the library, so every row holds three bytes a pixel.
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_RGB;
    }
    const int limit = gMaxDimension;
    if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
        cinfo.image_width > static_cast<JDIMENSION>(limit) ||
        cinfo.image_height > static_cast<JDIMENSION>(limit)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);

    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    const int components = cinfo.output_components;
    if (components < 3 || !SizeBitmap(*state->bitmap, width, height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    state->row = static_cast<JSAMPLE*>(std::malloc(static_cast<size_t>(width) * components));
    if (state->row == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    auto* pixels = reinterpret_cast<uint16_t*>(state->bitmap->GetPixels());
    size_t k = 0;
    const int bitmapWidth = state->bitmap->GetWidth();
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {state->row};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int x = 0; x < bitmapWidth; ++x) {
            const JSAMPLE* p = state->row + x * components;
            pixels[k++] =
                static_cast<uint16_t>(((p[0] & 0xF8) << 8) | ((p[1] & 0xFC) << 3) | (p[2] >> 3));
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

void jpeg_stream_src(jpeg_decompress_struct* cinfo, stream_reader* reader) {
    if (cinfo->src == nullptr) {
        auto* src = static_cast<StreamSource*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(StreamSource)));
        src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kChunkSize));
        cinfo->src = &src->pub;
    }
    auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
    src->reader = reader;
    src->startOfFile = true;
    src->pub.init_source = init_source;
    src->pub.fill_input_buffer = fill_input_buffer;
    src->pub.skip_input_data = skip_input_data;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = term_source;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

void init_source(jpeg_decompress_struct* cinfo) {
    reinterpret_cast<StreamSource*>(cinfo->src)->startOfFile = true;
}

boolean fill_input_buffer(jpeg_decompress_struct* cinfo) {
    auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
    stream_reader* reader = src->reader;
    if (reader->position < reader->length) {
        const int left = reader->length - reader->position;
        const int n = left >= kChunkSize ? kChunkSize : left;
        std::memcpy(src->buffer, reader->data + reader->position, static_cast<size_t>(n));
        reader->position += n;
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = static_cast<size_t>(n);
        src->startOfFile = false;
        return TRUE;
    }
    if (src->startOfFile) {
        cinfo->err->msg_code = kMessageEmptyInput;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
    cinfo->err->msg_code = kMessagePrematureEnd;
    (*cinfo->err->emit_message)(reinterpret_cast<j_common_ptr>(cinfo), -1);
    // An end-of-image marker lets the decoder finish a truncated image.
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = 2;
    src->startOfFile = false;
    return TRUE;
}

void skip_input_data(jpeg_decompress_struct* cinfo, long count) {
    if (count <= 0) {
        return;
    }
    auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
    const auto skip = static_cast<unsigned long>(count);
    if (skip <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += skip;
        src->pub.bytes_in_buffer -= skip;
        return;
    }
    // Continue behind the skipped data; a skip past the end leaves nothing to read.
    stream_reader* reader = src->reader;
    const unsigned long beyond = skip - src->pub.bytes_in_buffer;
    const auto left = static_cast<unsigned long>(reader->length - reader->position);
    reader->position =
        beyond >= left ? reader->length : reader->position + static_cast<int>(beyond);
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
}

void term_source(jpeg_decompress_struct*) {}

BitmapImplementor* CreateImageFromJPGData(signed char const* data, int length) {
    if (data == nullptr || length < 0) {
        length = 0;
    }
    DecodeState state{NewBitmap(), nullptr};
    if (state.bitmap == nullptr) {
        return nullptr;
    }
    const bool decoded = Decode(data, length, &state);
    std::free(state.row);
    if (!decoded) {
        SafeRelease(state.bitmap);
        return nullptr;
    }
    return state.bitmap;
}

void SetJpegMaxDimension(int pixels) {
    gMaxDimension = pixels < 1 ? 1 : pixels > 32767 ? 32767 : pixels;
}

int GetJpegMaxDimension() {
    return gMaxDimension;
}
