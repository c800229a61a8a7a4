/*
 * Turns save outcomes from the FileManager into warning popups built from popup-text strings. Save
 * runs OnSave, then takes the notice that save left and shows either the failure message or the
 * saving-again text. Join assembles every message from text ids.
 */
#include "game/SaveNotices.h"

#include <initializer_list>

#include "framework/EntryPoint.h"
#include "game/CommandIds.h"
#include "game/popups/PopupBuilder.h"
#include "songs/PackageIdsGenerated.h"

namespace {

// The popup texts given joined by a space, one sentence each; a text the bundle lacks is left
// out.
String Join(std::initializer_list<int32_t> texts) {
    // Ids whose string is null or empty are skipped without leaving a double space: ids with texts
    // A, empty and B give "A B".
    String message;
    for (const int32_t id : texts) {
        const String* text = EntryPoint::GetString(PackageIds::kPopupTexts, id);
        if (text == nullptr || text->IsEmpty()) {
            continue;
        }
        if (!message.IsEmpty()) {
            message += u" ";
        }
        message += *text;
    }
    return message;
}

void Tell(const String& message) {
    PopupBuilder popup;
    // The popup holds a pointer to message, so Build runs before Tell returns.
    popup.text = &message;
    popup.type = 1; // a warning
    popup.selectEnabled = true;
    popup.selectCommand = CommandIds::cmdSelectAndHidePopup;
    popup.Build();
}

} // namespace

namespace SaveNotices {

bool Save(int32_t notSavedText) {
    FileManager* files = FileManager::Get();
    if (files == nullptr) {
        // Without a file manager nothing is saved or told, and the caller sees success.
        return true;
    }
    const bool saved = files->OnSave();
    // The notice is taken after OnSave so that it describes this save.
    switch (files->TakeSaveNotice()) {
    case FileManager::kSaveFailedNotice:
        Tell(FailureMessage(notSavedText, files->GetSaveFailure()));
        break;
    case FileManager::kSavingAgainNotice:
        Tell(Join({kSavingAgainText}));
        break;
    default:
        break;
    }
    return saved;
}

String FailureMessage(int32_t notSavedText, FileManager::SaveFailure failure) {
    // kNoSpace picks kNoSpaceText, kFolderNotWritable picks kFolderNotWritableText, and any other
    // failure falls to kWriteFailedText.
    const int32_t why = failure == FileManager::kNoSpace             ? kNoSpaceText
                        : failure == FileManager::kFolderNotWritable ? kFolderNotWritableText
                                                                     : kWriteFailedText;
    return Join({notSavedText, why, kSavedLaterText});
}

String UnreadableMessage(FileManager::ReadFailure failure) {
    return Join({kUnreadableText,
                 failure == FileManager::kNoReadPermission ? kReadPermissionText : kReadAgainText});
}

} // namespace SaveNotices
