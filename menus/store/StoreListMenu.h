#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "menus/lists/ScrollerMenu.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/store/StoreProduct.h"

class SongPack;
class StoreListSelection;
class String;
class TimeSystem;
class Viewport;

// The song-pack store's list (scene 59 over package 0x400080): one row per pack of the song
// manager's store order (types 1, 2 and 3). On its first showing it asks the content server
// for the product list with the application's hourglass up and the list frozen, its ← still
// leaving the store (and cancelling the request) while the server is waited for; the arrived
// list is merged into the song manager's packs and the rows are built. The scene object
// remembers that the catalogue is loaded, so coming back from the download screen rebuilds
// the rows without a new request.
//
// A row opens its pack's popup: an installed pack offers deletion (no space check); any other
// pack first checks that three times its size is free on disk (else the "not enough space"
// message, whose key leaves the store) and then offers the download, which hands the pack to
// the song manager and opens the downloading screen (command 34). A pack named by an
// invitation opens its popup as soon as the list is built, or a "not found" message.
//
// Failures: a content-server error shows one of three messages (error code 3, code 2, any
// other; a server that could not be reached or did not answer in time gets code 3's) whose
// select key leaves the store (-68); the catalogue stays not loaded, so the next
// store screen asks again. A completion heard while nothing was requested changes nothing.
// Leaving the store (-68) or unloading cancels a running content-server request and takes the
// hourglass down.
//
// A long list (a catalogue at the size cap of a reply holds tens of thousands of products)
// is merged and its rows built over the ticks that follow the reply, a few milliseconds of
// the work each, with the hourglass up and the list frozen until the rows stand; coming back
// to the store and deleting a pack build the rows again the same way. Of a list longer than
// kWindowRows only a window of that many rows is built (rows stand at 16-bit positions, which
// would wrap after some five hundred rows): as the list scrolls near an end of the window,
// kWindowShift rows leave at the other end and as many are built on this one, the rows in
// view staying where they are (the scrollbar shows the place in the window). Main thread
// only.
class StoreListMenu : public SelectableScrollerMenu {
public:
    static constexpr int32_t kSceneId = 59;
    static constexpr uint32_t kPackage = packages::kStoreList;
    static constexpr int32_t kContentServerMsg = -96;
    static constexpr int32_t kNoRequest = -1;
    static constexpr int32_t kProductListRequested = 0;
    static constexpr int32_t kListing = 1; // the list is being made over ticks
    static constexpr int32_t kVisibleHeightCut = 28;
    // Texts of the store package.
    enum StoreText : int32_t {
        kDeletePaidPrompt = 23,
        kDeleteFreePrompt = 24,
        kDownloadPrompt = 27,
        kErrorCode3Text = 19,
        kErrorCode2Text = 31,
        kOtherErrorText = 20,
        kNoSpaceText = 21,
        kInviteNotFoundText = 29,
    };

    StoreListMenu();
    ~StoreListMenu() override;

    // Real time a tick spends on merging the list and building rows at most.
    static constexpr int32_t kListingBudgetMs = 5;
    // The rows built at most, how near an end of them the view may come before the window
    // moves, and by how many rows it moves.
    static constexpr int32_t kWindowRows = 480;
    static constexpr int32_t kWindowMargin = 120;
    static constexpr int32_t kWindowShift = 200;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t elapsed) override;
    void OnInitialized() override;
    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;
    void SerializeObjects(TransitionContext context) override;
    void UpdateScrollbar() override;

    // The rows again from the song manager's store order, at once.
    void UpdateStoreList();
    // The rows (and before them the arrived product list) are being made over ticks.
    bool IsListing() const { return mListing != nullptr; }
    // The packs of the store order, and the place among them of the first row built.
    int32_t GetStorePackCount() const { return static_cast<int32_t>(mStorePacks.size()); }
    int32_t GetWindowStart() const { return mWindowStart; }
    // Appends a row for the pack.
    void AddStoreSelectionToScroller(const SongPack& pack);

    int32_t GetRequestState() const { return mRequestState; }
    int32_t GetChosenPack() const { return mChosenPack; }
    bool IsCatalogueLoaded() const { return mCatalogueLoaded; }
    int32_t GetRowCount() const;
    StoreListSelection* GetRow(int32_t index) const;

private:
    // The hourglass up (or down) and the list frozen (or open). With `backStaysActive` the
    // hourglass lets the touches through: the list and the view take none, the soft keys do.
    void OnRequestingAppStore(bool requesting, bool backStaysActive = false);
    void OnSuccess();
    void OnError();
    void BuildMessagePopup(int32_t type, int32_t text, int32_t command);
    void BuildPromptPopup(int32_t type, int32_t text, int32_t choice, int32_t command);
    void HidePopupWithSelectCmd();
    void OpenPackPopup(int32_t packId);
    void RemoveSelections();
    void InitializeScroller();
    // The scroller's window sized for its rows; null without rows or window.
    Viewport* PrepareScrollerWindow();
    // Puts a row into the window at `y`, which moves below it.
    static void PlaceRow(Component* row, Viewport* content, int16_t& y);

    // The list made over ticks: the arrived products copied and merged into the song
    // manager's packs (when `merge`), then the rows built and laid out, then the list opened.
    struct Listing;
    void StartListing(bool merge);
    // Runs the listing for up to `budgetMs` of real time; true once it is done.
    bool StepListing(int32_t budgetMs);
    // The listing is done: the list opens again.
    void EndListing();
    // The rows are in: the scroller, its pen control and scrollbar, an invitation's popup.
    // `rowsPrepared`: each row was readied for the pen control as it was placed.
    void FinishRows(bool rowsPrepared);
    void RegisterForTicks(bool registered);
    // Takes the packs of the store order; the rows to build are those of the window's start.
    void TakeStorePacks();
    // A new row for a pack, built but not yet in the scroller.
    StoreListSelection* NewRow(const SongPack& pack);
    // Moves the window when the view comes near one of its ends and more rows lie beyond.
    void MoveWindowIfNeeded();
    // Moves the window by `rows` (down the list when positive), the rows in view staying.
    void ShiftWindow(int32_t rows);

    int32_t mRequestState = kNoRequest;
    int32_t mChosenPack = -1;
    bool mCatalogueLoaded = false;
    TimeSystem* mBackgroundAnimation = nullptr;
    std::unique_ptr<Listing> mListing;
    std::vector<const SongPack*> mStorePacks;
    int32_t mWindowStart = 0;
};
