#include "audio/OVBuffer.h"

#include <mutex>

#include "audio/SoundDataSource.h"

namespace {

size_t OvRead(void* ptr, size_t size, size_t count, void* source) {
    return static_cast<VnSoundDataSource*>(source)->Read(ptr, size, count);
}

int OvSeek(void* source, ogg_int64_t offset, int whence) {
    int64_t o = offset;
    return static_cast<VnSoundDataSource*>(source)->Seek(o, whence);
}

int OvClose(void* source) {
    static_cast<VnSoundDataSource*>(source)->Close();
    return 0;
}

long OvTell(void* source) {
    return static_cast<long>(static_cast<VnSoundDataSource*>(source)->GetPosition());
}

OVBuffer* gOVBuffer = nullptr;

} // namespace

OVBuffer::OVBuffer() : mCallbacks{OvRead, OvSeek, OvClose, OvTell} {}

OVBuffer* OVBuffer::GetInstance() {
    static std::once_flag once;
    std::call_once(once, [] { gOVBuffer = new OVBuffer; });
    return gOVBuffer;
}

void OVBuffer::DestroyInstance() {
    // The callbacks hold no state; the instance stays valid for any decoder
    // still open, so teardown only happens at exit.
}
