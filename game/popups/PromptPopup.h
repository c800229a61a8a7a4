#pragma once

#include <cstdint>
#include <vector>

#include "game/popups/Popup.h"
#include "songs/PackageIdsGenerated.h"

class Font;
class Scroller;
class Selection;
class Text;

// A popup with a message above a column of choices: one selection per choice, 280 x 44
// pixels, of subtype 9, carrying the choice's command (stored in 16 bits) and a centred label
// taken by text id from the prompt texts package. The choices are stacked in the content
// package's scroller (entry 4) in the label font (entry 5); they start 13 pixels below the
// message, or 13 pixels below the top when there is no message.
class PromptPopup : public Popup {
public:
    static constexpr PackageId kContentPackage = PackageIds::kPromptPopup;
    static constexpr PackageId kLabelsPackage = PackageIds::kPromptLabels;
    static constexpr int32_t kChoiceWidth = 280;
    static constexpr int32_t kChoiceHeight = 44;
    static constexpr int32_t kChoiceGap = 13;
    static constexpr int32_t kChoiceSubtype = 9;

    // The choices' label text ids and commands, `count` of each (copied; null reads as 0).
    PromptPopup(int32_t count, const int32_t* textIds, const int32_t* commands);
    ~PromptPopup() override;

    // Copies the message (null: empty).
    void SetString(const String* text);
    const String* GetMessage() const override { return &mMessage; }
    PackageId GetContentPackageId() const override { return kContentPackage; }
    void GetEntryPoints() override;
    void InitializeContent() override;
    void Unload() override;
    int32_t GetPopupBottomOffset() const override { return kChoiceGap; }
    // The component that vertical pen drags over the popup scroll.
    Scroller* GetPenMoveVScrollingComponent() const { return mScroller; }
    Text* GetMessageText() const { return mMessageText; }

    int32_t GetChoiceCount() const { return static_cast<int32_t>(mCommands.size()); }
    const std::vector<int32_t>& GetChoiceTextIds() const { return mTextIds; }
    const std::vector<int32_t>& GetChoiceCommands() const { return mCommands; }
    const std::vector<Selection*>& GetChoiceSelections() const { return mSelections; }

protected:
    // The message caption; answers the top of the choices.
    int32_t InitializeText();
    void CreatePromptSelections();

private:
    void ReleaseSelections();

    String mMessage;
    std::vector<int32_t> mTextIds;
    std::vector<int32_t> mCommands;
    std::vector<Selection*> mSelections;
    Text* mMessageText = nullptr;
    Scroller* mScroller = nullptr;
    const Font* mLabelFont = nullptr;
};
