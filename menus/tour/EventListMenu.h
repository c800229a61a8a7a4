#pragma once

#include <cstdint>

#include "game/Menu.h"
#include "menus/tour/TourDataLoader.h"

class EventCitySelection;
class EventSelection;
class GroupNode;
class Scroller;
class Selector;
class Sprite;
class Text;
class TextTickerView;
class TranslationNode;
class Viewport;
class Viewport3D;
class VnNodeAnimation;

// The solo tour (scene 34, package 0x218043): a planet carrying the current city's mesh over
// one list, either the five cities or the events of one city. Choosing an unlocked city (90)
// opens its events and, for another city than the current one, turns the planet: the city
// mesh is exchanged once the switch animation (12) has passed 665 ms. A locked city or event
// (138) shows how many stars the city still needs and plays sound 5. Choosing an event (88,
// 89) stores city, event, venue and song in the tour session and goes on as 38 (musician
// select). The screen opens on the session city's events when the session already holds a
// song (coming back from a gig); a session city of -1 counts as city 0. List widths and row
// positions are the language's values from the constants.
class EventListMenu : public Menu {
public:
    static constexpr int32_t kCityCount = 5;
    static constexpr int32_t kCitySwitchMs = 665;
    static constexpr int16_t kMaxListHeight = 342;
    static constexpr int16_t kCityMargin = 55;
    static constexpr int16_t kCityGap = 5;
    static constexpr int16_t kHeaderH = 23;
    static constexpr int32_t kSwitchSound = 24;
    static constexpr int32_t kDeniedSound = 5;

    EventListMenu(int32_t sceneId, PackageId packageId);
    ~EventListMenu() override;

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t elapsed) override;
    int32_t OnCommand(int32_t command) override;
    void Load() override;
    bool IsLoaded() const override;
    bool HasLoadFailed() const override;
    void GetEntryPoints() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Unload() override;
    bool OnPenUp(Component* sender, int8_t pen, int16_t x, int16_t y) override;

    void UpdateFanInfo();
    void UpdateTotalStars();
    void UpdateTitle();
    void UpdateCityUnavailableViewport(int32_t city);
    void SwitchCityMeshOnPlanet(int32_t city);
    void InitializeScroller(Scroller* list, int16_t gap);
    void UpdateSelectorSize(Scroller* list, int16_t margin);
    void ActivateAndUpdateCityList(bool animate);

    int32_t GetCurrentCity() const { return mCurrentCity; }
    bool IsCityListShown() const { return mCityListShown; }
    bool IsCitySwitchRunning() const { return mCitySwitchRunning; }
    Selector* GetCityList() const { return mCityList; }
    Scroller* GetEventList(int32_t city) const { return mEventLists[city]; }
    Viewport* GetUnavailablePanel() const { return mUnavailable; }
    Text* GetNeededStarsText() const { return mNeededStars; }
    Text* GetFansText() const { return mFans; }
    Text* GetStarsText() const { return mStars; }
    Text* GetTitleText() override { return mTitle; }
    GroupNode* GetPlanet() const { return mPlanet; }
    TranslationNode* GetCityMesh(int32_t city) const { return mCityMeshes[city]; }
    VnNodeAnimation* GetAnimation(int32_t index) const { return mAnimations[index]; }
    Sprite* GetFrameSprite(int32_t index) const { return mFrame[index]; }
    Viewport* GetFrameViewport() const { return mFrameViewport; }
    Viewport* GetCityWindow() const { return mCityWindow; }

private:
    void ReleaseTickers();
    void StackRows(Scroller* list, int16_t gap);
    void StartAnimation(int32_t index);
    void StopAnimation(int32_t index);
    int32_t SelectedCityRow() const;
    void PlaySound(int32_t sound, bool stopOthers);

    Selector* mCityList = nullptr;
    Scroller* mEventLists[kCityCount] = {};
    Text* mStars = nullptr;
    Text* mFans = nullptr;
    Text* mTitle = nullptr;
    Viewport* mUnavailable = nullptr;
    Text* mNeededStars = nullptr;
    TextTickerView* mSongTicker = nullptr;
    TextTickerView* mBandTicker = nullptr;
    Viewport3D* mPlanetView = nullptr;
    GroupNode* mPlanet = nullptr;
    VnNodeAnimation* mAnimations[7] = {};
    TranslationNode* mCityMeshes[kCityCount] = {};
    Viewport* mFrameViewport = nullptr;
    Viewport* mCityWindow = nullptr;
    Sprite* mFrame[6] = {};
    TourDataLoader mTour;
    bool mCitySwitchRunning = false;
    bool mCityListShown = true;
    int32_t mCurrentCity = 0;
};
