/*
 * Loads the string bank in two asynchronous reads. Core_AddStringBank reads only the 8-byte
 * header; Core_StringBankLoadedCallback checks its count and data length against the budget and
 * the file, takes one buffer for the whole file and reads the file into it; BodyLoaded then parses
 * it. ParseBank converts each UTF-16 string into its own budget block and indexes the results in
 * gBankTexts, and Core_LoadStringBankBytes runs the same parse over bytes already in memory. On
 * failure, Finish drops any partial bank before calling the stored completion, so readers see
 * either a whole bank or none.
 */
#include "crosspromo/Core/CoreStringBank.h"

#include <cstdio>
#include <cstring>

#include "crosspromo/Core/CoreBytes.h"
#include "crosspromo/Core/CoreFatal.h"
#include "crosspromo/Core/CoreMemory.h"
#include "crosspromo/Core/CoreString.h"

namespace moregames {

namespace {

// The load finishes in later callbacks, so the name is kept here rather than as the caller's
// pointer.
char gBankName[1024];
Core_FileIOCallback gBankCompletion = nullptr;
uint8_t gBankHeader[kCoreStringBankHeaderSize];
uint8_t* gBankBuffer = nullptr;
uint32_t gBankBufferSize = 0;
char** gBankTexts = nullptr;
uint32_t gBankCount = 0;

void Finish(Core_FileIOResult result) {
    // A failed load leaves no bank at all, which includes a bank kept from an earlier load.
    if (result != Core_FileIO_Success) {
        Core_ReleaseStringBank();
    }
    if (gBankCompletion != nullptr) {
        gBankCompletion(result);
    }
}

bool ParseBank() {
    const uint32_t count = ReadU16(gBankBuffer + 2);
    const uint32_t dataLength = ReadU32(gBankBuffer + 4);
    // Strings start after the record table: count 2 gives 8 + 24 = 32, and dataLength 20 then
    // needs a buffer of at least 52 bytes.
    const uint64_t dataStart =
        kCoreStringBankHeaderSize + uint64_t{kCoreStringBankRecordSize} * count;
    // Checked against the buffer actually held, which is the only size check when the bytes come
    // from Core_LoadStringBankBytes.
    if (count == 0 || dataLength == 0 || dataStart + dataLength > gBankBufferSize) {
        return false;
    }
    gBankTexts = static_cast<char**>(Core_MemTryAlloc(sizeof(char*) * count));
    if (gBankTexts == nullptr) {
        return false;
    }
    // The null entries, with gBankCount set before the loop, let Core_ReleaseStringBank free
    // exactly the texts already taken when a later string fails.
    std::memset(gBankTexts, 0, sizeof(char*) * count);
    gBankCount = count;
    uint64_t offset = dataStart;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record =
            gBankBuffer + kCoreStringBankHeaderSize + i * kCoreStringBankRecordSize;
        const uint32_t byteLength = ReadU16(record + 2);
        // byteLength counts the zero unit, so n + 1 < units leaves room for the terminator; for
        // example, byteLength 6 gives 3 units, at most 2 characters and a zero byte.
        const uint32_t units = byteLength / 2;
        if (offset + byteLength > dataStart + dataLength) {
            return false;
        }
        char* text = static_cast<char*>(Core_MemTryAlloc(units > 0 ? units : 1));
        if (text == nullptr) {
            return false;
        }
        // The units are read from any byte position, never past the string's own bytes.
        const uint8_t* source = gBankBuffer + offset;
        uint32_t n = 0;
        for (; n + 1 < units; ++n) {
            const uint16_t unit = ReadU16(source + 2 * n);
            if (unit == 0) {
                break;
            }
            text[n] = unit < 256 ? static_cast<char>(unit) : ' ';
        }
        text[n] = 0;
        gBankTexts[i] = text;
        // An odd length is rounded down, so a length of 7 advances by 6 and the next string may
        // start at an odd byte.
        offset += byteLength & ~1u;
    }
    return true;
}

void BodyLoaded(Core_FileIOResult result) {
    if (result != Core_FileIO_Success || !ParseBank()) {
        Finish(Core_FileIO_Failure);
        return;
    }
    Finish(Core_FileIO_Success);
}

void Core_StringBankLoadedCallback(Core_FileIOResult result) {
    if (result != Core_FileIO_Success) {
        Finish(Core_FileIO_Failure);
        return;
    }
    const uint32_t count = ReadU16(gBankHeader + 2);
    const uint32_t dataLength = ReadU32(gBankHeader + 4);
    // The sum is done in 64 bits: a 16-bit count and a 32-bit data length cannot wrap it, and once
    // the total is under the budget it fits the 32-bit casts below.
    const uint64_t total =
        kCoreStringBankHeaderSize + uint64_t{kCoreStringBankRecordSize} * count + dataLength;
    // An empty bank, or one the budget cannot hold, is a bad file.
    if (count == 0 || dataLength == 0 || total > kCoreMemoryBudget) {
        std::printf("Core_StringBankLoadedCallback:ERROR\n");
        Finish(Core_FileIO_Failure);
        return;
    }
    // A file shorter than its header says fails its load: no buffer is taken for it.
    if (!Core_FileIO_Holds(gBankName, static_cast<uint32_t>(total), 0)) {
        Finish(Core_FileIO_Failure);
        return;
    }
    // The previous bank is freed before the new buffer is taken, so the two never count against
    // the budget together.
    Core_ReleaseStringBank();
    gBankBuffer = static_cast<uint8_t*>(Core_MemTryAlloc(static_cast<uint32_t>(total)));
    if (gBankBuffer == nullptr) {
        Finish(Core_FileIO_Failure);
        return;
    }
    gBankBufferSize = static_cast<uint32_t>(total);
    // The whole file, header included, is read into the buffer, and BodyLoaded continues from
    // there.
    Core_FileIO_LoadFile(gBankName, gBankBuffer, gBankBufferSize, &BodyLoaded, 0);
}

} // namespace

void Core_AddStringBank(const char* fileName, Core_FileIOCallback completion) {
    if (fileName == nullptr || fileName[0] == 0) {
        // A missing or empty name is fatal.
        Core_FatalAlert("Core_AddStringBank: error");
    }
    // The name is truncated to 1023 bytes.
    std::snprintf(gBankName, sizeof gBankName, "%s", fileName);
    gBankCompletion = completion;
    std::memset(gBankHeader, 0, sizeof gBankHeader);
    Core_FileIO_LoadFile(gBankName, gBankHeader, sizeof gBankHeader, &Core_StringBankLoadedCallback,
                         0);
}

bool Core_LoadStringBankBytes(const uint8_t* bytes, uint32_t size) {
    Core_ReleaseStringBank();
    // The old bank is released first, so a refused buffer also leaves no bank; under 8 bytes there
    // is no header to read.
    if (bytes == nullptr || size < kCoreStringBankHeaderSize) {
        return false;
    }
    gBankBuffer = static_cast<uint8_t*>(Core_MemTryAlloc(size));
    if (gBankBuffer == nullptr) {
        return false;
    }
    std::memcpy(gBankBuffer, bytes, size);
    gBankBufferSize = size;
    if (!ParseBank()) {
        Core_ReleaseStringBank();
        return false;
    }
    return true;
}

void Core_ReleaseStringBank() {
    if (gBankTexts != nullptr) {
        for (uint32_t i = 0; i < gBankCount; ++i) {
            if (gBankTexts[i] != nullptr) {
                Core_MemFree(gBankTexts[i]);
            }
        }
        Core_MemFree(gBankTexts);
        gBankTexts = nullptr;
    }
    gBankCount = 0;
    if (gBankBuffer != nullptr) {
        Core_MemFree(gBankBuffer);
        gBankBuffer = nullptr;
    }
    gBankBufferSize = 0;
}

uint32_t Core_GetStringBankCount() {
    return gBankTexts != nullptr ? gBankCount : 0;
}

const char* Core_GetStringBankText(uint32_t index) {
    return gBankTexts != nullptr && index < gBankCount ? gBankTexts[index] : nullptr;
}

} // namespace moregames
