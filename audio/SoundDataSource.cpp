#include "audio/SoundDataSource.h"

#include "audio/OggFileReader.h"

VnSoundDataSource::VnSoundDataSource(OggBlob* blob) : mBlob(blob) {}

VnSoundDataSource::VnSoundDataSource(String const& path) {
    auto* reader = new OggFileReader;
    reader->SetFileName(path);
    reader->Open();
    mBlob = reader;
}

size_t VnSoundDataSource::Read(void* buffer, size_t size, size_t count) {
    if (mBlob == nullptr) {
        return 0;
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
    int const r = mBlob->Seek(offset, whence);
    mPosition = mBlob->GetPosition();
    return r;
}
