#pragma once

#include <cstdint>

#include "crosspromo/Core/CoreFileIO.h"

// The string bank of the screen's language: an 8-byte header (a field not used, the string
// count, the data length), 12-byte string records (a field not used, the string's byte length
// with its zero unit, two slots), then the UTF-16 strings one after the other. Every string is
// converted to 8-bit text (units above 255 become spaces). The bank is outside bytes: an empty
// bank, a record table or strings that run past the data, or a size the budget cannot hold
// make the load fail (its completion gets 1) and leave no bank; nothing is read past the file.
namespace moregames {

constexpr uint32_t kCoreStringBankHeaderSize = 8;
constexpr uint32_t kCoreStringBankRecordSize = 12;

// Reads the bank file of the bundle; the completion gets 0 or 1.
void Core_AddStringBank(const char* fileName, Core_FileIOCallback completion);
// Parses a whole bank held in memory (the buffer is copied into the budget); false when it is
// refused.
bool Core_LoadStringBankBytes(const uint8_t* bytes, uint32_t size);
void Core_ReleaseStringBank();
uint32_t Core_GetStringBankCount();
// The converted text of string i, or null.
const char* Core_GetStringBankText(uint32_t index);

} // namespace moregames
