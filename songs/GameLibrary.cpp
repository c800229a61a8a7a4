#include "songs/GameLibrary.h"

#include <algorithm>

#include "application/Application.h"
#include "framework/LanguageManager.h"
#include "framework/Library.h"
#include "framework/Package.h"

namespace {

// Requests nest as deep as the dependency table does (four levels); anything deeper than
// this can only come from a table that refers back to itself.
constexpr int kMaxDepth = 16;

// The instrument context's two packages as dependencies: their values are read from the
// library's context when the list is filled.
constexpr PackageId kContextFirst = -1;
constexpr PackageId kContextSecond = -2;

struct DependencyRow {
    PackageId id;
    int32_t count;
    PackageId dependencies[MetaPackage::kMaxDependencies];
};

// Three runs that recur in the table.
#define RUN_X                                                                                      \
    0x1a0034, static_cast<PackageId>(0x805e8088u), static_cast<PackageId>(0x804f8082u),            \
        static_cast<PackageId>(0x80520083u), 0x8001
#define RUN_Y                                                                                      \
    0x6800d, 0x7000e, 0x7800f, 0x80010, 0x88011, 0x90012, 0xa0014, 0xa8015, 0xb0016, 0xc0018,      \
        0xd801b, 0xb8017
#define RUN_Z 0xe001c, 0x7000e, 0x40008, 0x16802d, 0x17802f, 0x180030
#define ID(v) static_cast<PackageId>(v##u)

// Order matters: dependency i becomes dependency i of the framework package, which resolves
// references into other packages by that index.
constexpr DependencyRow kDependencies[] = {
    {0x40008, 2, {ID(0x805e8088), ID(0x80520083)}},
    {0x48009, 2, {0x5000a, 0x448089}},
    {0x188031, 1, {0x1a0034}},
    {0x190032, 1, {0x1a0034}},
    {0x198033, 17, {RUN_X, RUN_Y}},
    {0x1a8035, 9, {RUN_X, 0x7000e, 0x7800f, 0x108021, 0xb8017}},
    {0x1b0036, 17, {RUN_X, RUN_Y}},
    {0x1b8037, 18, {0x17802f, RUN_X, RUN_Y}},
    {0x1c0038, 17, {RUN_X, RUN_Y}},
    {0x1c8039, 17, {RUN_X, RUN_Y}},
    {0x1d003a, 9, {RUN_X, 0x120024, 0xd001a, 0x128025, 0x130026}},
    {0x1d803b, 9, {RUN_X, 0x120024, 0x128025, 0x130026, 0x148029}},
    {0x1e003c,
     14,
     {RUN_X, 0xf001e, 0x120024, 0x128025, 0x138027, 0x140028, 0x148029, 0x15002a, 0x15802b,
      0x16002c}},
    {0x1e803d, 11, {RUN_X, RUN_Z}},
    {0x1f003e, 9, {RUN_X, 0x100020, 0x6000c, 0xd001a, 0x1f803f}},
    {0x200040, 6, {RUN_X, 0x6000c}},
    {0x208041, 17, {RUN_X, RUN_Y}},
    {0x210042, 11, {RUN_X, RUN_Z}},
    {0x218043, 7, {RUN_X, 0xd001a, 0x16002c}},
    {0x220044, 10, {RUN_X, 0x110022, 0x118023, 0xd801b, 0xc0018, 0x17802f}},
    {0x228045, 8, {RUN_X, 0x7000e, 0x40008, 0x16802d}},
    {0x230046, 17, {RUN_X, RUN_Y}},
    {0x238047, 5, {RUN_X}},
    {0x240048, 5, {RUN_X}},
    {0x25004a, 4, {ID(0x805e8088), 0x248049, ID(0x80570085), ID(0x80598086)}},
    {0x25804b, 4, {ID(0x805e8088), 0x248049, ID(0x80570085), ID(0x80598086)}},
    {0x26004c, 5, {RUN_X}},
    {0x27004e, 8, {ID(0x8045800b), RUN_X, 0x110022, 0x118023}},
    {0x27804f, 9, {RUN_X, 0x98013, 0x100020, 0xf001e, 0xf801f}},
    {0x280050, 6, {RUN_X, 0x27804f}},
    {0x288051, 6, {RUN_X, 0x27804f}},
    {0x290052, 6, {RUN_X, 0x27804f}},
    {0x298053, 6, {RUN_X, 0x27804f}},
    {0x2a8055, 9, {RUN_X, 0xc0018, 0xd801b, 0x110022, 0x118023}},
    {0x2b0056, 10, {0x40008, 0x180030, RUN_X, 0x7000e, 0xe001c, 0xe801d}},
    {0x2c8059, 17, {RUN_X, RUN_Y}},
    {0x2d005a, 10, {0x180030, RUN_X, 0xc0018, 0xd801b, 0x110022, 0x118023}},
    {0x2d805b, 10, {0x180030, RUN_X, 0xc0018, 0xd801b, 0x110022, 0x118023}},
    {0x2e005c, 17, {RUN_X, RUN_Y}},
    {0x2e805d, 12, {0x17002e, RUN_X, RUN_Z}},
    {0x2f005e, 12, {0x17002e, RUN_X, RUN_Z}},
    {0x2f805f, 11, {RUN_X, RUN_Z}},
    {0x300060, 11, {RUN_X, RUN_Z}},
    {0x308061,
     11,
     {ID(0x804f8082), 0x1a0034, ID(0x805c0087), ID(0x805e8088), 0x36806d, 0x448089, 0x310062,
      0x318063, 0x320064, ID(0x804a8065), ID(0x80548084)}},
    {0x330066,
     8,
     {ID(0x804f8082), 0x1a0034, ID(0x805c0087), 0x36806d, 0x448089, ID(0x80548084), 0x338067,
      0x35006a}},
    {0x338067, 1, {kContextFirst}},
    {0x35006a, 1, {kContextSecond}},
    {0x36806d,
     9,
     {ID(0x80548084), 0x37006e, 0x37806f, 0x380070, 0x388071, 0x390072, 0x398073, 0x3a0074,
      ID(0x804d0075)}},
    {0x398073, 2, {0x448089, ID(0x804f8082)}},
    {0x400080, 11, {RUN_X, RUN_Z}},
    {ID(0x80480057), 8, {RUN_X, 0x7000e, 0xe001c, 0xe801d}},
    {ID(0x804d0075), 3, {0x390072, 0x37806f, 0x448089}},
    {ID(0x80520083), 1, {ID(0x804f8082)}},
    {ID(0x80548084), 1, {ID(0x804f8082)}},
    {ID(0x80570085), 1, {ID(0x804f8082)}},
    {ID(0x80598086), 1, {ID(0x804f8082)}},
    {ID(0x805c0087), 1, {0x5000a}},
    {ID(0x805e8088), 1, {0x48009}},
};

// Every row lists exactly as many dependencies as its count says (no id of the table is 0).
constexpr bool CountsMatchLists() {
    for (const DependencyRow& row : kDependencies) {
        int32_t listed = 0;
        for (PackageId id : row.dependencies) {
            listed += id != 0 ? 1 : 0;
        }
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
#undef ID

// The instrument sound packages: guitar, bass, drums, vocals.
constexpr PackageId kInstrumentSounds[4] = {0x28005, 0x20004, 0x30006, 0x38007};

// The context packages of guitar and bass, and of drums.
constexpr PackageId kStringsContext[2] = {0x340068, 0x35806b};
constexpr PackageId kDrumsContext[2] = {0x348069, 0x36006c};

} // namespace

namespace {

uint64_t gLibrariesMade = 0;

} // namespace

GameLibrary::GameLibrary() : mSerial(++gLibrariesMade) {
    mLibrary = new Library(Application::GetDir() + u"gamelib");
    EntryPoint::SetPackageSource(this);
}

GameLibrary::~GameLibrary() {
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
    for (MetaPackage*& handle : mHandles) {
        delete handle;
        handle = nullptr;
    }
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
    return manager != nullptr ? manager->GetLanguageIndex(language) : -1;
}

int32_t GameLibrary::GetPackageDependencies(PackageId id, PackageId* out, int32_t capacity) const {
    for (const DependencyRow& row : kDependencies) {
        if (row.id != id) {
            continue;
        }
        for (int32_t i = 0; i < row.count && i < capacity; ++i) {
            const PackageId dependency = row.dependencies[i];
            out[i] = dependency == kContextFirst    ? mInstrumentContext[0]
                     : dependency == kContextSecond ? mInstrumentContext[1]
                                                    : dependency;
        }
        return row.count;
    }
    return 0;
}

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
    if (slot >= kSlotCount || depth > kMaxDepth || mLibrary == nullptr) {
        return nullptr;
    }
    int32_t entry = GetEntry(id);
    if (IsMultilingualPackage(id)) {
        const int index = LanguageIndex(language);
        if (index < 0) {
            return nullptr;
        }
        entry += index;
    }

    if (MetaPackage* held = GetPackageFromArray(id, language)) {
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
    auto releaseTaken = [&](int32_t taken) {
        for (int32_t i = 0; i < taken; ++i) {
            ReleasePackage(dependencies[i]);
        }
    };
    for (int32_t i = 0; i < count; ++i) {
        if (GetSlot(list[i]) == GetSlot(kNoPackage)) {
            continue; // no package: the place stays empty
        }
        dependencies[i] = GetPackage(list[i], language, depth + 1);
        if (dependencies[i] == nullptr) {
            releaseTaken(i);
            return nullptr;
        }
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
    handle->AddRef();
    package->Load(!mImmediateLoad);
    if (mImmediateLoad && HasLoadFailed(handle)) {
        ReleasePackage(handle);
        return nullptr;
    }
    return handle;
}

void GameLibrary::ReleasePackage(MetaPackage* handle) {
    if (handle == nullptr || handle->GetPackage() == nullptr || handle->GetRefCount() <= 0) {
        return;
    }
    MetaPackage* dependencies[kMaxDependencies];
    const int count = handle->GetDependencyCount();
    for (int i = 0; i < count; ++i) {
        dependencies[i] = handle->GetDependency(i);
    }
    handle->RemoveRef();
    if (handle->GetRefCount() <= 0) {
        handle->ReleasePackage();
    }
    for (int i = 0; i < count; ++i) {
        ReleasePackage(dependencies[i]);
    }
}

Package* GameLibrary::GetPreLoadedPackage(PackageId id) {
    const MetaPackage* held = GetPackageFromArray(id, mLanguage);
    return IsPackageLoaded(held) ? held->GetPackage() : nullptr;
}

MetaPackage* GameLibrary::GetInstrumentSoundsPackage(int32_t instrument) {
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
    return previous;
}

void GameLibrary::SetOperatingLanguage(VnLang::Type language) {
    if (LanguageIndex(language) >= 0) {
        mLanguage = language;
    }
}

void GameLibrary::SetInstrumentGameSceneContext(int32_t instrument) {
    const PackageId* context = instrument == 0 || instrument == 1 ? kStringsContext
                               : instrument == 2                  ? kDrumsContext
                                                                  : nullptr;
    mInstrumentContext[0] = context != nullptr ? context[0] : kNoPackage;
    mInstrumentContext[1] = context != nullptr ? context[1] : kNoPackage;
}
