/*
 * Loads and shares packages from the application's game library, loading each package's
 * dependencies first through a fixed table and wiring them into the package by position. Each
 * package slot has two handles, so at most two copies (in different languages, say) are held at
 * once. A request either reuses a held copy, adding a reference to it and to every dependency
 * beneath it, or loads a new one whose dependencies each hold their own reference. ReleasePackage
 * undoes either by walking the same tree. The language, instrument context and immediate-load mode
 * must be set before the requests they affect.
 */
#include "songs/GameLibrary.h"

#include <algorithm>

#include "application/Application.h"
#include "framework/LanguageManager.h"
#include "framework/Library.h"
#include "framework/Package.h"
#include "songs/PackageIdsGenerated.h"

namespace {

using P = PackageIds;

// Requests nest as deep as the dependency table does (four levels); anything deeper than
// this can only come from a table that refers back to itself.
constexpr int kMaxDepth = 16;

// The instrument context's two packages as dependencies: their values are read from the
// library's context when the list is filled.
constexpr PackageId kContextFirst = -1;
constexpr PackageId kContextSecond = -2;

// One table row: a package, the number of its dependencies, and their ids in place order; unused
// places are zero-initialized.
struct DependencyRow {
    PackageId id;
    int32_t count;
    PackageId dependencies[MetaPackage::kMaxDependencies];
};

// Three runs that recur in the table.
#define RUN_X P::kSoftKeys, P::kMenuFonts, P::kAppTexts, P::kMenuTexts, P::kMenuTransition
// RUN_X holds five ids, RUN_Y twelve and RUN_Z six, so a row of RUN_X and RUN_Y counts 17 and one
// of RUN_X and RUN_Z counts 11.
#define RUN_Y                                                                                      \
    P::kPackage13, P::kPackage14, P::kPackage15, P::kPackage16, P::kPackage17, P::kPackage18,      \
        P::kPackage20, P::kPackage21, P::kSubMenuAnimation, P::kPackage24, P::kPackage27,          \
        P::kSubMenuDecoration
#define RUN_Z                                                                                      \
    P::kLeaderboardColouring, P::kPackage14, P::kListRows, P::kPackage45, P::kCheckBox,            \
        P::kPackage48

// Order matters: dependency i becomes dependency i of the framework package, which resolves
// references into other packages by that index.
constexpr DependencyRow kDependencies[] = {
    {P::kListRows, 2, {P::kMenuFonts, P::kMenuTexts}},
    {P::kPackage9, 2, {P::kPackage10, P::kPackage137}},
    {P::kPackage49, 1, {P::kSoftKeys}},
    {P::kMakerSplash, 1, {P::kSoftKeys}},
    {P::kLanguageMenu, 17, {RUN_X, RUN_Y}},
    {P::kMainMenu, 9, {RUN_X, P::kPackage14, P::kPackage15, P::kPackage33, P::kSubMenuDecoration}},
    {P::kHelpMenu, 17, {RUN_X, RUN_Y}},
    {P::kOptions, 18, {P::kCheckBox, RUN_X, RUN_Y}},
    {P::kClaimsToFameMenu, 17, {RUN_X, RUN_Y}},
    {P::kExtrasMenu, 17, {RUN_X, RUN_Y}},
    {P::kStatisticsPage, 9, {RUN_X, P::kPackage36, P::kPackage26, P::kPackage37, P::kPackage38}},
    {P::kAchievementsList, 9, {RUN_X, P::kPackage36, P::kPackage37, P::kPackage38, P::kPackage41}},
    {P::kProgressionMenu,
     14,
     {RUN_X, P::kPackage30, P::kPackage36, P::kPackage37, P::kPackage39, P::kPackage40,
      P::kPackage41, P::kPackage42, P::kPackage43, P::kPackage44}},
    {P::kSongList, 11, {RUN_X, RUN_Z}},
    {P::kMusicianSelect, 9, {RUN_X, P::kPackage32, P::kPackage12, P::kPackage26, P::kCharacters}},
    {P::kStudio, 6, {RUN_X, P::kPackage12}},
    {P::kPlayLiveMenu, 17, {RUN_X, RUN_Y}},
    {P::kMessageList, 11, {RUN_X, RUN_Z}},
    {P::kTourScreen, 7, {RUN_X, P::kPackage26, P::kPackage44}},
    {P::kCoopSetupMenu,
     10,
     {RUN_X, P::kPackage34, P::kPackage35, P::kPackage27, P::kPackage24, P::kCheckBox}},
    {P::kLeaderboardMenu, 8, {RUN_X, P::kPackage14, P::kListRows, P::kPackage45}},
    {P::kLeaderboardChoiceMenu, 17, {RUN_X, RUN_Y}},
    {P::kPauseMenu, 5, {RUN_X}},
    {P::kPackage72, 5, {RUN_X}},
    {P::kMessagePopup, 4, {P::kMenuFonts, P::kPopupFrame, P::kPromptLabels, P::kPopupTexts}},
    {P::kPromptPopup, 4, {P::kMenuFonts, P::kPopupFrame, P::kPromptLabels, P::kPopupTexts}},
    {P::kPackage76, 5, {RUN_X}},
    {P::kLoadingScreens, 8, {P::kTipsAndTrivia, RUN_X, P::kPackage34, P::kPackage35}},
    {P::kResultsShared, 9, {RUN_X, P::kPackage19, P::kPackage32, P::kPackage30, P::kPackage31}},
    {P::kTourResults, 6, {RUN_X, P::kResultsShared}},
    {P::kBandResults, 6, {RUN_X, P::kResultsShared}},
    {P::kQuickPlayResults, 6, {RUN_X, P::kResultsShared}},
    {P::kMultiPlayersResults, 6, {RUN_X, P::kResultsShared}},
    {P::kHelpPage, 9, {RUN_X, P::kPackage24, P::kPackage27, P::kPackage34, P::kPackage35}},
    {P::kMessageResults,
     10,
     {P::kListRows, P::kPackage48, RUN_X, P::kPackage14, P::kLeaderboardColouring, P::kPackage29}},
    {P::kAboutMenu, 17, {RUN_X, RUN_Y}},
    {P::kTermsPage,
     10,
     {P::kPackage48, RUN_X, P::kPackage24, P::kPackage27, P::kPackage34, P::kPackage35}},
    {P::kTrackingPage,
     10,
     {P::kPackage48, RUN_X, P::kPackage24, P::kPackage27, P::kPackage34, P::kPackage35}},
    {P::kBandMenu, 17, {RUN_X, RUN_Y}},
    {P::kBandGameList, 12, {P::kPackage46, RUN_X, RUN_Z}},
    {P::kBandLobby, 12, {P::kPackage46, RUN_X, RUN_Z}},
    {P::kFriendsList, 11, {RUN_X, RUN_Z}},
    {P::kTellAFriendList, 11, {RUN_X, RUN_Z}},
    {P::kVocalScene,
     11,
     {P::kAppTexts, P::kSoftKeys, P::kPackage135, P::kMenuFonts, P::kGameplayHud, P::kPackage137,
      P::kPitchLine, P::kVoiceCarpet, P::kVoiceElements, P::kVocalStreakBanners,
      P::kGameplayTexts}},
    {P::kInstrumentScene,
     8,
     {P::kAppTexts, P::kSoftKeys, P::kPackage135, P::kGameplayHud, P::kPackage137,
      P::kGameplayTexts, P::kInstrumentFirst, P::kPlayLine}},
    {P::kInstrumentFirst, 1, {kContextFirst}},
    {P::kPlayLine, 1, {kContextSecond}},
    {P::kGameplayHud,
     9,
     {P::kGameplayTexts, P::kAnimatedBackground, P::kBandMultiplier, P::kCrowdMeter, P::kPackage113,
      P::kOverdriveTutorialRoot, P::kScoreBox, P::kStarRating, P::kHudBanners}},
    {P::kScoreBox, 2, {P::kPackage137, P::kAppTexts}},
    {P::kStoreList, 11, {RUN_X, RUN_Z}},
    {P::kMessageInvite, 8, {RUN_X, P::kPackage14, P::kLeaderboardColouring, P::kPackage29}},
    {P::kHudBanners, 3, {P::kOverdriveTutorialRoot, P::kBandMultiplier, P::kPackage137}},
    {P::kMenuTexts, 1, {P::kAppTexts}},
    {P::kGameplayTexts, 1, {P::kAppTexts}},
    {P::kPromptLabels, 1, {P::kAppTexts}},
    {P::kPopupTexts, 1, {P::kAppTexts}},
    {P::kPackage135, 1, {P::kPackage10}},
    {P::kMenuFonts, 1, {P::kPackage9}},
};

// Every row lists exactly as many dependencies as its count says (no id of the table is 0).
constexpr bool CountsMatchLists() {
    for (const DependencyRow& row : kDependencies) {
        int32_t listed = 0;
        for (PackageId id : row.dependencies) {
            listed += id != 0 ? 1 : 0;
        }
        // Example: the main menu row lists RUN_X's five ids plus four more, so its count must be
        // 9; any mismatch fails the static assertion below and stops the build.
        if (listed != row.count) {
            return false;
        }
    }
    return true;
}
static_assert(CountsMatchLists(), "a dependency row's count differs from its list");

#undef RUN_X
#undef RUN_Y
#undef RUN_Z

// The instrument sound packages: guitar, bass, drums, vocals.
constexpr PackageId kInstrumentSounds[4] = {P::kGuitarSounds, P::kBassSounds, P::kDrumsSounds,
                                            P::kVocalsSounds};

// The context packages of guitar and bass, and of drums.
constexpr PackageId kStringsContext[2] = {P::kStringsContextFirst, P::kPlayLineStrings};
constexpr PackageId kDrumsContext[2] = {P::kDrumsContextFirst, P::kPlayLineDrums};

} // namespace

namespace {

// Counts the libraries ever constructed; the pre-increment gives the first one serial 1 and each
// later one the next number.
uint64_t gLibrariesMade = 0;

} // namespace

GameLibrary::GameLibrary() : mSerial(++gLibrariesMade) {
    // The library is created for "gamelib" in the application's directory, and this object then
    // registers itself as the package source.
    mLibrary = new Library(Application::GetDir() + u"gamelib");
    EntryPoint::SetPackageSource(this);
}

GameLibrary::~GameLibrary() {
    // The source is cleared only if no other object has replaced this one since.
    if (EntryPoint::GetPackageSource() == this) {
        EntryPoint::SetPackageSource(nullptr);
    }
    // Packages go most recent first: a package is always loaded after the ones it depends
    // on, and its objects may refer to theirs until they are destroyed.
    MetaPackage* held[kHandleCount];
    int count = 0;
    for (MetaPackage* handle : mHandles) {
        if (handle != nullptr && handle->GetPackage() != nullptr) {
            held[count++] = handle;
        }
    }
    std::sort(held, held + count, [](const MetaPackage* a, const MetaPackage* b) {
        return a->GetSequence() > b->GetSequence();
    });
    for (int i = 0; i < count; ++i) {
        held[i]->ReleasePackage();
    }
    // Every package is released before any handle is deleted, so no release runs on a handle that
    // is already gone.
    for (MetaPackage*& handle : mHandles) {
        delete handle;
        handle = nullptr;
    }
    // The library closes last, once no package drawn from it is still held.
    if (mLibrary != nullptr) {
        mLibrary->Close();
        delete mLibrary;
        mLibrary = nullptr;
    }
}

bool GameLibrary::IsLibraryAvailable() const {
    return mLibrary != nullptr && mLibrary->GetPackageCount() > 0;
}

const String& GameLibrary::GetLibraryPath() const {
    return mLibrary->GetName();
}

int GameLibrary::GetLibraryOpenError() const {
    return mLibrary != nullptr ? mLibrary->GetOpenError() : 0;
}

int GameLibrary::LanguageIndex(VnLang::Type language) {
    const LanguageManager* manager = LanguageManager::Get();
    // Gives -1 when no language manager exists; callers treat a negative index as an unsupported
    // language.
    return manager != nullptr ? manager->GetLanguageIndex(language) : -1;
}

int32_t GameLibrary::GetPackageDependencies(PackageId id, PackageId* out, int32_t capacity) const {
    for (const DependencyRow& row : kDependencies) {
        if (row.id != id) {
            continue;
        }
        // At most capacity ids are copied, but the row's full count is still returned, so the
        // caller must cap it.
        for (int32_t i = 0; i < row.count && i < capacity; ++i) {
            const PackageId dependency = row.dependencies[i];
            // The two negative markers are swapped for the current instrument context, so the same
            // row resolves to string or drum packages.
            out[i] = dependency == kContextFirst    ? mInstrumentContext[0]
                     : dependency == kContextSecond ? mInstrumentContext[1]
                                                    : dependency;
        }
        return row.count;
    }
    return 0;
}

// The first handle matches when it holds this id and is either language-neutral or in the asked
// language; the second matches only on an exact language.
MetaPackage* GameLibrary::GetPackageFromArray(PackageId id, VnLang::Type language) const {
    const int32_t slot = GetSlot(id);
    if (slot >= kSlotCount) {
        return nullptr;
    }
    MetaPackage* first = mHandles[2 * slot];
    if (first != nullptr && first->GetPackage() != nullptr && first->GetPackageId() == id &&
        (!first->IsLanguageDependant() || first->GetLanguage() == language)) {
        return first;
    }
    MetaPackage* second = mHandles[2 * slot + 1];
    if (second != nullptr && second->GetPackage() != nullptr && second->GetPackageId() == id &&
        second->GetLanguage() == language) {
        return second;
    }
    return nullptr;
}

// Handles are created lazily. The first of the slot's two with no package is returned, or null
// when both are taken.
MetaPackage* GameLibrary::FreeHandle(int32_t slot) {
    for (int i = 0; i < 2; ++i) {
        MetaPackage*& handle = mHandles[2 * slot + i];
        if (handle == nullptr) {
            handle = new MetaPackage();
        }
        if (handle->GetPackage() == nullptr) {
            return handle;
        }
    }
    return nullptr;
}

// Adds one reference to the handle and, recursively, to each dependency, matching what a fresh
// load leaves behind, so a later ReleasePackage balances either path.
void GameLibrary::Acquire(MetaPackage* handle) {
    handle->AddRef();
    for (int i = 0; i < handle->GetDependencyCount(); ++i) {
        if (MetaPackage* dependency = handle->GetDependency(i)) {
            Acquire(dependency);
        }
    }
}

MetaPackage* GameLibrary::GetPackage(PackageId id) {
    return GetPackage(id, mLanguage, 0);
}

MetaPackage* GameLibrary::GetPackage(PackageId id, VnLang::Type language) {
    return GetPackage(id, language, 0);
}

MetaPackage* GameLibrary::GetPackage(PackageId id, VnLang::Type language, int depth) {
    const int32_t slot = GetSlot(id);
    // depth counts nesting from the public overloads, which start at 0; beyond kMaxDepth the
    // request fails rather than recursing without end.
    if (slot >= kSlotCount || depth > kMaxDepth || mLibrary == nullptr) {
        return nullptr;
    }
    int32_t entry = GetEntry(id);
    // Multilingual packages keep one entry per language, consecutive from the base entry: a
    // language index of 2 reads entry + 2.
    if (IsMultilingualPackage(id)) {
        const int index = LanguageIndex(language);
        if (index < 0) {
            return nullptr;
        }
        entry += index;
    }

    if (MetaPackage* held = GetPackageFromArray(id, language)) {
        // A held copy whose own load, or any dependency's load, failed is never handed out again.
        if (HasLoadFailed(held)) {
            return nullptr;
        }
        Acquire(held);
        return held;
    }

    PackageId list[kMaxDependencies];
    const int32_t count =
        std::min(GetPackageDependencies(id, list, kMaxDependencies), kMaxDependencies);
    MetaPackage* dependencies[kMaxDependencies] = {};
    bool languageDependant = false;
    // Releases the first taken dependencies; places left null for missing packages are ignored by
    // ReleasePackage.
    auto releaseTaken = [&](int32_t taken) {
        for (int32_t i = 0; i < taken; ++i) {
            ReleasePackage(dependencies[i]);
        }
    };
    for (int32_t i = 0; i < count; ++i) {
        // A dependency that resolves to the no-package slot, such as a cleared instrument context,
        // leaves its place null instead of failing.
        if (GetSlot(list[i]) == GetSlot(kNoPackage)) {
            continue; // no package: the place stays empty
        }
        dependencies[i] = GetPackage(list[i], language, depth + 1);
        if (dependencies[i] == nullptr) {
            releaseTaken(i);
            return nullptr;
        }
        // A package becomes language-dependant when any dependency is, so the language check in
        // the handle lookup applies to it as well.
        languageDependant = languageDependant || dependencies[i]->IsLanguageDependant();
    }

    MetaPackage* handle = FreeHandle(slot);
    if (handle == nullptr) {
        releaseTaken(count); // a third copy of the package has no handle
        return nullptr;
    }
    Package* package = mLibrary->NewPackage(entry);
    package->SetNumDependencies(count);
    for (int32_t i = 0; i < count; ++i) {
        package->SetDependency(i, dependencies[i] != nullptr ? dependencies[i]->GetPackage()
                                                             : nullptr);
    }
    handle->SetPackage(package, id, language);
    handle->SetDependencies(dependencies, count);
    if (languageDependant) {
        handle->MarkAsLanguageDependant();
    }
    // The new handle takes one reference of its own; its dependencies already hold theirs from the
    // recursive requests above.
    handle->AddRef();
    package->Load(!mImmediateLoad);
    // Failure is only checked here in immediate mode; otherwise a failed load is noticed when the
    // package is next requested.
    if (mImmediateLoad && HasLoadFailed(handle)) {
        ReleasePackage(handle);
        return nullptr;
    }
    return handle;
}

void GameLibrary::ReleasePackage(MetaPackage* handle) {
    // Null or empty handles, and handles already at zero references, are ignored, so null
    // dependency places and releases beyond the count do nothing.
    if (handle == nullptr || handle->GetPackage() == nullptr || handle->GetRefCount() <= 0) {
        return;
    }
    // The dependency list is copied before the count drops, so the walk below never reads it from
    // a handle whose package may have been released.
    MetaPackage* dependencies[kMaxDependencies];
    const int count = handle->GetDependencyCount();
    for (int i = 0; i < count; ++i) {
        dependencies[i] = handle->GetDependency(i);
    }
    handle->RemoveRef();
    // Only the last reference frees the package; each dependency then loses the one reference this
    // handle's request gave it.
    if (handle->GetRefCount() <= 0) {
        handle->ReleasePackage();
    }
    for (int i = 0; i < count; ++i) {
        ReleasePackage(dependencies[i]);
    }
}

Package* GameLibrary::GetPreLoadedPackage(PackageId id) {
    // Looks only in the current language and takes no reference; a package that is still loading
    // reads as null.
    const MetaPackage* held = GetPackageFromArray(id, mLanguage);
    return IsPackageLoaded(held) ? held->GetPackage() : nullptr;
}

MetaPackage* GameLibrary::GetInstrumentSoundsPackage(int32_t instrument) {
    // An out-of-range instrument gets null instead of reading past the four-entry table; the
    // others go through the normal counted request, so they must be released.
    if (instrument < 0 || instrument > 3) {
        return nullptr;
    }
    return GetPackage(kInstrumentSounds[instrument]);
}

bool GameLibrary::IsPackageLoaded(const MetaPackage* handle) const {
    return handle != nullptr && handle->GetPackage() != nullptr && handle->GetPackage()->IsLoaded();
}

bool GameLibrary::HasLoadFailed(const MetaPackage* handle) const {
    if (handle == nullptr || handle->GetPackage() == nullptr) {
        return false;
    }
    // A failure anywhere in the dependency tree counts as a failure of this package.
    if (handle->GetPackage()->HasLoadFailed()) {
        return true;
    }
    for (int i = 0; i < handle->GetDependencyCount(); ++i) {
        if (HasLoadFailed(handle->GetDependency(i))) {
            return true;
        }
    }
    return false;
}

bool GameLibrary::SetImmediateLoadModeEnabled(bool enabled) {
    const bool previous = mImmediateLoad;
    mImmediateLoad = enabled;
    // Returns the old mode so a caller can restore it afterwards.
    return previous;
}

void GameLibrary::SetOperatingLanguage(VnLang::Type language) {
    // A language without an index is ignored, and the old language stays.
    if (LanguageIndex(language) >= 0) {
        mLanguage = language;
    }
}

void GameLibrary::SetInstrumentGameSceneContext(int32_t instrument) {
    // Guitar and bass share the strings context and drums has its own. Any other instrument,
    // vocals included, sets both places to kNoPackage, which dependency loading then skips.
    const PackageId* context = instrument == 0 || instrument == 1 ? kStringsContext
                               : instrument == 2                  ? kDrumsContext
                                                                  : nullptr;
    mInstrumentContext[0] = context != nullptr ? context[0] : kNoPackage;
    mInstrumentContext[1] = context != nullptr ? context[1] : kNoPackage;
}
