/*
 * Holds the play line's package through the game library and wires objects from that package and
 * the scene package into four PlaylineButton instances. Load asks for the package. GetEntryPoints
 * reads its entries once the package is there and hands each button its lane's set. Initialize
 * starts the buttons, and the per-lane calls forward to them after a range check. Unload clears
 * the buttons before releasing the package.
 */
#include "gameplay/instruments/Playline.h"

#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "graphics/BitmapMap.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"
#include "songs/MetaPackage.h"

namespace {

// Typed lookup of a package entry by its index.
template <class T> T* Entry(Package* package, int32_t index) {
    return PackageEntries::As<T>(package, index);
}

// Child i (back-most first) of a viewport when it is an indexed sprite.
IndexedSprite* SpriteChild(Viewport* parent, int32_t i) {
    // Returns null for a missing viewport, an index past its children, or a child of another type.
    if (parent == nullptr || i >= parent->GetChildCount()) {
        return nullptr;
    }
    Component* child = parent->GetChild(i);
    return child != nullptr && TypeTable::IsKindOf(child->GetTypeID(), IndexedSprite::kTypeId)
               ? static_cast<IndexedSprite*>(child)
               : nullptr;
}

void Dress(IndexedSprite* sprite, BitmapMap* atlas) {
    if (sprite != nullptr && atlas != nullptr) {
        sprite->SetBitmapMap(atlas);
    }
}

// Integer cells of a package (type 5).
constexpr int kIntegerType = 5;

// Reads a type-5 cell as a 32-bit value and keeps its low 16 bits; returns -1 when there is no
// such cell.
int16_t Integer(Package* package, int32_t index) {
    const auto* value =
        static_cast<const int32_t*>(PackageEntries::OfType(package, index, kIntegerType));
    return value != nullptr ? static_cast<int16_t>(*value) : int16_t{-1};
}

} // namespace

Playline::~Playline() {
    Unload();
}

void Playline::Load() {
    GameLibrary* library = GameLibrary::Get();
    // Without a library nothing loads, and an existing handle makes a second Load do nothing.
    if (library == nullptr || mHandle != nullptr) {
        return;
    }
    mHandle = library->GetPackage(kPackage);
    mPackage = mHandle != nullptr ? mHandle->GetPackage() : nullptr;
}

bool Playline::IsLoaded() const {
    GameLibrary* library = GameLibrary::Get();
    // Counts as loaded when there is nothing to wait for: no library or no handle.
    return library == nullptr || mHandle == nullptr || library->IsPackageLoaded(mHandle);
}

void Playline::Unload() {
    // Buttons are unloaded first, because their objects come from this package.
    for (PlaylineButton& button : mButtons) {
        button.Unload();
    }
    if (mHandle != nullptr) {
        if (GameLibrary* library = GameLibrary::Get()) {
            library->ReleasePackage(mHandle);
        }
    }
    mHandle = nullptr;
    mPackage = nullptr;
}

void Playline::GetEntryPoints(Package* scene) {
    // The package may have finished loading after Load.
    if (mHandle != nullptr) {
        mPackage = mHandle->GetPackage();
    }
    Package* own = mPackage;
    BitmapMap* explosions = Entry<BitmapMap>(own, 1);
    // All 16 scene sprites from index 189 to 204 share one explosion atlas, entry 1.
    for (int32_t i = 0; i < 16; ++i) {
        Dress(Entry<IndexedSprite>(scene, 189 + i), explosions);
    }
    Viewport* buttons = Entry<Viewport>(own, 4);
    Viewport* second = Entry<Viewport>(scene, 173);
    for (int32_t lane = 0; lane < kLanes; ++lane) {
        // Each lane's sprite gets an atlas in both viewports: entry 0 for this package's viewport
        // and entry 2 for the scene's.
        Dress(SpriteChild(buttons, lane), Entry<BitmapMap>(own, 0));
        Dress(SpriteChild(second, lane), Entry<BitmapMap>(own, 2));
        PlaylineButton::Objects objects;
        // Per-lane entries step by one within blocks of four. Lane 2 takes press 16, sustain 20,
        // explosion timer 24, explosion sprite 28, particle x 8 and y 12, hit flash 287 and
        // animations 250 to 253.
        objects.press = Entry<TimeSystem>(own, 14 + lane);
        objects.hitFlash = Entry<TimeSystem>(scene, 285 + lane);
        objects.sustain = Entry<TimeSystem>(own, 18 + lane);
        objects.explosionTimer = Entry<TimeSystem>(own, 22 + lane);
        objects.explosion = Entry<IndexedSprite>(own, 26 + lane);
        objects.overdriveExplosion = Entry<BitmapMap>(own, 3);
        for (int32_t k = 0; k < 4; ++k) {
            objects.explosionAnimations[k] = Entry<TimeSystem>(scene, 242 + 4 * lane + k);
        }
        objects.particleParent = buttons;
        objects.particleX = Integer(own, 6 + lane);
        objects.particleY = Integer(own, 10 + lane);
        objects.particleBitmap = Entry<BitmapMap>(own, 5);
        // Each lane owns three consecutive particle frames; lane 2 uses frames 6 to 8.
        objects.firstParticleFrame = 3 * lane;
        mButtons[lane].SetEntryPoints(objects);
    }
}

void Playline::Initialize() {
    for (PlaylineButton& button : mButtons) {
        button.Initialize();
    }
}

void Playline::Reset() {
    for (PlaylineButton& button : mButtons) {
        // Release puts every button back at rest without unloading it.
        button.Release();
    }
}

void Playline::HitButton(int32_t lane) {
    // Out-of-range lanes fall through with no effect, here and in the three forwarding calls
    // below.
    if (IsLane(lane)) {
        mButtons[lane].Hit();
    }
}

void Playline::ReleaseButton(int32_t lane) {
    if (IsLane(lane)) {
        mButtons[lane].Release();
    }
}

void Playline::ExplodeButton(int32_t lane, bool overdrive) {
    if (IsLane(lane)) {
        mButtons[lane].Explode(overdrive);
    }
}

void Playline::ToggleSustainedNote(int32_t lane, bool on, bool overdrive) {
    if (IsLane(lane)) {
        mButtons[lane].ToggleSustained(on, overdrive);
    }
}
