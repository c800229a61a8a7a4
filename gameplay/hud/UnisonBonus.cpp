/*
 * Runs the unison bonus banner as a four-state timed sequence. GetEntryPoints takes the nodes from
 * the HUD package. StartAnim builds the banner's scene nodes for the assigned instruments and
 * starts the entry. Update lights icons, and StopAnim asks for the hold. OnTime advances the
 * states on the summed dt in mElapsed: entry, a hold, then the reversed animation leaving. Reset
 * strips every node the banner inserted. The meter is registered in global time only while a phase
 * needs ticks.
 */
#include "gameplay/hud/UnisonBonus.h"

#include "gameplay/hud/HudEntries.h"
#include "gameplay/hud/HudNodes.h"
#include "graphics/RenderState.h"

UnisonBonus::~UnisonBonus() {
    UnRegisterInGlobalTime();
}

void UnisonBonus::GetEntryPoints() {
    // Layout of the entries: 29 slot parent, 30-33 four-slot groups, 34-36 three-slot groups, 37
    // frame, 38-41 and 42-44 their positions, 45 onwards icon nodes, 49 banner, 50 onwards icon
    // appearances, 54 lit, 55 unlit, 56 animation, 57 root.
    if (!HudEntries::Check("unison bonus", kHudPackage,
                           {{29, 36, GroupNode::kTypeId},
                            {37, 49, TranslationNode::kTypeId},
                            {50, 53, Appearance::kTypeId},
                            {54, 55, Texture::kTypeId},
                            {56, 56, VnNodeAnimation::kTypeId},
                            {57, 57, GroupNode::kTypeId}})) {
        return;
    }
    mAnimation = hudnodes::AnimationOf(kHudPackage, 56);
    mBanner = EntryPoint::GetTranslationNode(kHudPackage, 49);
    mLitTexture = EntryPoint::GetTexture(kHudPackage, 54);
    mUnlitTexture = EntryPoint::GetTexture(kHudPackage, 55);
    for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
        mIcons[i] = EntryPoint::GetAppearance(kHudPackage, 50 + i);
        mIconNodes[i] = EntryPoint::GetTranslationNode(kHudPackage, 45 + i);
    }
    mRoot = EntryPoint::GetGroupNode(kHudPackage, 57);
    mSlotParent = EntryPoint::GetGroupNode(kHudPackage, 29);
    mFrame = EntryPoint::GetTranslationNode(kHudPackage, 37);
    for (int32_t s = 0; s < 4; ++s) {
        mEvenSlots[s] = EntryPoint::GetGroupNode(kHudPackage, 30 + s);
        mEvenPositions[s] = EntryPoint::GetTranslationNode(kHudPackage, 38 + s);
    }
    for (int32_t s = 0; s < 3; ++s) {
        mOddSlots[s] = EntryPoint::GetGroupNode(kHudPackage, 34 + s);
        mOddPositions[s] = EntryPoint::GetTranslationNode(kHudPackage, 42 + s);
    }
}

void UnisonBonus::SetParentSceneGraph(GroupNode* parent) {
    hudnodes::Insert(parent, mRoot);
}

void UnisonBonus::SetIconsLit(bool lit) {
    // The flag and the texture change together, so IsLit matches what is drawn.
    for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
        mLit[i] = lit;
        if (mIcons[i] != nullptr) {
            mIcons[i]->SetTexture(0, lit ? mLitTexture : mUnlitTexture);
        }
    }
}

void UnisonBonus::Initialize() {
    SetIconsLit(false);
}

void UnisonBonus::Reset() {
    mElapsed = 0;
    // Reset leaves global time registration to its callers.
    mState = kIdle;
    for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
        mAssigned[i] = false;
        mSlot[i] = -1;
    }
    // Emptying these groups takes out the frame, banner, positions and icon nodes that StartAnim
    // inserted, so each StartAnim builds the banner anew.
    hudnodes::Empty(mRoot);
    hudnodes::Empty(mSlotParent);
    for (GroupNode* slot : mEvenSlots) {
        hudnodes::Empty(slot);
    }
    for (GroupNode* slot : mOddSlots) {
        hudnodes::Empty(slot);
    }
    SetIconsLit(false);
}

void UnisonBonus::StartAnim(const bool* assigned) {
    Reset();
    int32_t count = 0;
    for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
        // A null array counts as no instrument assigned. Then only the frame and banner come in.
        mAssigned[i] = assigned != nullptr && assigned[i];
        count += mAssigned[i] ? 1 : 0;
    }
    hudnodes::Insert(mRoot, mFrame);
    // One or two players are moved in by a slot. Two take slots 1 and 2 of the four-slot layout;
    // one takes slot 1 of three. Three take slots 0 to 2 of three, and four take 0 to 3 of four.
    const int32_t offset = count <= 2 ? 1 : 0;
    mOddLayout = count % 2 == 1;
    GroupNode* const* slots = mOddLayout ? mOddSlots : mEvenSlots;
    TranslationNode* const* positions = mOddLayout ? mOddPositions : mEvenPositions;
    const int32_t slotCount = mOddLayout ? 3 : 4;
    hudnodes::Insert(mSlotParent, mBanner);
    int32_t n = 0;
    for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
        if (!mAssigned[i]) {
            continue;
        }
        const int32_t slot = n + offset;
        ++n;
        if (slot >= slotCount) {
            continue;
        }
        mSlot[i] = slot;
        hudnodes::Insert(slots[slot], mIconNodes[i]);
        hudnodes::Insert(mSlotParent, positions[slot]);
    }
    // The icons are drawn with nearest filtering while the banner moves. OnTime switches to linear
    // at 368 ms.
    hudnodes::Filter(mLitTexture, Texture::kNearest);
    hudnodes::Filter(mUnlitTexture, Texture::kNearest);
    hudnodes::Restart(mAnimation);
    mState = kComingIn;
    RegisterInGlobalTime();
    // mElapsed is zeroed after registering, so the entry times count from this call.
    mElapsed = 0;
}

void UnisonBonus::Update(int32_t instrument) {
    if (instrument < 0 || instrument >= TWTypes::kInstrumentCount) {
        return;
    }
    mLit[instrument] = true;
    if (mIcons[instrument] != nullptr) {
        mIcons[instrument]->SetTexture(0, mLitTexture);
    }
}

void UnisonBonus::StopAnim() {
    RegisterInGlobalTime();
    // After a finished entry, the hold starts now and lasts 1000 ms. Otherwise mElapsed keeps
    // running, so the hold ends 1000 ms after StartAnim. For example, a stop at 150 ms waits out
    // the entry and leaves at the first tick past 1000.
    if (mState == kIdle) {
        mState = kHolding;
        mElapsed = 0;
    } else {
        mState = kStopDuringEntry;
    }
}

void UnisonBonus::OnTime(int32_t, int32_t dt) {
    mElapsed += dt;
    switch (mState) {
    case kComingIn:
    case kLeaving:
        if (mElapsed >= 368) {
            hudnodes::Filter(mLitTexture, Texture::kLinear);
            hudnodes::Filter(mUnlitTexture, Texture::kLinear);
        }
        if (mElapsed > 400) {
            // Only a finished exit strips the nodes. A finished entry keeps the banner on screen,
            // idle, until StopAnim.
            if (mState == kLeaving) {
                Reset();
            }
            mState = kIdle;
            hudnodes::Stop(mAnimation);
            UnRegisterInGlobalTime();
        }
        break;
    case kHolding:
        if (mElapsed > 1000) {
            // The leave is the entry animation played backwards over 400 ms.
            hudnodes::Reverse(mAnimation, 400);
            mState = kLeaving;
            mElapsed = 0;
        }
        break;
    case kStopDuringEntry:
        if (mElapsed > 400) {
            // The hold continues on the same mElapsed, with the entry animation stopped.
            mState = kHolding;
            hudnodes::Stop(mAnimation);
        }
        break;
    case kIdle:
        break;
    }
}

void UnisonBonus::Unload() {
    UnRegisterInGlobalTime();
    hudnodes::Stop(mAnimation);
    // Reset and SetIconsLit run before the pointers are cleared, since both need the nodes and
    // textures. The icons are handed back lit and nearest-filtered.
    Reset();
    SetIconsLit(true);
    hudnodes::Filter(mLitTexture, Texture::kNearest);
    hudnodes::Filter(mUnlitTexture, Texture::kNearest);
    mAnimation = nullptr;
    mBanner = nullptr;
    mLitTexture = nullptr;
    mUnlitTexture = nullptr;
    for (int32_t i = 0; i < TWTypes::kInstrumentCount; ++i) {
        mIcons[i] = nullptr;
        mIconNodes[i] = nullptr;
    }
    mRoot = nullptr;
    mSlotParent = nullptr;
    mFrame = nullptr;
    for (int32_t s = 0; s < 4; ++s) {
        mEvenSlots[s] = nullptr;
        mEvenPositions[s] = nullptr;
    }
    for (int32_t s = 0; s < 3; ++s) {
        mOddSlots[s] = nullptr;
        mOddPositions[s] = nullptr;
    }
}
