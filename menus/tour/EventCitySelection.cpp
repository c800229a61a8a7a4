/*
 * One city row of the event list. It holds a selected-look frame, a lock icon, a "new" marker and
 * two clipping viewports: one for the name, one for a right-aligned star count and star glyph.
 * GetEntryPoints takes six package fonts, Initialize sets the command by lock state and builds the
 * parts, and UpdateLayout places them and picks their fonts. Lock and "new" state are read from
 * TWFacade each time, but the star string is fixed when InitializeLayout runs. Unload drops the
 * fonts and detaches every part; the destructor unloads before releasing them.
 */
#include "menus/tour/EventCitySelection.h"

#include "framework/EntryPoint.h"
#include "framework/ObjectManager.h"
#include "game/Constants.h"
#include "graphics/DisplayContext.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/CircuitCity.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/TWFacade.h"

namespace {

using namespace tourrows;

// The six fonts are read from consecutive entries starting here, in FontSlot order, so the enum's
// order has to match the package.
constexpr int32_t kFirstFont = 36;
enum FontSlot {
    kName = 0,
    kNameLocked = 1,
    kNameLockedSelected = 2,
    kStars = 3,
    kStarsLocked = 4,
    kStarsLockedSelected = 5
};
// A city's name is text entry 64 + the city number in the menu texts.
constexpr int32_t kFirstCityName = 64;
constexpr int16_t kTextH = 18;
constexpr int16_t kNameH = 23;
constexpr int16_t kStarsW = 91;
constexpr int16_t kStarsH = 29;
constexpr int16_t kNumberW = 66;
constexpr int16_t kGlyphW = 25;
constexpr int16_t kNameY = 10;
constexpr int16_t kStarsY = 7;
constexpr int16_t kLockY = 5;
constexpr int16_t kNewY = 12;

// Row width comes from a layout constant and is looked up again on each call.
int32_t W() {
    return Layout(&Constants::eventListMenuCityEventVSelectorWFct);
}

} // namespace

// The parts are created here but only go into the row when UpdateLayout places them.
EventCitySelection::EventCitySelection(int32_t city) : mCity(city) {
    mNewMarker = new Text();
    mNameText = new Text();
    mStarCountText = new Text();
    mStarGlyphText = new Text();
    mNameViewport = new Viewport();
    mStarsViewport = new Viewport();
    mLockIcon = new Sprite();
    mLook.Create();
}

EventCitySelection::~EventCitySelection() {
    // Unloading first detaches every part from the row before it is released.
    Unload();
    mLook.Destroy();
    SafeRelease(mNewMarker);
    SafeRelease(mNameText);
    SafeRelease(mStarCountText);
    SafeRelease(mStarGlyphText);
    SafeRelease(mNameViewport);
    SafeRelease(mStarsViewport);
    SafeRelease(mLockIcon);
}

bool EventCitySelection::IsCityUnlocked() const {
    const TWFacade* facade = TWFacade::Get();
    // A missing facade or an unknown city counts as locked.
    const CircuitCity* city =
        facade != nullptr ? facade->GetCity(static_cast<CircuitTypes::Cities>(mCity)) : nullptr;
    return city != nullptr && city->IsUnlocked();
}

bool EventCitySelection::IsCityNew() const {
    const TWFacade* facade = TWFacade::Get();
    const CircuitCity* city =
        facade != nullptr ? facade->GetCity(static_cast<CircuitTypes::Cities>(mCity)) : nullptr;
    return city != nullptr && city->IsNew();
}

void EventCitySelection::GetEntryPoints() {
    for (int32_t i = 0; i < 6; ++i) {
        mFonts[i] = PackageFont(kFirstFont + i);
    }
}

void EventCitySelection::Initialize() {
    SetEnabledState(true);
    SetSubtypeCode(kSubtype);
    // The command is chosen only here, so a city unlocked later keeps the locked command until
    // Initialize runs again.
    SetCommand(static_cast<int16_t>(IsCityUnlocked() ? 90 : 138));
    InitializeLayout();
    UpdateLayout();
}

void EventCitySelection::InitializeSelectedViewport() {
    mLook.Layout(static_cast<int16_t>(W()), kHeight);
}

void EventCitySelection::InitializeLayout() {
    InitializeSelectedViewport();
    InitializeLockAndNewMarker(*mLockIcon, *mNewMarker);
    const int16_t nameW =
        static_cast<int16_t>(Layout(&Constants::eventListMenuEventTemplateSelectionCityTextWFct));
    mNameViewport->SetClipping(true);
    mNameViewport->SetSize(nameW, kNameH);
    mNameText->SetSize(nameW, kNameH);
    mNameText->SetViewport(mNameViewport);
    mStarsViewport->SetClipping(true);
    mStarsViewport->SetSize(kStarsW, kStarsH);
    // The count fills x 0 to 66 and the glyph 66 to 91, together the star viewport's 91-pixel
    // width.
    mStarCountText->SetRect(0, 0, kNumberW, kStarsH);
    mStarCountText->SetAlignment(DisplayContext::kAlignRight);
    mStarCountText->SetViewport(mStarsViewport);
    mStarGlyphText->SetRect(kNumberW, 0, kGlyphW, kStarsH);
    mStarGlyphText->SetAlignment(DisplayContext::kAlignRight);
    mStarGlyphText->SetCaption(new String(u" s"), false);
    mStarGlyphText->SetViewport(mStarsViewport);

    const String* name = EntryPoint::GetString(PackageIds::kMenuTexts, kFirstCityName + mCity);
    mName = name != nullptr ? *name : String();
    const TWFacade* facade = TWFacade::Get();
    const CircuitCity* city =
        facade != nullptr ? facade->GetCity(static_cast<CircuitTypes::Cities>(mCity)) : nullptr;
    const int32_t stars = city != nullptr ? city->GetStars() : 0;
    const int32_t maximum = city != nullptr ? city->GetMaxStars() : 0;
    // 3 of 10 stars gives "3/10"; a missing city gives "0/0". UpdateLayout shows this string until
    // InitializeLayout runs again.
    mStars = String(stars) + u"/" + String(maximum);
}

void EventCitySelection::UpdateLayout() {
    const bool unlocked = IsCityUnlocked();
    const bool selected = IsSelected();
    Place(*mLook.viewport, *this, selected);
    Place(*mLockIcon, *this, !unlocked);
    Place(*mNewMarker, *this, IsCityNew());
    Place(*mNameViewport, *this, true);
    Place(*mStarsViewport, *this, true);
    if (selected) {
        // The selected look is drawn over the row; what the row says stays over it.
        if (mNewMarker->GetViewport() == this) {
            mNewMarker->BringToFront();
        }
        mNameViewport->BringToFront();
        mStarsViewport->BringToFront();
    }
    // An unlocked city uses one name font whether or not it is selected; a locked city switches
    // between its selected and plain locked fonts.
    mNameText->SetFont(mFonts[unlocked ? kName : (selected ? kNameLockedSelected : kNameLocked)]);
    SetCaptionAndFit(*mNameText, &mName);
    mNameViewport->SetTopLeft(
        static_cast<int16_t>(Layout(&Constants::eventListMenuEventTemplateSelectionCityTextXFct)),
        kNameY);
    mStarCountText->SetFont(
        mFonts[unlocked ? kStars : (selected ? kStarsLockedSelected : kStarsLocked)]);
    // The glyph's font follows only the lock state, while the count also follows the selection.
    mStarGlyphText->SetFont(mFonts[unlocked ? kStars : kStarsLocked]);
    // Each layout gives the count caption a fresh copy of the star string.
    mStarCountText->SetCaption(new String(mStars), false);
    mStarsViewport->SetTopLeft(
        static_cast<int16_t>(Layout(&Constants::eventListMenuEventTemplateSelectionNumberTextXFct)),
        kStarsY);
    // Only one of the two icons is positioned: the lock for a locked city, the marker for an
    // unlocked one.
    if (!unlocked) {
        mLockIcon->SetTopLeft(
            static_cast<int16_t>(
                Layout(&Constants::eventListMenuEventTemplateSelectionCityLockedIconSpriteXFct)),
            kLockY);
    } else {
        mNewMarker->SetTopLeft(
            static_cast<int16_t>(
                Layout(&Constants::eventListMenuEventTemplateSelectionCityNewIconTextXFct)),
            kNewY);
    }
    SetSize(static_cast<int16_t>(W()), kHeight);
}

void EventCitySelection::Unload() {
    // Once unloaded, the row holds no package fonts until GetEntryPoints runs again.
    for (const Font*& font : mFonts) {
        font = nullptr;
    }
    // The selected look's pieces are detached one by one, and then its viewport is detached too.
    for (IndexedSprite* piece : mLook.pieces) {
        Detach(piece);
    }
    Detach(mNewMarker);
    Detach(mNameText);
    Detach(mStarCountText);
    Detach(mStarGlyphText);
    Detach(mNameViewport);
    Detach(mStarsViewport);
    Detach(mLockIcon);
    Detach(mLook.viewport);
}
