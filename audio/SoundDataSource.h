#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class OggBlob;
class String;

// The decoder's view of a blob: reads and seeks through it and remembers its
// position for the decoder's tell. Once FindStreamEnd has found where the Ogg stream
// ends, the source ends there: nothing after the stream's last page reaches the decoder.
class VnSoundDataSource {
public:
    explicit VnSoundDataSource(OggBlob* blob);
    // A source over a new file reader opened on the path; the caller takes the
    // reader (GetBlob) as the sound's data blob.
    explicit VnSoundDataSource(String const& path);
    VnSoundDataSource(VnSoundDataSource const&) = delete;
    VnSoundDataSource& operator=(VnSoundDataSource const&) = delete;
    virtual ~VnSoundDataSource();

    virtual size_t Read(void* buffer, size_t size, size_t count);
    virtual void Close();
    virtual int Seek(int64_t& offset, int& whence);

    // What the search of the stream's end has come to.
    enum class EndSearch { kMore, kFound, kRefused };

    // Walks the Ogg pages from the first byte to the end of the logical stream that the bytes
    // begin with: its pages all of one serial number, the first marked as the stream's first,
    // up to the first marked as its last, which carries a granule position. That page's end
    // becomes the source's end. The bytes are read once, front to back, in large blocks, and
    // the page headers are parsed from those blocks (the whole of the last page, whose checksum
    // is checked); at most one block is read beyond the stream. Refused, leaving the source
    // without an end, when the bytes are not such a stream: no page at the start, a page of
    // another stream, a page cut short or something that is not a page before the last one, a
    // last page that fails its checksum; or a stream of more than kMaxEmptyPages pages that
    // carry no byte of data: the decoder crosses every page of a stream at each pass from its
    // start, and such pages would make one fill of the ring as long as their number.
    //
    // The walk goes on from where the last call left it, reading about `budgetBytes` more (at
    // least one block), so a caller that must keep drawing frames runs it in slices; once it
    // has ended it answers its result again without reading. When it ends the blob's position
    // goes back to 0.
    EndSearch SearchStreamEnd(int64_t budgetBytes);
    // The whole search at once: true when the stream's end was found.
    bool FindStreamEnd();
    // Where the source ends (what FindStreamEnd found), or -1 when it has no end of its own.
    int64_t GetStreamEnd() const { return mEnd; }

    // The pages without data that a stream may hold before it is refused.
    static constexpr int64_t kMaxEmptyPages = 4096;
    // The size of the walk's reads.
    static constexpr size_t kWalkBlock = 256 * 1024;

    OggBlob* GetBlob() const { return mBlob; }
    int64_t GetPosition() const { return mPosition; }

private:
    // The state of a search of the stream's end between its slices.
    class Walk;

    OggBlob* mBlob;
    int64_t mPosition = 0;
    int64_t mEnd = -1;
    EndSearch mSearch = EndSearch::kMore;
    std::unique_ptr<Walk> mWalk;
};
