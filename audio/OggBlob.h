#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/Blob.h"

// The encoded bytes of a sound, held in memory: a Blob with a read position. Reads,
// seeks and closes for the decoder; a file reader overrides them to read a file
// instead. Owned data is freed with the blob; lent data (SetDataPtr) never is.
class OggBlob : public Blob {
public:
    OggBlob() = default;
    ~OggBlob() override;

    // Takes ownership of `data` (new[]), freeing the current data.
    void SetData(int32_t size, signed char* data) override;
    // Item reads as fread does: answers whole items copied.
    virtual size_t Read(void* buffer, size_t size, size_t count);
    virtual void Close();
    // whence 0 from the start, 1 from the position, 2 from the end. A target
    // outside 0..size is refused (-1) and leaves the position alone; 0 on success.
    virtual int Seek(int64_t& offset, int& whence);
    // Lends data the blob does not free (an owned block it held is freed first).
    virtual void SetDataPtr(int32_t size, signed char* data);
    virtual void SetNewSize(int32_t size);

    int64_t GetPosition() const { return mPosition; }
    // True when every byte has been read.
    virtual bool IsAtEnd() const { return mPosition >= mSize; }

protected:
    void FreeData();
    // The position a seek asks for from `position` in `size` bytes (whence 0 from the
    // start, 1 from the position, 2 from the end); false for another whence or a target
    // outside 0..size.
    static bool SeekTarget(int64_t offset, int whence, int64_t position, int64_t size,
                           int64_t& target);

    int64_t mPosition = 0;
    bool mBorrowed = false;
};
