/*
 * Builds the co-op result screen from one inbox message and handles its options. GetEntryPoints
 * fetches the package's texts, rows and sprites and makes the title ticker. Initialize then grants
 * the co-op achievement if due, sizes the delete button, stacks one row per named player with
 * right-aligned scores, and places the total and fans below. OnCommand runs the options prompt,
 * the delete prompt and deletion, the replay and the leaderboard request. Unload and the
 * destructor free the tickers and drop every package pointer, so a later GetEntryPoints starts
 * from nothing.
 */
#include "menus/online/MessageResults.h"

#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/NetworkProfile.h"
#include "game/PackageEntries.h"
#include "game/Rewards.h"
#include "game/TWUtils.h"
#include "game/Utilities.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "graphics/Font.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/online/MessageTitle.h"
#include "menus/online/OnlinePopups.h"
#include "menus/store/PackageText.h"
#include "menus/widgets/TextTickerView.h"
#include "online/CircuitInboxImpl.h"
#include "online/CircuitInboxResultCoopMessage.h"
#include "online/DRXRequests.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/PrivatePartySession.h"
#include "songs/TWFacade.h"
#include "songs/TWTypes.h"

namespace {

using C = CommandIds;

constexpr int32_t kFirstRowEntry = 3;
constexpr int32_t kFirstNameEntry = 7;
constexpr int32_t kFirstScoreEntry = 11;
constexpr int32_t kTotalEntry = 15;
constexpr int32_t kFansEntry = 16;
constexpr int32_t kFansIconFontEntry = 17;
constexpr int32_t kTitleEntry = 18;
constexpr int32_t kTitleViewportEntry = 19;
constexpr int32_t kFansTemplateEntry = 20;
constexpr int32_t kSeparatorEntry = 21;
constexpr int32_t kBackgroundEntry = 22;
constexpr int32_t kDeleteEntry = 23;
constexpr int32_t kDeleteBodyEntry = 25;
constexpr int32_t kDeleteEndEntry = 26;
constexpr int32_t kDeleteLabelEntry = 27;

constexpr int32_t kOptionsText = 0;
constexpr int32_t kDeleteText = 5;
constexpr int32_t kAchievementText = 328;
constexpr int16_t kScoreRight = 294;
constexpr int16_t kTotalRight = 302;
constexpr int16_t kSeparatorGap = 5;
constexpr int16_t kButtonRight = 315;
constexpr int16_t kButtonPadding = 20;
constexpr int16_t kButtonBodyPadding = 12;
constexpr int16_t kFansCentre = 160;
constexpr int16_t kFansTop = 335;
constexpr char16_t kFansMark = 175;

// Gives 0 when there is no text or no font, so a right-aligned field then collapses to zero width
// at its right edge.
int16_t WidthOf(const Text* text, const String& s) {
    const Font* font = text != nullptr ? text->GetFont() : nullptr;
    return font != nullptr ? static_cast<int16_t>(Utilities::TextWidth(s, *font)) : 0;
}

} // namespace

MessageResults::MessageResults(int32_t sceneId, PackageId packageId,
                               CircuitInboxResultCoopMessage& message)
    : Menu(sceneId, packageId), mMessage(message) {
    // Marks the scene as social before any entry is loaded.
    AddFlags(kSocialScene);
}

MessageResults::~MessageResults() {
    ReleaseTickers();
}

// Each ticker is detached from its viewport before it is deleted, and its pointer is cleared, so
// the destructor, GetEntryPoints and Unload can all call this in any order.
void MessageResults::ReleaseTickers() {
    for (TextTickerView*& ticker : mNameTickers) {
        if (ticker != nullptr) {
            ticker->SetTickerViewport(nullptr);
            delete ticker;
            ticker = nullptr;
        }
    }
    if (mTitleTicker != nullptr) {
        mTitleTicker->SetTickerViewport(nullptr);
        delete mTitleTicker;
        mTitleTicker = nullptr;
    }
}

void MessageResults::GetEntryPoints() {
    Menu::GetEntryPoints();
    Package* package = GetPackage();
    // Instrument i reads row 3+i, name 7+i and score 11+i; for instrument 2 that is row 5, name 9
    // and score 13.
    for (int32_t i = 0; i < kInstruments; ++i) {
        mNames[i] = PackageEntries::As<Text>(package, kFirstNameEntry + i);
        mScores[i] = PackageEntries::As<Text>(package, kFirstScoreEntry + i);
        mRows[i] = PackageEntries::As<Viewport>(package, kFirstRowEntry + i);
    }
    mFans = PackageEntries::As<Text>(package, kFansEntry);
    mFansTemplate = PackageText(package, kFansTemplateEntry);
    mTitle = PackageEntries::As<Text>(package, kTitleEntry);
    mTitleViewport = PackageEntries::As<Viewport>(package, kTitleViewportEntry);
    mTotal = PackageEntries::As<Text>(package, kTotalEntry);
    mSeparator = PackageEntries::As<Sprite>(package, kSeparatorEntry);
    // Tickers left from an earlier load are freed before the title ticker is made again; name
    // tickers are only made in Initialize, for players who are present.
    ReleaseTickers();
    mTitleTicker = new TextTickerView(false, false, 1000, 33, 1, 0);
    mBackground = PackageEntries::As<TimeSystem>(package, kBackgroundEntry);
}

void MessageResults::Initialize() {
    Menu::Initialize();
    StartAnim(mBackground);
    // The achievement check runs before the rows are filled, so its message comes up as the screen
    // opens.
    HandleCoopAchievementsPopups();
    UpdateDeleteAllSelection();
    LayOutMessageTitle(mMessage.GetSongTitle(), mTitle, mTitleViewport, mTitleTicker);

    // shown counts only named players, and rows take its value as their slot, so gaps close up.
    // With players at instruments 0 and 2, row 0 goes to top 132 and row 2 to top 170.
    Viewport* lastShown = nullptr;
    int32_t shown = 0;
    for (int32_t i = 0; i < kInstruments; ++i) {
        Viewport* row = mRows[i];
        const String name = mMessage.GetPlayerName(i);
        if (name.IsEmpty()) {
            if (row != nullptr) {
                row->SetVisible(false);
            }
            continue;
        }
        if (mNames[i] != nullptr) {
            mNames[i]->SetCaption(new String(name), false);
            // The name text is widened to the full caption so the ticker on its viewport can
            // scroll a name longer than the row.
            mNames[i]->SetSize(WidthOf(mNames[i], name), mNames[i]->GetHeight());
            mNameTickers[i] = new TextTickerView(false, false, 1000, 33, 1, 0);
            mNameTickers[i]->SetTickerViewport(mNames[i]->GetViewport());
        }
        if (Text* score = mScores[i]) {
            const String figure = TWUtils::GetScoreString(mMessage.GetPlayerScore(i));
            score->SetCaption(new String(figure), false);
            const int16_t width = WidthOf(score, figure);
            // Right edge fixed at 294: a score 60 wide starts at 234.
            score->SetRect(static_cast<int16_t>(kScoreRight - width), score->GetTop(), width,
                           score->GetHeight());
        }
        if (row != nullptr) {
            row->SetVisible(true);
            row->SetTopLeft(row->GetLeft(), static_cast<int16_t>(kFirstRowTop + kRowStep * shown));
            lastShown = row;
        }
        // The slot advances even when the row viewport is missing, so later rows keep their
        // places.
        ++shown;
    }
    if (mSeparator != nullptr) {
        // The separator goes 5 below the last shown row, or below row 0 when no player is named; a
        // last row at top 170 that is 30 high puts it at 205.
        const Viewport* above = lastShown != nullptr ? lastShown : mRows[0];
        if (above != nullptr) {
            mSeparator->SetTopLeft(
                mSeparator->GetLeft(),
                static_cast<int16_t>(above->GetTop() + above->GetHeight() + kSeparatorGap));
        }
    }
    if (mTotal != nullptr) {
        const String total = TWUtils::GetScoreString(mMessage.GetTotalScore());
        mTotal->SetCaption(new String(total), false);
        const int16_t width = WidthOf(mTotal, total);
        // The total sits right under the separator, with its right edge at 302; without a
        // separator it keeps its own top.
        const int16_t top =
            mSeparator != nullptr
                ? static_cast<int16_t>(mSeparator->GetTop() + mSeparator->GetHeight())
                : mTotal->GetTop();
        mTotal->SetRect(static_cast<int16_t>(kTotalRight - width), top, width, mTotal->GetHeight());
    }
    if (mFans != nullptr) {
        String caption(u"<1>P</> ");
        String fans = mFansTemplate != nullptr ? *mFansTemplate : String();
        // Every kFansMark character of the template is replaced by the fans count, and the result
        // follows the fixed prefix.
        Utilities::ReplaceCharInString(fans, kFansMark, String(mMessage.GetTotalFansGained()));
        caption += fans;
        const Font* icon = PackageEntries::As<Font>(GetPackage(), kFansIconFontEntry);
        const Font* fonts[2] = {mFans->GetFont(), icon};
        // Both fonts are set before the caption, which alone among the captions here is set with
        // true as its second argument.
        mFans->SetMultipleFonts(fonts, 2);
        mFans->SetCaption(new String(caption), true);
        const int16_t width = WidthOf(mFans, caption);
        // Centred on x 160: a caption 100 wide starts at 110. It is as high as the icon font's
        // line when that font exists.
        mFans->SetRect(static_cast<int16_t>(kFansCentre - width / 2), kFansTop, width,
                       icon != nullptr ? static_cast<int16_t>(icon->GetLineHeight())
                                       : mFans->GetHeight());
    }
}

void MessageResults::HandleCoopAchievementsPopups() {
    Rewards* rewards = Rewards::Get();
    // Nothing is shown unless the rewards object exists and the update reports the achievement.
    if (rewards == nullptr || !rewards->UpdateCoopAchievementReward(kCoopAchievement)) {
        return;
    }
    String text;
    // Starts from menu string 328, or from empty text when that string is missing, and then adds
    // the achievement's name.
    if (const String* lead = Utilities::GetMenuString(kAchievementText)) {
        text = *lead;
    }
    TWUtils::UpdateAchievementName(kCoopAchievement, text, true);
    onlinepopups::ShowMessage(&text);
}

void MessageResults::UpdateDeleteAllSelection() {
    Package* package = GetPackage();
    auto* button = PackageEntries::As<Selection>(package, kDeleteEntry);
    auto* label = PackageEntries::As<Text>(package, kDeleteLabelEntry);
    if (button == nullptr || label == nullptr) {
        return;
    }
    // The button is sized from the label's first line. With a width of 80 the button spans 215 to
    // 315 and the body is 92 wide. The end piece's right edge lands on the button's width.
    const int16_t w = label->GetNbLines() > 0 ? label->GetLineWidth(0) : 0;
    button->SetRect(static_cast<int16_t>(kButtonRight - (w + kButtonPadding)), button->GetTop(),
                    static_cast<int16_t>(w + kButtonPadding), button->GetHeight());
    if (auto* body = PackageEntries::As<Component>(package, kDeleteBodyEntry)) {
        body->SetSize(static_cast<int16_t>(w + kButtonBodyPadding), body->GetHeight());
    }
    if (auto* end = PackageEntries::As<Component>(package, kDeleteEndEntry)) {
        end->SetTopLeft(static_cast<int16_t>(w + kButtonPadding - end->GetWidth()), end->GetTop());
    }
    label->SetSize(w, label->GetHeight());
}

int32_t MessageResults::OnCommand(int32_t command) {
    CircuitInboxImpl* inbox = CircuitInboxImpl::Get();
    switch (command) {
    case C::cmdAddMessageResultsOptionsPopup: {
        const NetworkProfile* profile = NetworkProfile::Get();
        const String me = profile != nullptr ? profile->GetAccountId() : String();
        // withOthers is set when any named player's id differs from the account id. Without a
        // profile, me is empty, so any player with an id counts.
        bool withOthers = false;
        for (int32_t i = 0; i < kInstruments; ++i) {
            if (!mMessage.GetPlayerName(i).IsEmpty() && !(mMessage.GetPlayerId(i) == me)) {
                withOthers = true;
            }
        }
        static constexpr int32_t kAllLabels[3] = {6, 7, 10};
        static constexpr int32_t kAllCommands[3] = {C::cmdGigReplay, C::cmdDeleteMessage,
                                                    C::cmdNetworkRequestLeaderboardOnlineFans};
        // When no other player is in the band, skip drops the first label and command, the replay,
        // and the prompt lists two choices.
        const int32_t skip = withOthers ? 0 : 1;
        onlinepopups::ShowPrompt(PackageText(PackageIds::kPopupTexts, kOptionsText), 0, 3 - skip,
                                 kAllLabels + skip, kAllCommands + skip, true);
        return 1;
    }
    case C::cmdGigReplay:
        Replay();
        return 1;
    case C::cmdDeleteMessage:
        if (inbox != nullptr) {
            // The message is trashed before leaving, and the screen goes back even without an
            // inbox.
            inbox->Trash(&mMessage);
        }
        Menu::OnCommand(C::cmdBack);
        return 1;
    case C::cmdDeleteMessagePopup: {
        static constexpr int32_t kLabels[2] = {0, 1};
        static constexpr int32_t kCommands[2] = {C::cmdDeleteMessage, C::cmdCancelAndHidePopup};
        onlinepopups::ShowPrompt(PackageText(PackageIds::kPopupTexts, kDeleteText), 1, 2, kLabels,
                                 kCommands);
        return 1;
    }
    case C::cmdMessageListMenuResponseDeleteMessages:
        Menu::OnCommand(C::cmdGotoCompleteSongListMenu);
        return 1;
    case C::cmdNetworkRequestLeaderboardOnlineFans:
        // The popup is hidden before the request is sent.
        OnCommand(C::cmdSelectAndHidePopup);
        LeaderboardOnlineFansRequest::Send();
        return 1;
    default:
        return Menu::OnCommand(command);
    }
}

void MessageResults::Replay() {
    TWFacade* facade = TWFacade::Get();
    if (facade == nullptr) {
        return;
    }
    // The session is switched to a private party before the cast; if the cast fails, no players
    // are added, but the rest of the replay still runs.
    facade->SetCurrentSession(TWTypes::kPrivateParty);
    auto* party = dynamic_cast<PrivatePartySession*>(facade->GetCurrentSession());
    if (party != nullptr) {
        party->Reset();
        const NetworkProfile* profile = NetworkProfile::Get();
        const String me = profile != nullptr ? profile->GetAccountId() : String();
        String listed[kInstruments];
        int32_t count = 0;
        // A name is added once, the first time it appears with its id. Players with an empty name,
        // an empty id or the account's own id are left out.
        for (int32_t i = 0; i < kInstruments; ++i) {
            const String name = mMessage.GetPlayerName(i);
            bool seen = name.IsEmpty();
            for (int32_t j = 0; j < count && !seen; ++j) {
                seen = listed[j] == name;
            }
            if (seen) {
                continue;
            }
            listed[count++] = name;
            const String id = mMessage.GetPlayerId(i);
            if (!id.IsEmpty() && !(id == me)) {
                party->AddPlayerInfo(name, id);
            }
        }
    }
    OnCommand(C::cmdSelectAndHidePopup);
    CircuitInboxImpl* inbox = CircuitInboxImpl::Get();
    // When the trash bin holds messages, it is emptied and the method returns without going to the
    // song list.
    if (inbox != nullptr && !inbox->IsTrashBinEmpty()) {
        inbox->EmptyTrash();
        return;
    }
    PopupManager* popups = PopupManager::Get();
    Popup* active = popups != nullptr ? popups->GetActivePopup() : nullptr;
    // With a popup still up, the song list opens when that popup hides; otherwise it opens now.
    if (active != nullptr) {
        active->SetCommandWhenHidden(C::cmdGotoCompleteSongListMenu);
    } else {
        Menu::OnCommand(C::cmdGotoCompleteSongListMenu);
    }
}

void MessageResults::Unload() {
    // Tickers are freed and the animation is stopped before the package pointers are cleared and
    // the base unloads.
    ReleaseTickers();
    StopAnim(mBackground);
    mBackground = nullptr;
    for (int32_t i = 0; i < kInstruments; ++i) {
        mNames[i] = nullptr;
        mScores[i] = nullptr;
        mRows[i] = nullptr;
    }
    mFans = nullptr;
    mFansTemplate = nullptr;
    mTitle = nullptr;
    mTitleViewport = nullptr;
    mTotal = nullptr;
    mSeparator = nullptr;
    Menu::Unload();
}
