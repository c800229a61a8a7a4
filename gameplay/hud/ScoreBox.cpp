/*
 * Shows the score in the score box package's text. Update formats the points into the fixed
 * caption buffer and hands the text a new String of it, and the viewport hangs under the parent
 * viewport until Unload detaches it. Both entries stay null unless the package check passes, and
 * each use tests for that.
 */
#include "gameplay/hud/ScoreBox.h"

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "game/ApplicationLanguage.h"
#include "game/TWUtils.h"
#include "gameplay/hud/HudEntries.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"

void ScoreBox::GetEntryPoints() {
    if (!HudEntries::Check("score box", kPackage,
                           {{0, 0, Viewport::kTypeId}, {1, 1, Text::kTypeId}})) {
        return;
    }
    mViewport = EntryPoint::GetViewport(kPackage, 0);
    mText = EntryPoint::GetText(kPackage, 1);
}

void ScoreBox::SetParentViewport(Viewport& parent) {
    if (mViewport != nullptr) {
        mViewport->SetViewport(&parent);
    }
}

void ScoreBox::Update(int32_t points) {
    mPoints = points;
    TWUtils::ClearScoreCaption(mCaption, kCaptionUnits);
    TWUtils::BuildScoreCaption(mCaption, points, kCaptionUnits, GetApplicationLanguage());
    // The caption is built even without a text, so GetCaption still returns it.
    if (mText != nullptr) {
        mText->SetCaption(new String(mCaption), true);
    }
}

void ScoreBox::Unload() {
    if (mViewport != nullptr) {
        mViewport->SetViewport(nullptr);
    }
    // Both belong to the score box package, which releases them with itself.
    mViewport = nullptr;
    mText = nullptr;
}
