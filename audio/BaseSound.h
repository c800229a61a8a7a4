#pragma once

#include <cstdint>

#include "framework/String.h"
#include "framework/TimeControlled.h"

class OggBlob;
class Package;
class VnSoundDataSource;

// The folder that relative sound file names are taken from (ends in a slash).
// Set by the application shell; empty until then.
namespace SoundFiles {
void SetResourceFolder(String const& folder);
String const& GetResourceFolder();
} // namespace SoundFiles

// The base of the sound implementations: the file name, the data blob holding or
// reading the encoded bytes (an empty one is made with every implementation and
// owned), the data source over it (owned) and the kind word of the record read.
class BaseSoundImp : public TimeControlled {
public:
    BaseSoundImp();
    ~BaseSoundImp() override;

    virtual void OnSerialize(Package& package);
    virtual bool GetIsStreamed() const { return false; }
    virtual bool GetIsFromFile() const { return true; }
    virtual void SetDataBlob(OggBlob* blob);
    virtual void SetDataSource(VnSoundDataSource*) {}
    virtual VnSoundDataSource* GetDataSource() const { return nullptr; }

    String const& GetFileName() const { return mFileName; }
    void SetFileName(String const& name) { mFileName = name; }
    OggBlob* GetDataBlob() const { return mBlob; }
    uint32_t GetKind() const { return mKind; }
    void SetKind(uint32_t kind) { mKind = kind; }

protected:
    // Reads a name in package form and prefixes the resource folder. False when
    // the package ran short.
    bool ReadFileName(Package& package);

    String mFileName;
    OggBlob* mBlob;
    VnSoundDataSource* mSource = nullptr;
    uint32_t mKind = 0;
};
