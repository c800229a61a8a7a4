#pragma once

#include "game/CommandIds.h"
#include "menus/lists/ListMenuSelection.h"

class Bitmap;
class Song;

// A song row of the song list: title (top-left), band (centre-left), the best score when
// there is one (bottom-left), one "*" per star of the best rating (bottom-right), the command
// 251 + song id, and the downloaded-song icon at (3, 18) only for a song of an installed pack
// (type 3), re-checked at every layout update. The song belongs to the song manager.
class SongListSelection : public ListMenuSelection {
public:
    static constexpr int32_t kFirstSongCommand = CommandIds::cmdFirstSongCommand;
    static constexpr int32_t kInstalledPackType = 3;

    // `icon` (may be null) is the downloaded-song picture of the song list's package.
    SongListSelection(const Song& song, Bitmap* icon);

    void Initialize() override;
    void UpdateLayout() override;
    // The selected font while the row is selected, the unselected one otherwise.
    const Font* GetTopLeftTextFont() override;
    // Detaches the icon (the row is being freed).
    void OnDelete() override;

    const Song& GetSong() const { return mSong; }
    bool IsIconShown() const;

private:
    const Song& mSong;
    Bitmap* mIconBitmap;
    Sprite* mIcon = nullptr;
};
