/*
 * Fills a song row from the song and its statistics and owns the row's optional downloaded-song
 * icon sprite. Initialize sets the texts, command and sprite before the base initialisation.
 * UpdateLayout shows the sprite only for installed packs, and OnDelete frees it before the row
 * itself is deleted.
 */
#include "menus/road/SongListSelection.h"

#include "framework/String.h"
#include "game/PackageEntries.h"
#include "game/Statistics.h"
#include "game/TWUtils.h"
#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "songs/Song.h"
#include "songs/SongPack.h"

namespace {
constexpr int32_t kUnselectedFont = 3;
constexpr int16_t kIconX = 3;
constexpr int16_t kIconY = 18;
} // namespace

SongListSelection::SongListSelection(const Song& song, Bitmap* icon)
    : mSong(song), mIconBitmap(icon) {}

void SongListSelection::Initialize() {
    GetEntryPoints();
    SetUnselectedFont(PackageEntries::As<Font>(static_cast<PackageId>(kPackage), kUnselectedFont));
    // Song 4 gets command kFirstSongCommand + 4.
    SetCommand(static_cast<int16_t>(kFirstSongCommand + mSong.GetId()));
    SetTopLeftTextString(mSong.GetTitle());
    SetCenterLeftTextString(mSong.GetBandName());
    const Statistics* stats = Statistics::Get();
    const int32_t stars = stats != nullptr ? stats->GetBestScoreStarsOnSong(mSong.GetId()) : 0;
    String starText;
    // Three stars give "***"; no statistics or no stars leave the text empty.
    for (int32_t i = 0; i < stars; ++i) {
        starText += u"*";
    }
    SetBottomRightTextString(starText);
    const int32_t best = stats != nullptr ? stats->GetBestScoreOnSong(mSong.GetId()) : 0;
    // A best score of 0, or no statistics, leaves the bottom-left text unset.
    if (best != 0) {
        SetBottomLeftTextString(String(TWUtils::GetScoreString(best)));
    }
    // The sprite is made only once; a second Initialize keeps the first one.
    if (mIconBitmap != nullptr && mIcon == nullptr) {
        mIcon = new Sprite();
        mIcon->SetBitmap(mIconBitmap);
        mIcon->SetTopLeft(kIconX, kIconY);
        mIcon->SetPassThrough(true);
    }
    // The base class is initialised last, after the texts and sprite are set.
    ListMenuSelection::Initialize();
}

const Font* SongListSelection::GetTopLeftTextFont() {
    return GetSelectedItem() ? GetTopLeftTextSelectedFont() : GetTopLeftTextUnselectedFont();
}

void SongListSelection::UpdateLayout() {
    ListMenuSelection::UpdateLayout();
    const SongPack* pack = mSong.GetSongPack();
    SetComponentPresenceInSelection(mIcon,
                                    pack != nullptr && pack->GetType() == kInstalledPackType);
}

bool SongListSelection::IsIconShown() const {
    // Shown means attached to this row.
    return mIcon != nullptr && mIcon->GetViewport() == this;
}

void SongListSelection::OnDelete() {
    if (mIcon != nullptr) {
        mIcon->SetViewport(nullptr);
        delete mIcon;
        mIcon = nullptr;
    }
    ListMenuSelection::OnDelete();
}
