#pragma once

#include "graphics/Sprite.h"
#include "menus/lists/ListMenuSelection.h"
#include "songs/PackageIdsGenerated.h"

class CircuitInboxMessage;

// One message of the inbox list: the read or unread icon (frames of the list's package: 0
// unread, 1 read), two caption lines and the date. A co-op result shows the song and the band
// and runs 113; an invitation shows who invites and the song and runs 114. Not selected, the
// first line is in the unread font until the message is read. The message belongs to the
// inbox.
class MessageListSelection : public ListMenuSelection {
public:
    static constexpr uint32_t kListPackage = packages::kMessageList;
    static constexpr int32_t kIconEntry = 7;
    static constexpr int32_t kReadFont = 7;
    static constexpr int32_t kUnreadFont = 6;
    // The three text lines start right of the icon (the list rows' default is further left).
    static constexpr int16_t kMessageTextLeft = 55;

    explicit MessageListSelection(CircuitInboxMessage& message);
    ~MessageListSelection() override;

    void GetEntryPoints() override;
    void Initialize() override;
    void UpdateLayout() override;
    const Font* GetTopLeftTextFont() override;

    CircuitInboxMessage& GetMessage() const { return mMessage; }
    IndexedSprite& GetIcon() { return mIcon; }

private:
    CircuitInboxMessage& mMessage;
    const Font* mReadFont = nullptr;
    const Font* mUnreadFont = nullptr;
    IndexedSprite mIcon;
};
