/*
 * Builds the prompt's layout from its content package. GetEntryPoints fetches the message text,
 * the scroller and the label font. InitializeContent then captions the message, sizes the scroller
 * to one 44-pixel row per choice below it, fills the scroller with newly created selections and
 * grows the content to hold both. Text ids and commands are copied at construction into parallel
 * vectors, and the choice count is the size of the commands vector. The selections made here are
 * released on every re-initialization and on Unload, which also forgets the package entries.
 */
#include "game/popups/PromptPopup.h"

#include "framework/ObjectManager.h"
#include "game/PackageEntries.h"
#include "game/widgets/VerticalScroller.h"
#include "graphics/DisplayContext.h"
#include "graphics/Font.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/MetaPackage.h"

// Each non-null array must hold at least `count` entries; a count of 0 or less gives no choices.
PromptPopup::PromptPopup(int32_t count, const int32_t* textIds, const int32_t* commands) {
    for (int32_t i = 0; i < count; ++i) {
        mTextIds.push_back(textIds != nullptr ? textIds[i] : 0);
        mCommands.push_back(commands != nullptr ? commands[i] : 0);
    }
}

PromptPopup::~PromptPopup() {
    // The qualified call binds statically to this class's Unload.
    PromptPopup::Unload();
}

void PromptPopup::SetString(const String* text) {
    mMessage = text != nullptr ? String(*text) : String();
}

void PromptPopup::GetEntryPoints() {
    Popup::GetEntryPoints();
    Package* content = mContentHandle != nullptr ? mContentHandle->GetPackage() : nullptr;
    mMessageText = PackageEntries::As<Text>(content, 1);
    mScroller = PackageEntries::As<Scroller>(content, 4);
    mLabelFont = PackageEntries::As<Font>(content, 5);
}

int32_t PromptPopup::InitializeText() {
    if (mMessageText == nullptr) {
        return kChoiceGap;
    }
    mMessageText->SetCaption(new String(mMessage), true);
    // The caption is set even when the message is empty. A message 40 pixels high puts the choices
    // at 53; an empty one puts them at 13.
    return mMessage.IsEmpty() ? kChoiceGap : mMessageText->GetHeight() + kChoiceGap;
}

void PromptPopup::InitializeContent() {
    // Releasing first keeps a repeated initialization from stacking a second set of selections in
    // the scroller.
    ReleaseSelections();
    const int32_t top = InitializeText();
    if (mScroller == nullptr) {
        return;
    }
    const int32_t count = GetChoiceCount();
    mScroller->SetMaxNumElements(count);
    mScroller->SetNumElements(count);
    mScroller->SetTopLeft(mScroller->GetLeft(), static_cast<int16_t>(top));
    // Three choices give a 132-pixel column.
    mScroller->SetSize(mScroller->GetWidth(), static_cast<int16_t>(kChoiceHeight * count));
    CreatePromptSelections();
    VerticalScroller::Initialize(mScroller, 0, VerticalScroller::kBottom, 0, 0);
    if (mContent != nullptr) {
        // With a 53-pixel top and three choices, the content becomes 53 + 132 = 185 high.
        mContent->SetSize(mContent->GetWidth(), static_cast<int16_t>(top + mScroller->GetHeight()));
    }
}

void PromptPopup::CreatePromptSelections() {
    // Without a font, nothing is taken off each label's line height.
    const int32_t leading = mLabelFont != nullptr ? mLabelFont->GetLeading() : 0;
    for (int32_t i = 0; i < GetChoiceCount(); ++i) {
        auto* choice = new Selection();
        choice->SetEnabledState(true);
        choice->SetSubtypeCode(kChoiceSubtype);
        // The command is truncated to 16 bits here.
        choice->SetCommand(static_cast<int16_t>(mCommands[static_cast<size_t>(i)]));
        choice->SetRect(0, 0, kChoiceWidth, kChoiceHeight);
        choice->SetClipping(true);
        auto* label = new Text();
        label->SetFont(mLabelFont);
        const String* caption =
            PackageEntries::As<String>(kLabelsPackage, mTextIds[static_cast<size_t>(i)], 35);
        // A missing label entry gives an empty caption instead of a null.
        label->SetCaption(caption != nullptr ? new String(*caption) : new String(), true);
        label->SetAlignment(DisplayContext::kAlignCentre);
        label->SetSize(kChoiceWidth, static_cast<int16_t>(label->GetLineHeight() - leading));
        // The label becomes a child of its selection, so it is drawn inside the clipped choice
        // rect.
        label->SetViewport(choice);
        mSelections.push_back(choice);
        // Only reached from InitializeContent after mScroller was checked for null.
        mScroller->SetElementAt(i, choice);
    }
}

void PromptPopup::ReleaseSelections() {
    if (mScroller != nullptr) {
        // The scroller is emptied before the selections are freed, so it counts none of them
        // afterwards.
        mScroller->SetNumElements(0);
    }
    for (Selection*& choice : mSelections) {
        choice->SetViewport(nullptr);
        SafeRelease(choice);
    }
    mSelections.clear();
}

void PromptPopup::Unload() {
    ReleaseSelections();
    // The package's entries are only forgotten here, not freed, before the base unloads.
    mMessageText = nullptr;
    mScroller = nullptr;
    mLabelFont = nullptr;
    Popup::Unload();
}
