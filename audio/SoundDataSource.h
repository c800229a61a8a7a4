#pragma once

#include <cstddef>
#include <cstdint>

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
    virtual ~VnSoundDataSource() = default;

    virtual size_t Read(void* buffer, size_t size, size_t count);
    virtual void Close();
    virtual int Seek(int64_t& offset, int& whence);

    // Walks the Ogg pages from the first byte, reading only each page's header (and the
    // whole of the last page, whose checksum it checks), to the end of the logical stream
    // that the bytes begin with: its pages all of one serial number, the first marked as
    // the stream's first, up to the first marked as its last, which carries a granule
    // position. That page's end becomes the source's end, and the position goes back to 0.
    // False, leaving the source without an end, when the bytes are not such a stream: no
    // page at the start, a page of another stream, a page cut short or something that is
    // not a page before the last one, or a last page that fails its checksum. The walk
    // reads what the stream holds and never what follows it.
    bool FindStreamEnd();
    // Where the source ends (what FindStreamEnd found), or -1 when it has no end of its own.
    int64_t GetStreamEnd() const { return mEnd; }

    OggBlob* GetBlob() const { return mBlob; }
    int64_t GetPosition() const { return mPosition; }

private:
    // Reads up to `count` bytes at `offset`; the number read.
    size_t ReadAt(int64_t offset, uint8_t* buffer, size_t count);

    OggBlob* mBlob;
    int64_t mPosition = 0;
    int64_t mEnd = -1;
};
