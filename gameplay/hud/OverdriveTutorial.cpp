/*
 * Runs the overdrive hint as a repeating timed cycle on the global clock. StartOverdriveTutorial
 * registers for ticks and restarts the intro animation. OnTime adds each tick's milliseconds to
 * mElapsed, stops the intro after 400 ms, inserts the prompt nodes once kShowFromMs is reached,
 * and empties the groups and restarts the count after kCycleMs. GetEntryPoints fills the node and
 * animation pointers, and Unload undoes the registration, animations and texture filtering.
 */
#include "gameplay/hud/OverdriveTutorial.h"

#include "gameplay/hud/HudEntries.h"
#include "gameplay/hud/HudNodes.h"

// Unregisters so the global clock stops calling OnTime on this object once it is destroyed.
OverdriveTutorial::~OverdriveTutorial() {
    UnRegisterInGlobalTime();
}

void OverdriveTutorial::GetEntryPoints() {
    // Both packages must pass their checks. If either fails, the method returns before any pointer
    // is taken, so every entry stays null.
    if (!HudEntries::Check("overdrive tutorial", kRootPackage, {{0, 0, GroupNode::kTypeId}}) ||
        !HudEntries::Check("overdrive tutorial", kHudPackage,
                           {{5, 5, GroupNode::kTypeId},
                            {15, 15, TranslationNode::kTypeId},
                            {17, 18, TranslationNode::kTypeId},
                            {24, 25, VnNodeAnimation::kTypeId},
                            {26, 26, Texture::kTypeId}})) {
        return;
    }
    mIntroAnimation = hudnodes::AnimationOf(kHudPackage, 24);
    mPromptAnimation = hudnodes::AnimationOf(kHudPackage, 25);
    mRoot = EntryPoint::GetGroupNode(kRootPackage, 0);
    mPromptGroup = EntryPoint::GetGroupNode(kHudPackage, 5);
    // Slots 0 and 1 (entries 17 and 18) go into the prompt group, and slot 2 (entry 15) goes
    // straight under the root, as ShowOverdriveTutorial lays them out.
    mPromptNodes[0] = EntryPoint::GetTranslationNode(kHudPackage, 17);
    mPromptNodes[1] = EntryPoint::GetTranslationNode(kHudPackage, 18);
    mPromptNodes[2] = EntryPoint::GetTranslationNode(kHudPackage, 15);
    mTexture = EntryPoint::GetTexture(kHudPackage, 26);
}

void OverdriveTutorial::SetParentSceneGraph(GroupNode* parent) {
    hudnodes::Insert(parent, mRoot);
}

// Clearing mPromptShown here lets OnTime show the prompt again in the next cycle.
void OverdriveTutorial::EmptyGroups() {
    hudnodes::Empty(mRoot);
    hudnodes::Empty(mPromptGroup);
    mPromptShown = false;
}

void OverdriveTutorial::Reset() {
    EmptyGroups();
}

void OverdriveTutorial::StartOverdriveTutorial() {
    // A second start while running keeps the current cycle: mElapsed is not reset and the intro is
    // not restarted.
    if (mInProgress) {
        return;
    }
    mElapsed = 0;
    RegisterInGlobalTime();
    hudnodes::Restart(mIntroAnimation);
    mIntroRunning = true;
    EmptyGroups();
    // Linear filtering holds only while the tutorial runs; Unload sets the texture back to
    // nearest.
    hudnodes::Filter(mTexture, Texture::kLinear);
    mInProgress = true;
}

void OverdriveTutorial::StopOverdriveTutorial() {
    if (!mInProgress) {
        return;
    }
    hudnodes::Stop(mPromptAnimation);
    mInProgress = false;
    EmptyGroups();
    UnRegisterInGlobalTime();
}

void OverdriveTutorial::ShowOverdriveTutorial() {
    // Emptying first means repeated calls never insert the same nodes twice.
    EmptyGroups();
    hudnodes::Insert(mRoot, mPromptNodes[2]);
    hudnodes::Insert(mPromptGroup, mPromptNodes[0]);
    hudnodes::Insert(mPromptGroup, mPromptNodes[1]);
    hudnodes::Restart(mPromptAnimation);
    mPromptShown = true;
}

void OverdriveTutorial::OnTime(int32_t, int32_t dt) {
    // mElapsed grows even when stopped, but StartOverdriveTutorial zeroes it before the next run.
    mElapsed += dt;
    if (!mInProgress) {
        return;
    }
    // mIntroRunning is set only by StartOverdriveTutorial, so the intro plays in the first cycle
    // alone.
    if (mIntroRunning && mElapsed > 400) {
        hudnodes::Stop(mIntroAnimation);
        mIntroRunning = false;
    }
    // The end of the cycle is tested before the show step, so a tick that lands past 8528 ms hides
    // the prompt. With 16 ms ticks, the prompt appears at the first tick with mElapsed of at least
    // 6397. It is cleared at the first tick above 8528, and mElapsed then restarts from 0.
    if (mElapsed > kCycleMs) {
        EmptyGroups();
        mElapsed = 0;
    } else if (mElapsed >= kShowFromMs && !mPromptShown) {
        ShowOverdriveTutorial();
    }
}

void OverdriveTutorial::Unload() {
    UnRegisterInGlobalTime();
    hudnodes::Stop(mIntroAnimation);
    hudnodes::Stop(mPromptAnimation);
    mIntroAnimation = nullptr;
    mPromptAnimation = nullptr;
    EmptyGroups();
    hudnodes::Filter(mTexture, Texture::kNearest);
    mRoot = nullptr;
    mPromptGroup = nullptr;
    for (TranslationNode*& node : mPromptNodes) {
        node = nullptr;
    }
    mTexture = nullptr;
    mInProgress = false;
    mIntroRunning = false;
}
