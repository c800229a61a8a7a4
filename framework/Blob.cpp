/*
 * Frees the block it owns on destruction; SetData only overwrites both fields.
 */
#include "framework/Blob.h"

#include "framework/ObjectManager.h"

Blob::~Blob() {
    SafeReleaseBlock(mData);
    mSize = 0;
}

void Blob::SetData(int32_t size, signed char* data) {
    mSize = size;
    mData = data;
}
