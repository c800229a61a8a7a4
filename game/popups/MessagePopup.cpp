/*
 * Fills a popup's content with a message. GetEntryPoints looks up the text entry of the loaded
 * content package, InitializeContent lays the copied message out in it with the message fonts and
 * sizes the content to it, and Unload forgets that entry before the base class releases the
 * packages.
 */
#include "game/popups/MessagePopup.h"

#include "game/PackageEntries.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/MetaPackage.h"

MessagePopup::~MessagePopup() {
    MessagePopup::Unload();
}

void MessagePopup::Unload() {
    // Cleared first, since the text is an entry of the content package that Popup::Unload
    // releases.
    mMessageText = nullptr;
    Popup::Unload();
}

void MessagePopup::SetString(const String* text) {
    mMessage = text != nullptr ? String(*text) : String();
}

void MessagePopup::GetEntryPoints() {
    Popup::GetEntryPoints();
    mMessageText = PackageEntries::As<Text>(
        mContentHandle != nullptr ? mContentHandle->GetPackage() : nullptr, 1);
}

void MessagePopup::SetMultiFont(Text* text) {
    const Font* fonts[2] = {PackageEntries::As<Font>(kFontsPackage, kMessageFont),
                            PackageEntries::As<Font>(kFontsPackage, kHighlightFont)};
    if (fonts[0] == nullptr) {
        return;
    }
    // Without the highlight font only the message font is set.
    text->SetMultipleFonts(fonts, fonts[1] != nullptr ? 2 : 1);
    text->SetSize(text->GetWidth(),
                  static_cast<int16_t>(text->GetLineHeight() - fonts[0]->GetLeading()));
}

void MessagePopup::InitializeContent() {
    if (mMessageText == nullptr) {
        return;
    }
    SetMultiFont(mMessageText);
    mMessageText->SetCaption(new String(mMessage), true);
    if (mContent != nullptr) {
        mContent->SetSize(mContent->GetWidth(), mMessageText->GetHeight());
    }
}
