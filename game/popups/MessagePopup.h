#pragma once

#include "game/popups/Popup.h"
#include "songs/PackageIdsGenerated.h"

class Text;

// A popup showing a message: the text (entry 1 of the message content package) in the two
// message fonts of the menu fonts package (markup "<1>" switches to the second), the content
// as high as the text.
class MessagePopup : public Popup {
public:
    static constexpr PackageId kContentPackage = PackageIds::kMessagePopup;
    static constexpr int32_t kMessageFont = MenuFontsEntries::kMessage;
    static constexpr int32_t kHighlightFont = MenuFontsEntries::kMessageHighlight;

    MessagePopup() = default;
    ~MessagePopup() override;

    // Copies the message (null: empty).
    void SetString(const String* text);
    const String* GetMessage() const override { return &mMessage; }
    PackageId GetContentPackageId() const override { return kContentPackage; }
    void GetEntryPoints() override;
    void InitializeContent() override;
    void Unload() override;
    Text* GetMessageText() const { return mMessageText; }

protected:
    // The two message fonts; the text's height becomes one line.
    static void SetMultiFont(Text* text);

    String mMessage;
    Text* mMessageText = nullptr;
};
