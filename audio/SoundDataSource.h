#pragma once

#include <cstddef>
#include <cstdint>

class OggBlob;
class String;

// The decoder's view of a blob: reads and seeks through it and remembers its
// position for the decoder's tell.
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

    OggBlob* GetBlob() const { return mBlob; }
    int64_t GetPosition() const { return mPosition; }

private:
    OggBlob* mBlob;
    int64_t mPosition = 0;
};
