#pragma once

#include <cstdint>

#include "framework/String.h"
#include "game/FileManager.h"

// What the player reads of the saves of the profile, from the popup texts (package
// 0x80598086). A screen that saves calls Save: the profile is written (FileManager::OnSave)
// and, when the store has something to tell (FileManager::TakeSaveNotice), a warning popup says
// it where the save happened. A save that failed says what it left unsaved, why in words the
// player can act on, and that the changes are saved by the next save that succeeds unless the
// game is closed first; this once for a spell of failures (again only when their cause
// changes). After failures that were told, the first save that holds says that saving works
// again. A save that holds is told nothing otherwise, and neither is one held back because a
// save file could not be read at start-up (the first main menu and the results tell that).
namespace SaveNotices {

// What a failed save left unsaved.
constexpr int32_t kSettingsNotSavedText = 62;
constexpr int32_t kSongNotSavedText = 67;
constexpr int32_t kProfileNotSavedText = 68;
// Why.
constexpr int32_t kNoSpaceText = 69;
constexpr int32_t kFolderNotWritableText = 70;
constexpr int32_t kWriteFailedText = 71;
// What becomes of the changes.
constexpr int32_t kSavedLaterText = 72;
// A save held after failures that were told.
constexpr int32_t kSavingAgainText = 73;
// The start-up notice of a save file that cannot be read, and what the player can do: give
// it back its read permission (only where that is known to be the cause), or restart once it
// can be read.
constexpr int32_t kUnreadableText = 64;
constexpr int32_t kReadPermissionText = 74;
constexpr int32_t kReadAgainText = 75;

// Saves the profile and tells the player what is to be told of it; `notSavedText` says what a
// failure leaves unsaved. OnSave's answer (true when there is no store).
bool Save(int32_t notSavedText);
// The message of a failed save: what was not saved, why, and what becomes of the changes.
String FailureMessage(int32_t notSavedText, FileManager::SaveFailure failure);
// The start-up notice of a save file that cannot be read, with what the player can do.
String UnreadableMessage(FileManager::ReadFailure failure);

} // namespace SaveNotices
