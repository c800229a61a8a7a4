#pragma once

#include <cstdint>

#include "game/CommandIds.h"
#include "graphics/Selection.h"

class Font;
class IndexedSprite;
class Shape;
class SongPack;
class String;
class Text;

// One row of the song-pack store: a selection whose command is 251 + the pack id, showing the
// pack's title (the part before its first " - " on the first line, the rest on the second),
// its size in whole megabytes, whether it is installed, free or not, a status icon by pack
// type and a "new" badge on the first five packs of the store order still in the store.
//
// The row reads its fonts, icons and texts from the store package (and the badge's text and
// font from the shared menu packages) when GetEntryPoints runs; a package without them leaves
// those parts out (a text without a font draws nothing). The pack is not owned and must
// outlive the row, or the row must be told of a change through OnSongPackUpdate. The row owns
// every component it builds; deleting the row frees them. Main thread only.
class StoreListSelection : public Selection {
public:
    static constexpr int16_t kHeight = 62;
    static constexpr int16_t kWidth = 312;
    static constexpr int32_t kFirstRowCommand = CommandIds::cmdFirstSongCommand;

    explicit StoreListSelection(const SongPack* pack);
    ~StoreListSelection() override;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;

    // Takes the fonts, status icons and texts from the loaded packages.
    void GetEntryPoints();
    // Builds the row's texts, icon and badge from the pack, sets the command, lays out.
    void Initialize();
    void InitializeLayout();
    // Fonts by selection, icon frame, badge presence, positions.
    void UpdateLayout();
    // The pack changed: the row is built again from it.
    void OnSongPackUpdate();

    const SongPack* GetSongPack() const { return mPack; }
    const Text* GetTopLeftText() const { return mTopLeft; }
    const Text* GetCentreLeftText() const { return mCentreLeft; }
    const Text* GetBottomLeftText() const { return mBottomLeft; }
    const Text* GetBottomRightText() const { return mBottomRight; }
    const IndexedSprite* GetStatusIcon() const { return mStatusIcon; }
    const Text* GetBadge() const { return mBadge; }
    bool IsBadgeShown() const;
    const Font* GetTopLeftTextFont() const;
    const Font* GetBottomTextFont() const;

    // The first line of a title (up to its first " - ", or all of it) and the rest.
    static String TitleFirstLine(const String& title);
    static String TitleSecondLine(const String& title);
    // The status icon's frame for a pack type.
    static int32_t StatusFrame(int32_t packType);

private:
    Text* NewText(int16_t x, int16_t y, int16_t width);
    static void SetCaption(Text* text, const String& caption);

    const SongPack* mPack;
    const Font* mTopLeftFont = nullptr;
    const Font* mTopLeftSelectedFont = nullptr;
    const Font* mBottomFont = nullptr;
    const Font* mBottomSelectedFont = nullptr;
    const Font* mBadgeFont = nullptr;
    const String* mSizeUnit = nullptr;
    const String* mStatusTexts[3] = {nullptr, nullptr, nullptr};
    const String* mBadgeText = nullptr;
    Shape* mBackground = nullptr;
    Text* mTopLeft = nullptr;
    Text* mCentreLeft = nullptr;
    Text* mBottomLeft = nullptr;
    Text* mBottomRight = nullptr;
    IndexedSprite* mStatusIcon = nullptr;
    Text* mBadge = nullptr;
};
