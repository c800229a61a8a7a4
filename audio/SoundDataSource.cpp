#include "audio/SoundDataSource.h"

#include <algorithm>
#include <array>
#include <climits>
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

// The walk over the pages: a buffer that holds a window of the blob's bytes, filled by reads
// that go on front to back, and where the walk stands.
class VnSoundDataSource::Walk {
public:
    enum class Step { kNextPage, kOutOfBudget, kFound, kRefused };

    // The buffer takes a block and the largest page, or the whole blob and one byte more when
    // that is less (a small sound held in memory).
    explicit Walk(OggBlob* blob)
        : mBlob(blob),
          mBuffer(std::min(kWalkBlock + kMaxPage,
                           static_cast<size_t>(std::max<int32_t>(blob->GetSize(), 0)) + 1)) {}

    // The next page: its header parsed and, for the last page, its checksum checked.
    Step NextPage(int64_t& budget, int64_t& end) {
        bool ended = false;
        if (!Hold(mPage, mPage + static_cast<int64_t>(kHeaderBytes), budget, ended)) {
            return ended ? Step::kRefused : Step::kOutOfBudget;
        }
        uint8_t const* header = At(mPage);
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0 ||
            (header[5] & ~(kContinuedPacket | kFirstPage | kLastPage)) != 0) {
            return Step::kRefused;
        }
        size_t const segments = header[26];
        if (!Hold(mPage, mPage + static_cast<int64_t>(kHeaderBytes + segments), budget, ended)) {
            return ended ? Step::kRefused : Step::kOutOfBudget;
        }
        header = At(mPage);
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += header[kHeaderBytes + i];
        }
        uint8_t const flags = header[5];
        if (mFirst) {
            if ((flags & kFirstPage) == 0 || (flags & kContinuedPacket) != 0) {
                return Step::kRefused;
            }
            mSerial = Le32(header + 14);
            mFirst = false;
        } else if ((flags & kFirstPage) != 0 || Le32(header + 14) != mSerial) {
            return Step::kRefused;
        }
        auto const length = static_cast<int64_t>(kHeaderBytes + segments + body);
        if ((flags & kLastPage) == 0) {
            if (body == 0 && ++mEmptyPages > kMaxEmptyPages) {
                return Step::kRefused;
            }
            mPage += length;
            return Step::kNextPage;
        }
        // The last page: held whole, so that the end the decoder is given is a page it takes
        // and holds the stream's length.
        if (Le64(header + 6) == -1 || !Hold(mPage, mPage + length, budget, ended)) {
            return ended || Le64(header + 6) == -1 ? Step::kRefused : Step::kOutOfBudget;
        }
        header = At(mPage);
        if (PageChecksum(header, static_cast<size_t>(length)) != Le32(header + kChecksumAt)) {
            return Step::kRefused;
        }
        end = mPage + length;
        return Step::kFound;
    }

private:
    // The largest page: a header, 255 segment lengths and 255 segments of 255 bytes.
    static constexpr size_t kMaxPage = kHeaderBytes + kMaxSegments + kMaxSegments * 255;

    uint8_t const* At(int64_t offset) const {
        return mBuffer.data() + static_cast<size_t>(offset - mStart);
    }

    // Makes the buffer hold the bytes [from, to) (to - from at most one page), reading on from
    // where the last read ended: bytes before `from` are dropped, and those between the last
    // read and `from` (a page's body) are read and dropped, never sought over. False when the
    // budget is spent first, or when the blob ends before `to` (`ended` is then set).
    bool Hold(int64_t from, int64_t to, int64_t& budget, bool& ended) {
        while (mStart + static_cast<int64_t>(mLength) < to) {
            int64_t const held = mStart + static_cast<int64_t>(mLength);
            if (from >= held) {
                mStart = held;
                mLength = 0;
            } else if (from > mStart) {
                size_t const keep = static_cast<size_t>(held - from);
                std::memmove(mBuffer.data(), mBuffer.data() + (from - mStart), keep);
                mStart = from;
                mLength = keep;
            }
            if (budget <= 0) {
                return false;
            }
            size_t const want = std::min(kWalkBlock, mBuffer.size() - mLength);
            size_t const got = mBlob->Read(mBuffer.data() + mLength, 1, want);
            budget -= static_cast<int64_t>(want);
            if (got == 0) {
                ended = true;
                return false;
            }
            mLength += got;
        }
        return true;
    }

    OggBlob* mBlob;
    std::vector<uint8_t> mBuffer;
    int64_t mStart = 0; // the blob offset of the buffer's first byte
    size_t mLength = 0; // the bytes the buffer holds
    int64_t mPage = 0;  // where the next page begins
    bool mFirst = true;
    uint32_t mSerial = 0;
    int64_t mEmptyPages = 0;
};

VnSoundDataSource::~VnSoundDataSource() = default;

VnSoundDataSource::EndSearch VnSoundDataSource::SearchStreamEnd(int64_t budgetBytes) {
    if (mSearch != EndSearch::kMore) {
        return mSearch;
    }
    if (mBlob == nullptr) {
        mSearch = EndSearch::kRefused;
        return mSearch;
    }
    if (mWalk == nullptr) {
        mEnd = -1;
        int64_t start = 0;
        int whence = 0;
        if (mBlob->Seek(start, whence) != 0) {
            mSearch = EndSearch::kRefused;
            return mSearch;
        }
        mWalk = std::make_unique<Walk>(mBlob);
    }
    int64_t budget = std::max<int64_t>(budgetBytes, 1);
    int64_t end = -1;
    for (;;) {
        Walk::Step const step = mWalk->NextPage(budget, end);
        if (step == Walk::Step::kNextPage) {
            continue;
        }
        if (step == Walk::Step::kOutOfBudget) {
            return EndSearch::kMore;
        }
        mSearch = step == Walk::Step::kFound ? EndSearch::kFound : EndSearch::kRefused;
        break;
    }
    mWalk.reset();
    int64_t start = 0;
    int whence = 0;
    mBlob->Seek(start, whence);
    mPosition = mBlob->GetPosition();
    if (mSearch == EndSearch::kFound) {
        mEnd = end;
    }
    return mSearch;
}

bool VnSoundDataSource::FindStreamEnd() {
    EndSearch result = EndSearch::kMore;
    while ((result = SearchStreamEnd(INT64_MAX)) == EndSearch::kMore) {
    }
    return result == EndSearch::kFound;
}
