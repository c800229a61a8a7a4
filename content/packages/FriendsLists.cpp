// The friends lists.
//
// Package 0x2f805f, friends who play (to choose a private party): 0 root, 1-2 soft keys
//   (select 8, back), 3 the sorter (the page caption and arrows over it), 4 the refusal of a
//   fourth friend, 5 the picture shown until a friend's arrives (50 x 50), 6 the frame drawn
//   over a picture (54 x 54), 7 the page caption, 8 and 9 the previous and next page (140,
//   139), 10 and 11 their arrows, 12 the rows (built by the screen), 13 the background, 14 the
//   arrows' animation.
// Package 0x300060, friends who do not play yet (to tell them): the same parts without the
//   refusal, one entry lower from 4 on (select 234).

#include "content/Lists.h"
#include "content/OnlineLook.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;
using namespace online;

namespace {

constexpr int kFriendsTitle = 143;
constexpr int kTellAFriendTitle = 132;
constexpr int kRefusal = 148;

Image Silhouette() {
    Image image(50, 50, Opaque(look::kPanel));
    image.Circle(25.0f, 18.0f, 10.0f, Opaque(look::kTextDim));
    image.Circle(25.0f, 50.0f, 20.0f, Opaque(look::kTextDim));
    return image;
}

Image Frame() {
    Image image(54, 54);
    image.RoundedFrame(0, 0, 54, 54, 4.0f, 3.0f, Opaque(look::kPanelEdge));
    return image;
}

Image Arrows() {
    Image strip(2 * 20, 20);
    strip.Triangle(14, 2, 14, 18, 4, 10, Opaque(look::kAccent));
    strip.Triangle(26, 2, 26, 18, 36, 10, Opaque(look::kAccent));
    return strip;
}

Description FriendsPackage(const char* name, uint32_t id, int title, int16_t select,
                           bool withRefusal) {
    Description p(name, id);
    p.DependsOn(Join(kRunX, kRunZ));
    OnlinePage page(title, select);
    auto header = Selection({0, 0, 288, 28}, 0);
    auto sorter = List({kMargin, 56, 288, 28}, true, false);
    sorter->Element(header);
    auto caption = TextObj({40, 60, 240, 22}, nullptr, {MenuFont(kRowFont)}, {1, false});
    auto previous = Selection({kMargin, 56, 40, 28}, 140);
    auto next = Selection({264, 56, 40, 28}, 139);
    const Obj arrows = Atlas(Arrows(), 20);
    auto previousArrow = IndexedSprite({10, 4, 20, 20}, arrows, 0);
    auto nextArrow = IndexedSprite({10, 4, 20, 20}, arrows, 1);
    previous->Add(previousArrow);
    next->Add(nextArrow);
    auto rows = List({0, 90, 320, 330}, false, true, 1);
    page.Start(p, {sorter, caption, previous, next, rows});
    p.Add(sorter); // 3
    if (withRefusal) {
        p.Add(MenuText(kRefusal)); // 4
    }
    p.Add(Bitmap(Silhouette()));
    p.Add(Bitmap(Frame()));
    p.Add(caption);
    p.Add(previous);
    p.Add(next);
    p.Add(previousArrow);
    p.Add(nextArrow);
    p.Add(rows);
    p.Add(Clock({}));
    p.Add(Clock({}));
    return p;
}

} // namespace

TARNWICK_PACKAGE(friends_list) {
    return FriendsPackage("friends-list", packages::kFriendsList, kFriendsTitle, 8, true);
}

TARNWICK_PACKAGE(tell_a_friend_list) {
    return FriendsPackage("tell-a-friend-list", packages::kTellAFriendList, kTellAFriendTitle, 234,
                          false);
}
