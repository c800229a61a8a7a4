#include "audio/SoundDataSource.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "audio/OggFileReader.h"

namespace {

// An Ogg page: a 27-byte header, a table of up to 255 segment lengths, then its body.
constexpr size_t kHeaderBytes = 27;
constexpr size_t kMaxSegments = 255;
constexpr uint8_t kContinuedPacket = 0x01;
constexpr uint8_t kFirstPage = 0x02;
constexpr uint8_t kLastPage = 0x04;
constexpr size_t kChecksumAt = 22;

uint32_t Le32(uint8_t const* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int64_t Le64(uint8_t const* p) {
    return static_cast<int64_t>(static_cast<uint64_t>(Le32(p)) | static_cast<uint64_t>(Le32(p + 4))
                                                                     << 32);
}

// The page checksum: CRC-32 of polynomial 0x04c11db7, most significant bit first, from 0,
// over the whole page with its checksum field read as zeros.
uint32_t PageChecksum(uint8_t const* page, size_t size) {
    static std::array<uint32_t, 256> const table = [] {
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
        uint8_t const byte = i >= kChecksumAt && i < kChecksumAt + 4 ? 0 : page[i];
        crc = (crc << 8) ^ table[(crc >> 24) ^ byte];
    }
    return crc;
}

} // namespace

VnSoundDataSource::VnSoundDataSource(OggBlob* blob) : mBlob(blob) {}

VnSoundDataSource::VnSoundDataSource(String const& path) {
    auto* reader = new OggFileReader;
    reader->SetFileName(path);
    reader->Open();
    mBlob = reader;
}

size_t VnSoundDataSource::Read(void* buffer, size_t size, size_t count) {
    if (mBlob == nullptr || size == 0) {
        return 0;
    }
    if (mEnd >= 0) {
        auto const left = static_cast<size_t>(std::max<int64_t>(mEnd - mPosition, 0));
        count = std::min(count, left / size);
        if (count == 0) {
            return 0;
        }
    }
    size_t const n = mBlob->Read(buffer, size, count);
    mPosition = mBlob->GetPosition();
    return n;
}

void VnSoundDataSource::Close() {
    if (mBlob != nullptr) {
        mBlob->Close();
    }
    mPosition = 0;
}

int VnSoundDataSource::Seek(int64_t& offset, int& whence) {
    if (mBlob == nullptr) {
        return -1;
    }
    if (mEnd >= 0) {
        // Within the stream only, a seek from the end counting from the stream's end.
        int64_t target = 0;
        switch (whence) {
        case 0:
            target = offset;
            break;
        case 1:
            target = mPosition + offset;
            break;
        case 2:
            target = mEnd + offset;
            break;
        default:
            return -1;
        }
        if (target < 0 || target > mEnd) {
            return -1;
        }
        int fromStart = 0;
        int const r = mBlob->Seek(target, fromStart);
        mPosition = mBlob->GetPosition();
        return r;
    }
    int const r = mBlob->Seek(offset, whence);
    mPosition = mBlob->GetPosition();
    return r;
}

size_t VnSoundDataSource::ReadAt(int64_t offset, uint8_t* buffer, size_t count) {
    int whence = 0;
    if (Seek(offset, whence) != 0) {
        return 0;
    }
    size_t done = 0;
    while (done < count) {
        size_t const got = Read(buffer + done, 1, count - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

bool VnSoundDataSource::FindStreamEnd() {
    mEnd = -1;
    if (mBlob == nullptr) {
        return false;
    }
    uint8_t header[kHeaderBytes + kMaxSegments];
    uint32_t serial = 0;
    int64_t page = 0;
    bool found = false;
    for (bool first = true;; first = false) {
        size_t const got = ReadAt(page, header, sizeof header);
        if (got < kHeaderBytes || std::memcmp(header, "OggS", 4) != 0 || header[4] != 0 ||
            (header[5] & ~(kContinuedPacket | kFirstPage | kLastPage)) != 0) {
            break;
        }
        size_t const segments = header[26];
        if (got < kHeaderBytes + segments) {
            break;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += header[kHeaderBytes + i];
        }
        uint8_t const flags = header[5];
        if (first) {
            if ((flags & kFirstPage) == 0 || (flags & kContinuedPacket) != 0) {
                break;
            }
            serial = Le32(header + 14);
        } else if ((flags & kFirstPage) != 0 || Le32(header + 14) != serial) {
            break;
        }
        size_t const length = kHeaderBytes + segments + body;
        if ((flags & kLastPage) == 0) {
            page += static_cast<int64_t>(length);
            continue;
        }
        // The last page: read whole, so that the end the decoder is given is a page it
        // takes and holds the stream's length.
        std::vector<uint8_t> whole(length);
        found = Le64(header + 6) != -1 && ReadAt(page, whole.data(), length) == length &&
                PageChecksum(whole.data(), length) == Le32(header + kChecksumAt);
        if (found) {
            mEnd = page + static_cast<int64_t>(length);
        }
        break;
    }
    int64_t start = 0;
    int whence = 0;
    Seek(start, whence);
    return found;
}
