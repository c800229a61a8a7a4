/*
 * Adds an animated ellipsis under the message popup's text. GetEntryPoints takes it from entry 2
 * of the content package, and InitializeContent centres it below the message and makes the content
 * tall enough for both. OnTime advances it one step per 300 ms, but only while the popup is shown.
 * Unload detaches and releases the ellipsis before the base unloads.
 */
#include "game/popups/RequestPopup.h"

#include "framework/ObjectManager.h"
#include "game/PackageEntries.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/MetaPackage.h"

RequestPopup::~RequestPopup() {
    RequestPopup::Unload();
}

void RequestPopup::GetEntryPoints() {
    MessagePopup::GetEntryPoints();
    mEllipsisText = PackageEntries::As<Text>(
        mContentHandle != nullptr ? mContentHandle->GetPackage() : nullptr, 2);
}

void RequestPopup::InitializeContent() {
    MessagePopup::InitializeContent();
    // If any part is missing, the base layout stays as it is.
    if (mEllipsisText == nullptr || mMessageText == nullptr || mContent == nullptr) {
        return;
    }
    mEllipsisText->SetViewport(mContent);
    // The caption is set before the centring below reads the text's width.
    UpdateEllipsis();
    mEllipsisText->SetTopLeft(
        static_cast<int16_t>((mMessageText->GetWidth() - mEllipsisText->GetWidth()) / 2),
        mMessageText->GetHeight());
    mContent->SetSize(mContent->GetWidth(),
                      static_cast<int16_t>(mMessageText->GetHeight() + mEllipsisText->GetHeight()));
}

void RequestPopup::UpdateEllipsis() {
    static const char16_t* const kDots[kSteps] = {u"", u".", u". .", u". . ."};
    // An out-of-range step falls back to the empty caption.
    mEllipsis = String(kDots[mStep >= 0 && mStep < kSteps ? mStep : 0]);
    if (mEllipsisText != nullptr) {
        mEllipsisText->SetCaption(new String(mEllipsis), false);
    }
}

void RequestPopup::Shown() {
    RegisterInGlobalTime();
    MessagePopup::Shown();
}

void RequestPopup::OnTime(int32_t total, int32_t elapsed) {
    // In any state other than shown, time goes to the base popup.
    if (mState != kShown) {
        MessagePopup::OnTime(total, elapsed);
        return;
    }
    mElapsed += elapsed;
    if (mElapsed >= kEllipsisStepMs) {
        // One period is taken off and the rest kept, so each tick gives at most one step: 650 ms
        // in one tick leaves 350. The step wraps from 3 to 0.
        mElapsed -= kEllipsisStepMs;
        mStep = (mStep + 1) % kSteps;
        UpdateEllipsis();
    }
}

void RequestPopup::Unload() {
    if (mEllipsisText != nullptr) {
        mEllipsisText->SetViewport(nullptr);
        Text* ellipsis = mEllipsisText;
        SafeRelease(ellipsis);
        mEllipsisText = nullptr;
    }
    MessagePopup::Unload();
}
