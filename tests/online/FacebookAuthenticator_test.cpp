// The signed REST requests: every URL against vectors computed apart from this code (Python's
// hashlib over the sorted parameters and the secret), accented text signed over its UTF-8
// bytes, and ids or a host from outside that cannot add parameters.
#include "online/FacebookAuthenticator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/HTTPTestSupport.h"

namespace {

const char16_t* const kKey = u"0123456789abcdef0123456789abcdef";
const char16_t* const kSecret = u"fedcba9876543210fedcba9876543210";
const char16_t* const kSession = u"2.sEsSiOnKeY_86400-501";
// Each vector test sets this as the last call id, so the next request carries
// call_id=1234567890001, as every expected URL shows.
constexpr int64_t kBeforeCallId = 1234567890000;

// Narrows each UTF-16 unit to one byte and stops at the first zero unit. Accented text reaches the
// URL already percent-encoded over its UTF-8 bytes (à as %c3%a0), so nothing non-ASCII is left to
// lose.
std::string Utf8(const String& text) {
    std::string bytes;
    for (const char16_t* c = text.GetData(); *c != 0; ++c) {
        bytes += static_cast<char>(*c); // URLs are ASCII
    }
    return bytes;
}

// One case: a name for the failure message, a builder that calls one request method on the
// authenticator it is given, and the whole expected URL.
struct Vector {
    const char* name;
    std::function<String(FacebookAuthenticator&)> build;
    const char* url;
};

TEST(FacebookAuthenticator, UrlsMatchIndependentVectors) {
    const String session(kSession);
    // In each expected URL the parameters appear sorted by name, with sig last, so a change in
    // order or encoding changes both the URL and its signature.
    const Vector vectors[] = {
        {"friends of 42",
         [&](FacebookAuthenticator& a) { return a.GetFriendsRequestString(session, u"42"); },
         "https://rest.test:8443/restserver.php?api_key=0123456789abcdef0123456789abcdef&call_id="
         "1234567890001&method=fql.query&query=SELECT%20uid%2c%20name%2c%20pic_square%2c%20online"
         "_presence%20FROM%20user%20WHERE%20uid%20IN%20(SELECT%20uid2%20FROM%20friend%20WHERE%20u"
         "id1%3d42)%20ORDER%20BY%20name&session_key=2.sEsSiOnKeY_86400-501&v=1.0&sig=17ce28b4598e"
         "8c39e3b6623c1166b605"},
        {"accented notification",
         [&](FacebookAuthenticator& a) {
             // The second argument passes through as to_ids=1,2,3. The message shows spaces as %20
             // and each accented letter as two percent-encoded UTF-8 bytes.
             return a.GetInviteFriendsRequestString(
                 session, u"1,2,3",
                 u"Joue avec moi \u00e0 Tarnwick ! \u00c7a va \u00eatre g\u00e9nial");
         },
         "https://rest.test:8443/restserver.php?api_key=0123456789abcdef0123456789abcdef&call_id="
         "1234567890001&method=notifications.send&notification=Joue%20avec%20moi%20%c3%a0%20Tarnw"
         "ick%20!%20%c3%87a%20va%20%c3%aatre%20g%c3%a9nial&session_key=2.sEsSiOnKeY_86400-501&to_"
         "ids=1,2,3&v=1.0&sig=3b77a62c32725fe15b9228f3fe75d205"},
        {"users 1,2,3",
         [&](FacebookAuthenticator& a) { return a.GetUsersInfoRequestString(session, u"1,2,3"); },
         "https://rest.test:8443/restserver.php?api_key=0123456789abcdef0123456789abcdef&call_id="
         "1234567890001&fields=name,pic_square,online_presence&method=users.getInfo&session_key=2"
         ".sEsSiOnKeY_86400-501&uids=1,2,3&v=1.0&sig=97aecef43094e2cd328bdfca11114479"},
        {"publish permission",
         [&](FacebookAuthenticator& a) {
             // The final 0 yields ext_perm=publish_stream in the expected URL.
             return a.GetHasAppPermissionRequestString(session, u"42", 0);
         },
         "https://rest.test:8443/restserver.php?api_key=0123456789abcdef0123456789abcdef&call_id="
         "1234567890001&ext_perm=publish_stream&method=users.hasAppPermission&session_key=2.sEsSi"
         "OnKeY_86400-501&uid=42&v=1.0&sig=9c838c004eaba4e16aad018e463ef210"},
        {"accented wall post",
         [&](FacebookAuthenticator& a) {
             // The quotes, ampersand and JSON punctuation in these arguments must come out as %22,
             // %26, %7b, %5b and so on; an unencoded & would split the message into another
             // parameter.
             return a.GetPublishStreamRequestString(
                 session, u"Se\u00f1or M\u00fcller scored 1234 on \"Caf\u00e9\" & won",
                 u"{\"name\":\"Tarnwick\"}", u"[{\"text\":\"Play\"}]", u"42");
         },
         "https://rest.test:8443/restserver.php?action_links=%5b%7b%22text%22%3a%22Play%22%7d%5d&"
         "api_key=0123456789abcdef0123456789abcdef&attachment=%7b%22name%22%3a%22Tarnwick%22%7d&"
         "call_id=1234567890001&message=Se%c3%b1or%20M%c3%bcller%20scored%201234%20on%20%22Caf%c3"
         "%a9%22%20%26%20won&method=stream.publish&session_key=2.sEsSiOnKeY_86400-501&target_id="
         "42&v=1.0&sig=bf027642820d7eea137e5460cb303c4d"},
    };
    for (const Vector& v : vectors) {
        // A fresh authenticator per vector keeps call ids and settings from one case out of the
        // next.
        FacebookAuthenticator authenticator(u"", u"");
        authenticator.SetApplication(kKey, kSecret, u"rest.test:8443");
        // Without this the call id would depend on earlier requests, and the URL and signature
        // would not be fixed.
        authenticator.SetLastCallId(kBeforeCallId);
        EXPECT_EQ(Utf8(v.build(authenticator)), v.url) << v.name;
    }
}

// No application is set here, so the check is only on the id: it starts above zero and grows by
// one per request.
TEST(FacebookAuthenticator, CallIdsStrictlyIncrease) {
    FacebookAuthenticator authenticator(u"", u"");
    int64_t last = 0;
    for (int i = 0; i < 5; ++i) {
        authenticator.GetUsersInfoRequestString(u"k", u"1");
        EXPECT_GT(authenticator.GetLastCallId(), last);
        EXPECT_GE(authenticator.GetLastCallId(), 1);
        last = authenticator.GetLastCallId();
    }
    authenticator.SetLastCallId(kBeforeCallId);
    authenticator.GetUsersInfoRequestString(u"k", u"1");
    authenticator.GetUsersInfoRequestString(u"k", u"1");
    // From 1234567890000, two requests leave the last id at 1234567890002.
    EXPECT_EQ(authenticator.GetLastCallId(), kBeforeCallId + 2);
}

// Ids come from replies: only decimal ids reach "uids", "to_ids", "uid" and "target_id", and
// a host setting cannot carry a path, a user or a second query.
TEST(FacebookAuthenticator, OutsideTextCannotAddParameters) {
    struct Case {
        const char16_t* ids;
        const char* expected;
    } cases[] = {
        {u"1,2,3", "uids=1,2,3&"}, {u"1&method=x,2", "uids=2&"},
        {u"7=8,,9,", "uids=9&"},   {u"x", "uids=&"},
        {u"", "uids=&"},
    };
    FacebookAuthenticator authenticator(u"", u"");
    authenticator.SetApplication(kKey, kSecret, u"rest.test");
    for (const Case& c : cases) {
        const std::string url = Utf8(authenticator.GetUsersInfoRequestString(kSession, c.ids));
        EXPECT_NE(url.find(c.expected), std::string::npos) << url;
        EXPECT_EQ(url.find("method=x"), std::string::npos);
    }
    // A non-decimal friend id leaves the FQL comparison empty ("uid1=") rather than adding x=1.
    EXPECT_NE(
        Utf8(authenticator.GetFriendsRequestString(kSession, u"4&x=1")).find("uid1%3d)%20ORDER"),
        std::string::npos);
    // The id "4&v=2" is dropped whole, so uid is empty and the version stays 1.0.
    EXPECT_NE(Utf8(authenticator.GetHasAppPermissionRequestString(kSession, u"4&v=2", 0))
                  .find("&uid=&v=1.0&"),
              std::string::npos);

    for (const char16_t* host : {u"evil.test/x?", u"a@b", u"h t"}) {
        authenticator.SetApplication(kKey, kSecret, host);
        EXPECT_EQ(Utf8(authenticator.GetUsersInfoRequestString(kSession, u"1"))
                      .rfind("https:///restserver.php?", 0),
                  0u);
    }
}

TEST(FacebookAuthenticator, SessionStates) {
    FacebookAuthenticator authenticator(u"tester@example", u"pw");
    EXPECT_EQ(authenticator.GetState(), ApplicationAuthenticator::kNotConnected);
    EXPECT_EQ(std::string("facebook"), Utf8(authenticator.GetName()));
    // An empty session key puts the authenticator in kError, but the user id is still stored.
    authenticator.Authenticated(u"", u"42");
    EXPECT_EQ(authenticator.GetState(), ApplicationAuthenticator::kError);
    EXPECT_EQ(Utf8(authenticator.GetUserId()), "42");
    authenticator.Authenticated(kSession, u"43");
    EXPECT_EQ(authenticator.GetState(), ApplicationAuthenticator::kAuthenticated);

    // A login reply counts only when it holds a session_key; a uid alone or an error_response
    // leaves kError and an empty token.
    struct Case {
        const char16_t* reply;
        int32_t state;
        const char* token;
    } cases[] = {
        {u"<auth_login_response><session_key>abc</session_key><uid>9</uid></auth_login_response>",
         ApplicationAuthenticator::kAuthenticated, "abc"},
        {u"<auth_login_response><uid>9</uid></auth_login_response>",
         ApplicationAuthenticator::kError, ""},
        {u"<error_response/>", ApplicationAuthenticator::kError, ""},
    };
    for (const Case& c : cases) {
        // A fresh authenticator per reply, so the state from one parsed reply cannot mask the
        // next.
        FacebookAuthenticator fresh(u"", u"");
        fresh.ParseResponse(c.reply);
        EXPECT_EQ(fresh.GetState(), c.state);
        EXPECT_EQ(Utf8(fresh.GetToken()), c.token);
    }
    // Disconnect returns even an authenticated session to kNotConnected.
    authenticator.Disconnect();
    EXPECT_EQ(authenticator.GetState(), ApplicationAuthenticator::kNotConnected);
}

} // namespace
