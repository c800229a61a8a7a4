#pragma once

#include <tremor/ivorbisfile.h>

// The four decoder callbacks (read, seek, close, tell) over a VnSoundDataSource,
// held by one instance made on first use and kept until the program ends.
class OVBuffer {
public:
    static OVBuffer* GetInstance();
    static void DestroyInstance();
    virtual ~OVBuffer() = default;
    ov_callbacks const& GetCallbacks() const { return mCallbacks; }

private:
    OVBuffer();
    ov_callbacks mCallbacks;
};
