#pragma once

#include <cstdint>

#include "game/Menu.h"

class CircuitInboxInviteMessage;
class Selection;
class String;
class Text;
class TextTickerView;
class TimeSystem;
class Viewport;

// The invitation screen: another player invites the player into a private party to play a
// song. It shows the song's title, who invites and the band, and lets the player accept
// (120), decline (119 asks, 121 answers) or go to the music store for the song's pack (30).
// The message belongs to the inbox.
//
// The song is playable only when it exists: its id is a song id (0-255) of the catalogue, and
// its pack (by sell id) is built in or installed; a message without a pack (sell id -1)
// depends on the song alone. An unplayable song disables the accept selection, offers the
// store and is never answered "accept" nor started. After the server accepts (130), the
// invitation session gets the creator, the message, the song and the party, the trash is
// emptied first when it holds messages (its answer, 134, then goes on), and the musician
// select menu opens (38). A declined invitation (131) goes to the trash and the screen goes
// back. Main thread only.
class MessageInvite : public Menu {
public:
    MessageInvite(int32_t sceneId, PackageId packageId, CircuitInboxInviteMessage& message);
    ~MessageInvite() override;

    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    void AddMusicStorePopup();
    // Whether the invitation's song can be played on this device.
    bool IsSongAvailable() const;

    CircuitInboxInviteMessage& GetMessage() const { return mMessage; }
    Text* GetInvitationText() const { return mInvitation; }
    Text* GetBandText() const { return mBand; }
    Text* GetTitleText() override { return mTitle; }
    Selection* GetAcceptSelection() const { return mAccept; }

private:
    void SetParagraph(Text* text, const String& caption);

    CircuitInboxInviteMessage& mMessage;
    Text* mTitle = nullptr;
    Viewport* mTitleViewport = nullptr;
    Text* mInvitation = nullptr;
    Text* mBand = nullptr;
    const String* mInvitationCaption = nullptr;
    const String* mBandCaption = nullptr;
    TextTickerView* mTitleTicker = nullptr;
    TimeSystem* mBackground = nullptr;
    Selection* mAccept = nullptr;
    Text* mAcceptLabel = nullptr;
};
