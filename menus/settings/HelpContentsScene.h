#pragma once

#include <cstdint>

#include "menus/lists/ScrollerMenu.h"

class Component;
class String;
class Text;

// One page of help, about or credits text in a vertical text scroller (package 0x2a8055,
// shared by every page). The page is told by its scene id: the title is menu text
// 2 x id - 40 and the body menu text 2 x id - 39, except the about page (75), whose body is
// built from its texts, the build and the credits of the songs of built-in and installed
// packs in song id order, and the credits page (76), built from texts 116 and 117. Entries:
// 3 the scroller (element 0 the body text), 4 the title, 5 the body text, 6 the bar right of
// the title. A missing text leaves its caption empty.
class HelpContentsScene : public ScrollerMenu {
public:
    static constexpr int32_t kAboutSceneId = 75;
    static constexpr int32_t kCreditsSceneId = 76;
    static constexpr int32_t kVisibleHeightCut = 53;

    HelpContentsScene(int32_t sceneId, PackageId packageId);
    ~HelpContentsScene() override;

    static int32_t TitleTextOf(int32_t sceneId) { return 2 * sceneId - 40; }
    static int32_t BodyTextOf(int32_t sceneId) { return 2 * sceneId - 39; }
    // The about page's body: texts 113, 111, the build, 114, then for each song of a built-in
    // or installed pack two line feeds and its credit. New string, owned by the caller.
    static String* BuildAboutText();
    static String* BuildCreditsText();

    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;
    Text* GetTitleText() override { return mTitle; }
    Component* GetTitleRightBarSprite() override { return mRightBar; }

    const String* GetContent() const { return mContent; }

private:
    void UpdateTitleAndContentText();
    void ReleaseContent();

    Text* mTitle = nullptr;
    Text* mBody = nullptr;
    Component* mRightBar = nullptr;
    String* mContent = nullptr;
};
