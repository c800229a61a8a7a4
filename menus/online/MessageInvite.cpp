/*
 * Drives the invitation screen for one inbox invite message. GetEntryPoints fetches the package's
 * texts, viewport, accept selection and background, and creates the title ticker. Initialize fills
 * the title, invitation and band paragraphs and enables accept only for an available song.
 * OnCommand sends the accept or decline reply, fills the invite session after the server accepts,
 * and routes store and trash commands. IsSongAvailable is checked again at each accept step, so
 * accept is refused whenever the check fails at that moment. The title ticker is owned here and
 * deleted on a new GetEntryPoints, on Unload and on destruction.
 */
#include "menus/online/MessageInvite.h"

#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/PackageEntries.h"
#include "game/TarnwickEventsTracker.h"
#include "graphics/Font.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/online/MessageScreens.h"
#include "menus/online/MessageTitle.h"
#include "menus/online/OnlinePopups.h"
#include "menus/store/PackageText.h"
#include "menus/widgets/TextTickerView.h"
#include "online/CircuitInboxImpl.h"
#include "online/CircuitInboxInviteMessage.h"
#include "online/DRXRequests.h"
#include "songs/InviteSession.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongManager.h"
#include "songs/SongPack.h"
#include "songs/TWFacade.h"
#include "songs/TWTypes.h"

namespace {

using C = CommandIds;

// Entry numbers in this screen's package.
constexpr int32_t kTitleEntry = 3;
constexpr int32_t kTitleViewportEntry = 4;
constexpr int32_t kInvitationEntry = 5;
constexpr int32_t kBandEntry = 6;
constexpr int32_t kAcceptEntry = 7;
constexpr int32_t kAcceptLabelEntry = 8;
constexpr int32_t kUnavailableFontEntry = 9;
constexpr int32_t kAvailableFontEntry = 10;
constexpr int32_t kInvitationCaptionEntry = 11;
constexpr int32_t kBandCaptionEntry = 12;
constexpr int32_t kBackgroundEntry = 13;

// The paragraph and highlight fonts come from the shared menu font package and are given to both
// paragraphs together.
constexpr int32_t kParagraphFont = MenuFontsEntries::kInvitationParagraph;
constexpr int32_t kHighlightFont = MenuFontsEntries::kInvitationHighlight;
constexpr int32_t kStoreText = 6;
constexpr int32_t kDeleteText = 5;
// Vertical gap, in pixels, between the bottom of the invitation paragraph and the top of the band
// paragraph.
constexpr int32_t kBandGap = 23;
// Event id and key logged when the player goes to the store from this screen.
constexpr int32_t kStoreEvent = 40004;
constexpr int32_t kStoreEventKey = 4;
constexpr int32_t kNoMessage = -1;

// Markers placed around the creator's name in the invitation and around the caption in the band
// paragraph.
const char16_t kOpen[] = u"<1>";
const char16_t kClose[] = u"</>";

} // namespace

MessageInvite::MessageInvite(int32_t sceneId, PackageId packageId,
                             CircuitInboxInviteMessage& message)
    : Menu(sceneId, packageId), mMessage(message) {}

// Unload deletes the ticker and nulls it, so this delete only acts when Unload did not run.
MessageInvite::~MessageInvite() {
    delete mTitleTicker;
}

void MessageInvite::GetEntryPoints() {
    Menu::GetEntryPoints();
    Package* package = GetPackage();
    mTitle = PackageEntries::As<Text>(package, kTitleEntry);
    mTitleViewport = PackageEntries::As<Viewport>(package, kTitleViewportEntry);
    mInvitation = PackageEntries::As<Text>(package, kInvitationEntry);
    mBand = PackageEntries::As<Text>(package, kBandEntry);
    mInvitationCaption = PackageText(package, kInvitationCaptionEntry);
    mBandCaption = PackageText(package, kBandCaptionEntry);
    // A repeated GetEntryPoints replaces the previous ticker without leaking it.
    delete mTitleTicker;
    mTitleTicker = new TextTickerView(false, false, 1000, 33, 1, 0);
    mBackground = PackageEntries::As<TimeSystem>(package, kBackgroundEntry);
    mAccept = PackageEntries::As<Selection>(package, kAcceptEntry);
    mAcceptLabel = PackageEntries::As<Text>(package, kAcceptLabelEntry);
}

// A song id outside the valid range, or one the catalogue lacks, is unavailable whatever its pack
// is. A missing song manager also means unavailable.
bool MessageInvite::IsSongAvailable() const {
    const SongManager* songs = SongManager::Get();
    const int32_t songId = mMessage.GetSongId();
    // The song comes from the server: it must be one the catalogue knows.
    if (songs == nullptr || !TWTypes::IsValidSong(songId) || !songs->IsSongInCatalogue(songId)) {
        return false;
    }
    const int32_t sellId = mMessage.GetSongPackSellId();
    if (sellId == -1) {
        return true;
    }
    // An unknown sell id, or a pack of any type other than built in or installed, makes the song
    // unavailable.
    const SongPack* pack = songs->GetSongPackWithSellId(sellId);
    return pack != nullptr &&
           (pack->GetType() == TWTypes::kBuiltInPack || pack->GetType() == TWTypes::kInstalledPack);
}

// Gives the text both fonts, then sets its height to the line count times the line height less the
// first font's leading. For example, 3 lines of 20 pixels with a leading of 4 give 48 pixels.
// Without the paragraph font, the leading counts as 0. A null text is skipped.
void MessageInvite::SetParagraph(Text* text, const String& caption) {
    if (text == nullptr) {
        return;
    }
    const Font* fonts[2] = {PackageEntries::As<Font>(PackageIds::kMenuFonts, kParagraphFont),
                            PackageEntries::As<Font>(PackageIds::kMenuFonts, kHighlightFont)};
    text->SetMultipleFonts(fonts, 2);
    const int32_t leading = fonts[0] != nullptr ? fonts[0]->GetLeading() : 0;
    text->SetSize(text->GetWidth(),
                  static_cast<int16_t>(text->GetNbLines() * (text->GetLineHeight() - leading)));
    text->SetCaption(new String(caption), true);
}

void MessageInvite::Initialize() {
    Menu::Initialize();
    SongManager* songs = SongManager::Get();
    // Builds the song list first when it has not been built yet, because the availability check
    // below asks the catalogue.
    if (songs != nullptr && !songs->HasSongListBeenInitialized()) {
        songs->UpdateSongList();
    }
    StartAnim(mBackground);
    LayOutMessageTitle(mMessage.GetSongTitle(), mTitle, mTitleViewport, mTitleTicker);

    // The creator's name is used twice: highlighted at the head of the invitation, and as the
    // first band member.
    const String creator = MessageScreens::PartyCreatorName(mMessage);
    // The invitation reads "<1>", the creator, "</>", a line break, then the package caption when
    // there is one.
    String invitation(kOpen);
    invitation += creator;
    invitation += kClose;
    invitation += u"\n";
    if (mInvitationCaption != nullptr) {
        invitation += *mInvitationCaption;
    }
    SetParagraph(mInvitation, invitation);

    // The accept label takes the package's available or unavailable font. An unavailable song also
    // opens the store prompt at once.
    const bool available = IsSongAvailable();
    if (mAccept != nullptr) {
        mAccept->SetEnabledState(available);
    }
    if (mAcceptLabel != nullptr) {
        mAcceptLabel->SetFont(PackageEntries::As<Font>(
            GetPackage(), available ? kAvailableFontEntry : kUnavailableFontEntry));
    }
    if (!available) {
        AddMusicStorePopup();
    }

    // The band paragraph is the highlighted caption, then the creator and each non-empty player
    // name, one per line.
    String band(kOpen);
    if (mBandCaption != nullptr) {
        band += *mBandCaption;
    }
    band += kClose;
    band += u"\n";
    band += creator;
    // The band lists the guitar, bass and drums players; a singer is not shown.
    for (int32_t instrument = 0; instrument < 3; ++instrument) {
        const String name = mMessage.GetPlayerName(instrument);
        if (!name.IsEmpty()) {
            band += u"\n";
            band += name;
        }
    }
    // Places the band paragraph below the invitation, so the invitation must be sized first. An
    // invitation at top 40 and 48 high puts the band at 40 + 48 + 23 = 111.
    if (mBand != nullptr && mInvitation != nullptr) {
        mBand->SetTopLeft(
            mBand->GetLeft(),
            static_cast<int16_t>(mInvitation->GetTop() + mInvitation->GetHeight() + kBandGap));
    }
    SetParagraph(mBand, band);
}

void MessageInvite::AddMusicStorePopup() {
    // Two buttons whose labels 11 and 2 send, in that order, the go-to-store command and the
    // cancel-and-hide command.
    static constexpr int32_t kLabels[2] = {11, 2};
    static constexpr int32_t kCommands[2] = {C::cmdGotoMusicStore, C::cmdCancelAndHidePopup};
    onlinepopups::ShowPrompt(PackageText(PackageIds::kPopupTexts, kStoreText), 0, 2, kLabels,
                             kCommands);
}

int32_t MessageInvite::OnCommand(int32_t command) {
    CircuitInboxImpl* inbox = CircuitInboxImpl::Get();
    switch (command) {
    // The prompt's first button sends the decline. The command is still passed on to Menu.
    case C::cmdDeleteMessagePopup: {
        static constexpr int32_t kLabels[2] = {0, 1};
        static constexpr int32_t kCommands[2] = {C::cmdDeclineGigInvitation,
                                                 C::cmdCancelAndHidePopup};
        onlinepopups::ShowPrompt(PackageText(PackageIds::kPopupTexts, kDeleteText), 1, 2, kLabels,
                                 kCommands);
        return Menu::OnCommand(command);
    }
    // The reply is sent only for an available song. The command is consumed either way.
    case C::cmdAcceptGigInvitation:
        if (IsSongAvailable()) {
            InboxInvitationReply::Send(mMessage.GetMsgId(), mMessage.GetPartyId(), true);
        }
        return 1;
    // Declining needs no availability check.
    case C::cmdDeclineGigInvitation:
        InboxInvitationReply::Send(mMessage.GetMsgId(), mMessage.GetPartyId(), false);
        return 1;
    case C::cmdMessageInviteMenuResponseInvitationReplyAccept: {
        // A song the device does not have is never started.
        if (!IsSongAvailable()) {
            return 1;
        }
        // The session is filled only when the current session is an invite session. Otherwise
        // nothing is stored, but the steps below still run.
        TWFacade* facade = TWFacade::Get();
        auto* session =
            facade != nullptr ? dynamic_cast<InviteSession*>(facade->GetCurrentSession()) : nullptr;
        if (session != nullptr) {
            session->SetPartyCreatorName(MessageScreens::PartyCreatorName(mMessage));
            session->SetInviteMessageId(mMessage.GetMsgId());
            session->SetSongId(static_cast<TWTypes::SongId>(mMessage.GetSongId()));
            session->SetPartyId(mMessage.GetPartyId());
        }
        if (inbox != nullptr && !inbox->IsTrashBinEmpty()) {
            inbox->EmptyTrash();
        } else {
            Menu::OnCommand(C::cmdGotoMusicianSelectMenu);
        }
        return 1;
    }
    // The message goes to the inbox trash when there is an inbox, and the screen goes back in
    // every case.
    case C::cmdMessageInviteMenuResponseInvitationReplyDecline:
        if (inbox != nullptr) {
            inbox->Trash(&mMessage);
        }
        Menu::OnCommand(C::cmdBack);
        return 1;
    case C::cmdMessageListMenuResponseDeleteMessages:
        Menu::OnCommand(C::cmdGotoMusicianSelectMenu);
        return 1;
    // Records the invite's pack sell id with the song manager and logs the store visit under this
    // screen's name, then passes the command on to Menu.
    case C::cmdGotoMusicStore:
        if (SongManager* songs = SongManager::Get()) {
            songs->SetInviteSongPackSellId(mMessage.GetSongPackSellId());
        }
        if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
            tracker->LogEvent(kStoreEvent, kStoreEventKey, String(u"MessageInvite"), kNoMessage,
                              String());
        }
        return Menu::OnCommand(command);
    default:
        return Menu::OnCommand(command);
    }
}

// Detaches the ticker from its viewport before deleting it. It then nulls every fetched pointer,
// so nothing here still points into the unloaded package until GetEntryPoints runs again.
void MessageInvite::Unload() {
    if (mTitleTicker != nullptr) {
        mTitleTicker->SetTickerViewport(nullptr);
        delete mTitleTicker;
        mTitleTicker = nullptr;
    }
    StopAnim(mBackground);
    mBackground = nullptr;
    mAccept = nullptr;
    mAcceptLabel = nullptr;
    mTitle = nullptr;
    mTitleViewport = nullptr;
    mInvitation = nullptr;
    mBand = nullptr;
    mInvitationCaption = nullptr;
    mBandCaption = nullptr;
    Menu::Unload();
}
