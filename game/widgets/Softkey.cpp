/*
 * Forwards each soft-key operation to the bound selection, checking the binding every time so an
 * unbound key is inert; the label is found on each call as the indexed sprite at child 1 of the
 * selection.
 */
#include "game/widgets/Softkey.h"

#include "framework/ClassRecord.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"

namespace {

constexpr int kLabelChild = 1;

// Null when there is no selection, when it has no child 1, or when that child is not an indexed
// sprite.
IndexedSprite* Label(Selection* selection) {
    if (selection == nullptr || selection->GetChildCount() <= kLabelChild) {
        return nullptr;
    }
    return AsKind<IndexedSprite>(selection->GetChild(kLabelChild));
}

} // namespace

void Softkey::Initialize(Type, Selection* selection) {
    mSelection = selection;
}

int32_t Softkey::GetCommand() const {
    return mSelection != nullptr ? mSelection->GetCommand() : 0;
}

// The command is narrowed to 16 bits on the way in, so GetCommand gives back only the low half,
// sign-extended.
void Softkey::SetCommand(int32_t command) {
    if (mSelection != nullptr) {
        mSelection->SetCommand(static_cast<int16_t>(command));
    }
}

// Visibility follows the enabled state, so a disabled key is also hidden and takes no tap.
void Softkey::SetEnabled(bool enabled) {
    if (mSelection != nullptr) {
        mSelection->SetEnabledState(enabled);
        mSelection->SetVisible(enabled);
    }
}

bool Softkey::IsEnabled() const {
    return mSelection != nullptr && mSelection->IsEnabled();
}

void Softkey::SetPushed(bool pushed) {
    if (mSelection != nullptr && mSelection->IsEnabled()) {
        mSelection->SetPushedState(pushed);
    }
}

// A selection not yet placed in a viewport has nothing to come in front of, so the call is
// skipped.
void Softkey::BringToFront() {
    if (mSelection != nullptr && mSelection->GetViewport() != nullptr) {
        mSelection->BringToFront();
    }
}

void Softkey::SetIndexedSpriteFrameIndex(int32_t frame) {
    if (IndexedSprite* label = Label(mSelection)) {
        label->SetCurrentFrame(frame);
    }
}

// -1 marks a key with no label sprite.
int32_t Softkey::GetIndexedSpriteFrameIndex() const {
    const IndexedSprite* label = Label(mSelection);
    return label != nullptr ? label->GetCurrentFrame() : -1;
}

// SetCommand is applied before SetEnabled; both do nothing for an unbound key.
void Softkey::Update(Softkey* softkey, int32_t command, bool enabled) {
    if (softkey != nullptr) {
        softkey->SetCommand(command);
        softkey->SetEnabled(enabled);
    }
}
