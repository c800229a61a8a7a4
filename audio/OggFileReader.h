#pragma once

#include "audio/OggBlob.h"
#include "framework/String.h"

class IPhoneBasicFileStream;

// Reads the encoded bytes of a sound from a file, opening it on first use. A file
// that cannot be opened reads nothing (0) and refuses every seek (-1).
class OggFileReader : public OggBlob {
public:
    OggFileReader() = default;
    ~OggFileReader() override;

    size_t Read(void* buffer, size_t size, size_t count) override;
    void Close() override;
    int Seek(int64_t& offset, int& whence) override;
    virtual void SetFileName(String const& name);
    bool Open();
    bool IsOpen() const { return mOpen; }

private:
    bool mOpen = false;
    String mFileName;
    IPhoneBasicFileStream* mFile = nullptr;
};
