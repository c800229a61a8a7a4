#include "graphics/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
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

// Progressive files: each scan makes the decoder walk again every block it covers, so a file
// that repeats a tiny scan costs time out of all proportion to its size. Legitimate encoders
// write about ten scans that cover the image five to eight times in all. Before decoding
// starts, the file's frame and scan headers are read to plan the work: a file with more than
// kMaxScans scans, or whose scans together cover the image more than kMaxPasses times, is
// refused then, having cost one walk over its bytes. The same limits are checked again as the
// library starts each scan, in case its reading of the file differs from the plan.
constexpr int kMaxPasses = 16;
constexpr int kMaxScans = 64;

// The refusal's message, an add-on to the library's table.
constexpr int kMessageTooManyScans = 1000;
const char* const kAddonMessages[] = {"Too many progressive scans: %d scans, %d passes", nullptr};

// The work of the last decode on this thread.
thread_local JpegDecodeWork gLastWork;

// The scan counter, run by the library's progress monitor. Plain data, like everything that
// lives across the decode's setjmp.
struct ScanBudget {
    jpeg_progress_mgr pub;
    int lastScan;
    int scans;
    long long blocks;      // blocks walked by the scans so far
    long long imageBlocks; // blocks of one pass over every component
};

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

// The work a file asks for, read from its headers: the scans and the blocks their data walks.
struct ScanPlan {
    int scans = 0;
    long long blocks = 0;      // blocks walked by all scans
    long long imageBlocks = 0; // blocks of one pass over every component; 0: no frame seen
};

// One component of the frame header.
struct FrameComponent {
    int id;
    int h;
    int v;
};

// The frame: image size and components, as the library lays out their blocks.
struct Frame {
    long long width = 0;
    long long height = 0;
    int count = 0;
    FrameComponent components[4] = {};
    int hMax = 1;
    int vMax = 1;

    static long long Ceil(long long a, long long b) { return (a + b - 1) / b; }
    long long WidthInBlocks(const FrameComponent& c) const {
        return Ceil(Ceil(width * c.h, hMax), 8);
    }
    long long HeightInBlocks(const FrameComponent& c) const {
        return Ceil(Ceil(height * c.v, vMax), 8);
    }
    const FrameComponent* Find(int id) const {
        for (int i = 0; i < count; ++i) {
            if (components[i].id == id) {
                return &components[i];
            }
        }
        return nullptr;
    }
};

// Reads a start-of-frame segment's body (after its length); false when it is not usable, in
// which case the library's own checks will refuse the file.
bool ReadFrame(const unsigned char* p, int n, Frame* frame) {
    if (n < 6) {
        return false;
    }
    frame->height = (p[1] << 8) | p[2];
    frame->width = (p[3] << 8) | p[4];
    const int count = p[5];
    if (count < 1 || count > 4 || n < 6 + 3 * count) {
        return false;
    }
    frame->count = count;
    frame->hMax = 1;
    frame->vMax = 1;
    for (int i = 0; i < count; ++i) {
        const unsigned char* c = p + 6 + 3 * i;
        frame->components[i] = {c[0], c[1] >> 4, c[1] & 15};
        if (frame->components[i].h < 1 || frame->components[i].v < 1) {
            return false;
        }
        frame->hMax = frame->components[i].h > frame->hMax ? frame->components[i].h : frame->hMax;
        frame->vMax = frame->components[i].v > frame->vMax ? frame->components[i].v : frame->vMax;
    }
    return true;
}

// The blocks one scan walks: a scan of one component walks that component's blocks; an
// interleaved scan walks whole MCUs of every component it names.
long long ScanBlocks(const unsigned char* p, int n, const Frame& frame) {
    if (n < 1 || frame.count == 0) {
        return 0;
    }
    const int count = p[0];
    if (count < 1 || n < 1 + 2 * count) {
        return 0;
    }
    if (count == 1) {
        const FrameComponent* c = frame.Find(p[1]);
        return c != nullptr ? frame.WidthInBlocks(*c) * frame.HeightInBlocks(*c) : 0;
    }
    long long perMcu = 0;
    for (int i = 0; i < count; ++i) {
        const FrameComponent* c = frame.Find(p[1 + 2 * i]);
        perMcu += c != nullptr ? static_cast<long long>(c->h) * c->v : 0;
    }
    return Frame::Ceil(frame.width, 8LL * frame.hMax) *
           Frame::Ceil(frame.height, 8LL * frame.vMax) * perMcu;
}

// Walks a JPEG file's segments (their lengths are skipped, so bytes inside a segment never
// count) and the entropy-coded data after each scan header (where a 0xFF is always followed
// by 0, a restart code or a marker), reading the frame and scan headers on the way.
ScanPlan PlanScans(const unsigned char* p, int n) {
    ScanPlan plan;
    Frame frame;
    int i = 2; // after the start-of-image marker
    while (i + 1 < n) {
        if (p[i] != 0xFF) {
            ++i; // stray bytes between segments
            continue;
        }
        const unsigned char marker = p[i + 1];
        if (marker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        if (marker == JPEG_EOI) {
            break;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2; // markers without a length
            continue;
        }
        if (i + 3 >= n) {
            break;
        }
        const int length = (p[i + 2] << 8) | p[i + 3];
        const unsigned char* body = p + i + 4;
        const int bodyBytes = length - 2 < n - (i + 4) ? length - 2 : n - (i + 4);
        i += 2 + length;
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame && plan.imageBlocks == 0 && ReadFrame(body, bodyBytes, &frame)) {
            for (int c = 0; c < frame.count; ++c) {
                plan.imageBlocks += frame.WidthInBlocks(frame.components[c]) *
                                    frame.HeightInBlocks(frame.components[c]);
            }
        }
        if (marker != 0xDA) {
            continue;
        }
        ++plan.scans;
        plan.blocks += ScanBlocks(body, bodyBytes, frame);
        // The scan's data runs up to the next marker that is not a stuffed byte or a restart.
        while (i + 1 < n) {
            const auto* next = static_cast<const unsigned char*>(
                std::memchr(p + i, 0xFF, static_cast<size_t>(n - i - 1)));
            if (next == nullptr) {
                return plan;
            }
            i = static_cast<int>(next - p);
            const unsigned char after = p[i + 1];
            if (after == 0x00 || (after >= 0xD0 && after <= 0xD7)) {
                i += 2;
            } else if (after == 0xFF) {
                i += 1;
            } else {
                break;
            }
        }
    }
    return plan;
}

bool OverBudget(int scans, long long blocks, long long imageBlocks) {
    return scans > kMaxScans || (imageBlocks > 0 && blocks > kMaxPasses * imageBlocks);
}

void CountScans(j_common_ptr common) {
    if (!common->is_decompressor) {
        return;
    }
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* budget = reinterpret_cast<ScanBudget*>(cinfo->progress);
    if (cinfo->input_scan_number == budget->lastScan) {
        return;
    }
    budget->lastScan = cinfo->input_scan_number;
    if (budget->imageBlocks == 0) {
        for (int c = 0; c < cinfo->num_components; ++c) {
            budget->imageBlocks += static_cast<long long>(cinfo->comp_info[c].width_in_blocks) *
                                   cinfo->comp_info[c].height_in_blocks;
        }
    }
    ++budget->scans;
    budget->blocks += static_cast<long long>(cinfo->MCUs_per_row) * cinfo->MCU_rows_in_scan *
                      cinfo->blocks_in_MCU;
    gLastWork.scans = budget->scans;
    gLastWork.blocks = budget->blocks;
    if (OverBudget(budget->scans, budget->blocks, budget->imageBlocks)) {
        cinfo->err->msg_code = kMessageTooManyScans;
        cinfo->err->msg_parm.i[0] = budget->scans;
        cinfo->err->msg_parm.i[1] =
            static_cast<int>(budget->blocks / (budget->imageBlocks > 0 ? budget->imageBlocks : 1));
        (*cinfo->err->error_exit)(common);
    }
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

uint16_t Pack565(unsigned r, unsigned g, unsigned b) {
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

// CMYK to RGB: each colour channel is what its ink and the black let through. Files with the
// Adobe marker store the inks inverted (255 means no ink), as photo editors write them.
void ConvertCmykRow(const JSAMPLE* row, int width, bool inverted, uint16_t* out) {
    for (int x = 0; x < width; ++x) {
        const JSAMPLE* p = row + x * 4;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        // Now 255 means no ink: the channel is the product of the two "let through" values.
        out[x] = Pack565((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

// What the decode leaves behind for the caller to clean up after a fatal error.
struct DecodeState {
    BitmapImplementor* bitmap;
    JSAMPLE* row;
};

void ConvertRgbRow(const JSAMPLE* row, int width, uint16_t* out) {
    for (int x = 0; x < width; ++x) {
        const JSAMPLE* p = row + x * 3;
        out[x] = Pack565(p[0], p[1], p[2]);
    }
}

// Reads every output row into the bitmap. Kept out of the function that calls setjmp, where
// the compiler must keep every variable in memory and leaves the pixel loops unoptimised; a
// fatal error inside still jumps back there, past this frame, which holds only plain data.
[[gnu::noinline]] void ReadPixels(jpeg_decompress_struct* cinfo, DecodeState* state, bool cmyk,
                                  bool inverted) {
    auto* pixels = reinterpret_cast<uint16_t*>(state->bitmap->GetPixels());
    const int width = state->bitmap->GetWidth();
    while (cinfo->output_scanline < cinfo->output_height) {
        uint16_t* out =
            pixels + static_cast<size_t>(cinfo->output_scanline) * static_cast<size_t>(width);
        JSAMPROW rows[1] = {state->row};
        jpeg_read_scanlines(cinfo, rows, 1);
        if (cmyk) {
            ConvertCmykRow(state->row, width, inverted, out);
        } else {
            ConvertRgbRow(state->row, width, out);
        }
    }
}

// The decode proper. Everything that lives across setjmp is plain data in `state`, so a
// fatal error can come back here with nothing to unwind.
bool Decode(signed char const* data, int length, DecodeState* state) {
    jpeg_decompress_struct cinfo;
    ReturningErrorManager err;
    ScanBudget budget{};
    stream_reader reader{data, 0, length};

    gLastWork = {};
    const ScanPlan plan = PlanScans(reinterpret_cast<const unsigned char*>(data), length);
    if (OverBudget(plan.scans, plan.blocks, plan.imageBlocks)) {
        std::fprintf(stderr,
                     "Too many progressive scans: %d scans, %lld passes; refused before decoding\n",
                     plan.scans, plan.blocks / (plan.imageBlocks > 0 ? plan.imageBlocks : 1));
        return false;
    }
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ReturnOnFatalError;
    err.pub.addon_message_table = kAddonMessages;
    err.pub.first_addon_message = kMessageTooManyScans;
    err.pub.last_addon_message = kMessageTooManyScans;
    budget.pub.progress_monitor = CountScans;
    if (setjmp(err.returnPoint) != 0) {
        // The handler has printed the message and destroyed the decompressor.
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &budget.pub;
    jpeg_stream_src(&cinfo, &reader);
    jpeg_read_header(&cinfo, TRUE);
    // A greyscale image is expanded by the library, so every row holds three bytes a pixel;
    // a CMYK (or YCCK) image comes out as CMYK and is converted below.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool inverted = cinfo.saw_Adobe_marker != 0;
    if (cinfo.jpeg_color_space == JCS_GRAYSCALE) {
        cinfo.out_color_space = JCS_RGB;
    } else if (cmyk) {
        cinfo.out_color_space = JCS_CMYK;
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
    if (components != (cmyk ? 4 : 3) || !SizeBitmap(*state->bitmap, width, height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    state->row = static_cast<JSAMPLE*>(std::malloc(static_cast<size_t>(width) * components));
    if (state->row == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    ReadPixels(&cinfo, state, cmyk, inverted);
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

JpegDecodeWork GetLastJpegDecodeWork() {
    return gLastWork;
}

void SetJpegMaxDimension(int pixels) {
    gMaxDimension = pixels < 1 ? 1 : pixels > 32767 ? 32767 : pixels;
}

int GetJpegMaxDimension() {
    return gMaxDimension;
}
