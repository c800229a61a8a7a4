/*
 * Binds the generic intro/outro animator to the vocal scene package: two texts filled with the
 * current song's title and band, an instrument icon, and four timer sequences handed to the base
 * through SetSequences. Initialize fills the texts and shows or hides them before the base
 * initialises. OnTime stops the outro once the base reports it over, and Unload forgets every
 * pointer after the base unloads.
 */
#include "gameplay/vocals/VocalGameSceneIntroOutroAnimator.h"

#include "framework/Package.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "gameplay/GameplayContext.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/TWSession.h"
#include "songs/TWTypes.h"

namespace {

constexpr int32_t kTitleEntry = 33;
constexpr int32_t kBandEntry = 34;
constexpr int32_t kIconEntry = 35;
constexpr int32_t kIntroEntry = 36;
constexpr int32_t kIntro2Entry = 37;
constexpr int32_t kIconFrameEntry = 38; // + the local instrument
constexpr int32_t kOutroEntry = 43;
constexpr int32_t kOutro2Entry = 44;
constexpr int kInt32Type = 5;

} // namespace

void VocalGameSceneIntroOutroAnimator::GetEntryPoints() {
    const PackageId id = static_cast<PackageId>(kScenePackage);
    mTitle = PackageEntries::As<Text>(id, kTitleEntry);
    mBand = PackageEntries::As<Text>(id, kBandEntry);
    mIcon = PackageEntries::As<IndexedSprite>(id, kIconEntry);
    mIntro = PackageEntries::As<TimerSequence>(id, kIntroEntry);
    mIntro2 = PackageEntries::As<TimerSequence>(id, kIntro2Entry);
    mOutro = PackageEntries::As<TimerSequence>(id, kOutroEntry);
    mOutro2 = PackageEntries::As<TimerSequence>(id, kOutro2Entry);
    SetSequences(mIntro, mIntro2, mOutro, mOutro2);
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (mIcon != nullptr && TWTypes::IsValidInstrument(instrument)) {
        PreLoadedPackageSource* source = EntryPoint::GetPackageSource();
        // The icon frame is an integer entry at kIconFrameEntry plus the local instrument, which
        // is checked as valid first, read from the preloaded package; with no package source,
        // package or entry, the icon keeps its frame.
        Package* package = source != nullptr ? source->GetPreLoadedPackage(id) : nullptr;
        const auto* frame = static_cast<const int32_t*>(
            PackageEntries::OfType(package, kIconFrameEntry + instrument, kInt32Type));
        if (frame != nullptr) {
            mIcon->SetCurrentFrame(*frame);
        }
    }
}

void VocalGameSceneIntroOutroAnimator::Initialize(bool resuming) {
    const TWSession* session = GameplayContext::GetSession();
    const SongManager* songs = SongManager::Get();
    // With no session, song manager or matching song, the captions are left as they were.
    const Song* song =
        session != nullptr && songs != nullptr ? songs->GetSong(session->GetSongId()) : nullptr;
    if (song != nullptr) {
        if (mTitle != nullptr) {
            mTitle->SetCaption(new String(song->GetTitle()), false);
        }
        if (mBand != nullptr) {
            mBand->SetCaption(new String(song->GetBandName()), false);
        }
    }
    for (Text* text : {mTitle, mBand}) {
        if (text != nullptr) {
            // The texts show only on a fresh start, not when resuming.
            text->SetVisible(!resuming);
        }
    }
    IntroOutroAnimator::Initialize(resuming);
}

void VocalGameSceneIntroOutroAnimator::OnTime(int32_t total, int32_t dt) {
    IntroOutroAnimator::OnTime(total, dt);
    // Checked on every tick, after the base has advanced.
    if (IsOutroPlaying() && IsOutroOver()) {
        StopOutro();
    }
}

void VocalGameSceneIntroOutroAnimator::Unload() {
    IntroOutroAnimator::Unload();
    mTitle = nullptr;
    mBand = nullptr;
    mIcon = nullptr;
    mIntro = nullptr;
    mIntro2 = nullptr;
    mOutro = nullptr;
    mOutro2 = nullptr;
}
