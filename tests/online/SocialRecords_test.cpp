// The friend record's plain parts: name order, presence, the UTF-8 form of a text, id
// lists, and the profile picture component's layout and its hold on a shown picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/XmlDocument.h"
#include "game/Contact.h"
#include "game/widgets/FacebookProfilePicture.h"
#include "graphics/Bitmap.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "online/FacebookFriendImpl.h"
#include "online/FacebookFriendsManager.h"
#include "online/NetworkUtils.h"
#include "tests/support/HTTPTestSupport.h"

namespace {

// Only the sign of CompareTo is checked. Both contacts in a case get different ids, yet the
// letter-case pairs must compare equal, so the result rests on the names alone. "Zoe" against
// "Élise" must come out negative because É (U+00C9, or U+00E9 once lowered) has a higher code than
// z (U+007A), so the order follows character values rather than an alphabet.
TEST(Contact, NamesCompareWithoutLetterCase) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    } cases[] = {
        {u"ana", u"ANA", 0},
        {u"\u00e9lise", u"\u00c9LISE", 0},
        {u"Zoe", u"\u00c9lise", -1}, // E acute sorts after Z
        {u"abc", u"abd", -1},
        {u"ab", u"abc", -1},
        {u"b", u"a", 1},
    };
    for (const Case& c : cases) {
        Contact a(u"1", c.a, u"", false, false);
        Contact b(u"2", c.b, u"", false, false);
        const int r = a.CompareTo(b);
        // (r > 0) - (r < 0) folds any magnitude to -1, 0 or 1, so CompareTo may return, say, -37
        // and still match a sign of -1. The streamed bytes name the failing case.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << test::Bytes(String(c.a));
    }
}

// ExtractOnlinePresence is read off each document's first child: "active" gives 2 and "idle" gives
// 1. An empty online_presence element and a user with no such element both give 0.
TEST(NetworkUtils, PresenceUtf8AndIds) {
    struct Presence {
        const char16_t* user;
        int32_t code;
    } presences[] = {
        {u"<user><online_presence>active</online_presence></user>", 2},
        {u"<user><online_presence>idle</online_presence></user>", 1},
        {u"<user><online_presence></online_presence></user>", 0},
        {u"<user><uid>1</uid></user>", 0},
    };
    for (const Presence& p : presences) {
        VnXMLDocument document;
        document.Parse(String(p.user));
        // Asserting first keeps a failed parse from dereferencing a null first child on the next
        // line.
        ASSERT_NE(document.GetFirstChild(), nullptr);
        EXPECT_EQ(NetworkUtils::ExtractOnlinePresence(*document.GetFirstChild()), p.code);
    }
    EXPECT_EQ(test::Bytes(NetworkUtils::EncodeToUTF8(u"\u00e9")), "\xc3\xa9");
    EXPECT_EQ(test::Bytes(NetworkUtils::EncodeToUTF8(u"a\u20ac")), "a\xe2\x82\xac");
    EXPECT_TRUE(NetworkUtils::EncodeToUTF8(u"").IsEmpty());
    // Splitting on commas gives "1", "", "22", "x3", "4&a=b" and "5". Only the all-digit entries
    // survive, and they are joined again with single commas, so the empty entry leaves no double
    // comma.
    EXPECT_EQ(test::Bytes(NetworkUtils::DigitsOnlyIdList(u"1,,22,x3,4&a=b,5")), "1,22,5");
}

// Only the five XML named references are decoded, plus decimal and lower-case "x" hex references
// with any number of leading zeros. "&amp;lt;" becoming "&lt;" shows a single pass. Zero, the
// control 8, a surrogate, 0xFFFE, values above 0x10FFFF and overflowing digit runs all stay as
// written.
TEST(NetworkUtils, CharacterReferences) {
    struct Case {
        const char16_t* text;
        const char16_t* decoded;
    } cases[] = {
        {u"Tom &amp; Jerry", u"Tom & Jerry"},
        {u"&lt;&gt;&quot;&apos;&amp;", u"<>\"'&"},
        {u"&amp;lt;", u"&lt;"}, // one pass only
        {u"&#65;&#x42;&#x6a;&#X43;", u"ABj&#X43;"},
        {u"&#233;l&#xE9;ne", u"\u00e9l\u00e9ne"},
        {u"&#x1F600;", u"\U0001F600"},
        {u"&#0000000000000000000000065;", u"A"},
        // Kept as they stand: unknown, unterminated, empty, no character, out of range.
        {u"&nbsp; &copy;", u"&nbsp; &copy;"},
        {u"a & b; &amp", u"a & b; &amp"},
        {u"&; &#; &#x; &#-1; &#1a;", u"&; &#; &#x; &#-1; &#1a;"},
        {u"&#0;&#x0;&#8;&#xD800;&#xFFFE;&#x110000;", u"&#0;&#x0;&#8;&#xD800;&#xFFFE;&#x110000;"},
        {u"&#99999999999999999999999999;", u"&#99999999999999999999999999;"},
        {u"&#xFFFFFFFFFFFFFFFFFFFF;", u"&#xFFFFFFFFFFFFFFFFFFFF;"},
        {u"&&amp;&", u"&&&"},
        {u"", u""},
    };
    // GetData is read as a null-terminated UTF-16 buffer so it can be compared as a
    // std::u16string.
    for (const Case& c : cases) {
        EXPECT_EQ(std::u16string(NetworkUtils::DecodeCharacterReferences(c.text).GetData()),
                  c.decoded)
            << test::Bytes(String(c.text));
    }

    // Through a friends reply: names and picture addresses are decoded, CDATA is literal.
    std::vector<FacebookFriendImpl*> friends;
    // ReadFriends fills the vector with heap records the caller owns, which is why each one is
    // deleted at the end. The "&amp;" in pic_square is decoded, so the query keeps b=2, while the
    // CDATA name keeps "&amp;" as written.
    ASSERT_TRUE(FacebookFriendsManager::ReadFriends(
        u"<fql_query_response><user><uid>7</uid><name>Tom &amp; Jerry</name>"
        u"<pic_square>https://h/p.jpg?a=1&amp;b=2</pic_square></user>"
        u"<user><uid>8</uid><name><![CDATA[A &amp; B]]></name></user></fql_query_response>",
        friends));
    ASSERT_EQ(friends.size(), 2u);
    EXPECT_EQ(test::Bytes(friends[0]->GetName()), "Tom & Jerry");
    EXPECT_EQ(test::Bytes(friends[0]->GetPictureAddress()), "https://h/p.jpg?a=1&b=2");
    EXPECT_EQ(test::Bytes(friends[1]->GetName()), "A &amp; B");
    for (FacebookFriendImpl* record : friends) {
        delete record;
    }
}

// An address is kept only with an http or https scheme, in any letter case, followed by something
// after "//". Any other address leaves GetPictureAddress empty.
TEST(FacebookFriend, PictureAddresses) {
    struct Case {
        const char16_t* address;
        bool kept;
    } cases[] = {
        {u"https://pics.test/1.jpg", true},
        {u"HTTP://pics.test/1.jpg", true},
        {u"ftp://pics.test/1.jpg", false},
        {u"file:///etc/passwd", false},
        {u"pics.test/1.jpg", false},
        {u"http://", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        FacebookFriendImpl record(u"1", u"A", false, false, c.address);
        EXPECT_EQ(!record.GetPictureAddress().IsEmpty(), c.kept) << test::Bytes(String(c.address));
        // Nothing to download counts as loaded.
        EXPECT_EQ(record.IsProfilePictureLoaded(), !c.kept);
    }
}

// The deleter adds one to *released before deleting, so a test can see exactly when the last
// shared owner of each bitmap lets go.
std::shared_ptr<Bitmap> Square(int16_t side, int* released) {
    auto* bitmap = new BitmapImplementor();
    bitmap->SetSize(side, side);
    bitmap->SetTotalSize(side, side);
    return std::shared_ptr<Bitmap>(bitmap, [released](Bitmap* b) {
        ++*released;
        delete b;
    });
}

// The row takes its position from the arguments (10, 20) and its size from the 50-pixel picture.
// The 54-pixel frame sits at -4, -4 relative to the row.
TEST(FacebookProfilePicture, FrameMeetsThePictureAndHoldsIt) {
    int released = 0;
    Viewport parent;
    std::shared_ptr<Bitmap> picture = Square(50, &released);
    std::shared_ptr<Bitmap> frame = Square(54, &released);
    auto* row = new FacebookProfilePicture(picture, frame.get(), &parent, 10, 20);
    EXPECT_EQ(row->GetLeft(), 10);
    EXPECT_EQ(row->GetTop(), 20);
    EXPECT_EQ(row->GetWidth(), 50);
    EXPECT_EQ(row->GetHeight(), 50);
    EXPECT_EQ(row->GetFrameSprite()->GetLeft(), -4);
    EXPECT_EQ(row->GetFrameSprite()->GetTop(), -4);

    // The record lets go; the row still shows the picture until it shows another.
    picture.reset();
    // The count is still 0 after the test drops its own pointer, so the row holds a shared
    // reference to the first picture.
    EXPECT_EQ(released, 0);
    std::shared_ptr<Bitmap> placeholder = Square(50, &released);
    row->SetProfileBitmap(placeholder.get());
    // Showing the placeholder releases the first picture, and only that one. The placeholder goes
    // in as a raw pointer, so the row takes no ownership of it.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(row->GetWidth(), 50);
    EXPECT_EQ(row->GetPictureSprite()->GetBitmap(), placeholder.get());
    // Deleting the row takes it out of its parent: nothing dangles in the parent's children.
    EXPECT_EQ(parent.GetChildCount(), 1);
    delete row;
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(released, 1); // neither the frame nor the placeholder belongs to the row
}

} // namespace
