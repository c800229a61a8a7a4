/*
 * Checks the mail client's two routes. With the TARNWICK_MAIL_COMPOSER setting, mail goes to the
 * in-app composer as UTF-8 text, and its outcome is posted as a kEventMailFinished event. Without
 * the setting, a percent-encoded mailto address goes to IPhoneApp_LaunchURI, which this file
 * defines so that it records each address. ProcessEvents must run after SendMail before any result
 * is checked. Refused addresses are retried with growing padding, and one failure result is posted
 * once every attempt is refused.
 */
#include "services/VnMailClient.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "framework/EventQueue.h"
#include "services/IPhoneMail.h"

namespace {

// The URL opener of this test: records every address and accepts from the n-th on.
std::vector<std::string> gOpened;
size_t gAcceptFrom = 0;

} // namespace

// Stands in as the URL opener: a call accepts once the number of recorded addresses exceeds
// gAcceptFrom, so 0 accepts the first call and 2 accepts the third.
bool IPhoneApp_LaunchURI(const char* url) {
    gOpened.emplace_back(url);
    return gOpened.size() > gAcceptFrom;
}

namespace {

struct MailResults : EventHandler {
    std::vector<int32_t> results;
    void OnEvent(const IPhoneEvent& event) override {
        if (event.type == kEventMailFinished) {
            results.push_back(event.a);
        }
    }
    void OnSuspendEvent() override {}
    void OnQuitRequest() override {}
};

const String kSubject(u"Se\u00f1or \u266b");
const String kBody(u"<html><body>\u00c9t\u00e9 & co</body></html>");

class MailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Events queued by an earlier test are dropped before this handler is installed, so it
        // never sees them.
        ClearEvents();
        SetEventHandler(&handler);
        gOpened.clear();
        gAcceptFrom = 0;
        IPhoneInAppMail_ClearComposedMails();
    }
    void TearDown() override {
        SetEventHandler(nullptr);
        ClearEvents();
        // Left set, the composer setting would carry into the next test and send its mail down the
        // composer route instead of mailto.
        unsetenv("TARNWICK_MAIL_COMPOSER");
        VnMailClient::Destroy();
    }
    MailResults handler;
};

TEST_F(MailTest, ComposerKeepsUtf8TextsAndPostsItsResult) {
    const struct {
        const char* setting;
        int32_t result;
    } cases[] = {{"sent", 1}, {"saved", 1}, {"cancelled", 0}, {"failed", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        setenv("TARNWICK_MAIL_COMPOSER", c.setting, 1);
        IPhoneInAppMail_ClearComposedMails();
        handler.results.clear();
        ASSERT_TRUE(VnMailClient::Get()->WillUseInAppEmail());
        // The comma-separated address string is split into two separate recipients.
        VnMailClient::Get()->SendMail(String(u"ana@example.org,bo@example.org"), kSubject, kBody);
        ProcessEvents();
        EXPECT_EQ(handler.results, std::vector<int32_t>{c.result});
        ASSERT_EQ(IPhoneInAppMail_GetComposedMails().size(), 1u);
        const ComposedMail& mail = IPhoneInAppMail_GetComposedMails()[0];
        EXPECT_EQ(mail.recipients, (std::vector<std::string>{"ana@example.org", "bo@example.org"}));
        EXPECT_EQ(mail.subject, "Se\xc3\xb1or \xe2\x99\xab");
        EXPECT_EQ(mail.body, "<html><body>\xc3\x89t\xc3\xa9 & co</body></html>");
        EXPECT_TRUE(mail.html);
    }
    // The composer route never opens a URL, whatever its outcome.
    EXPECT_TRUE(gOpened.empty());
}

TEST_F(MailTest, MailtoIsEncodedStrictlyAndPaddedUntilTheOpenerAccepts) {
    gAcceptFrom = 2;
    // The address carries '&' and '=', which are encoded as %26 and %3d so they stay inside the to
    // field; '@' becomes %40.
    VnMailClient::Get()->SendMail(String(u"a@b.c&subject=x"), kSubject, kBody);
    ProcessEvents();
    EXPECT_EQ(handler.results, std::vector<int32_t>{1});
    ASSERT_EQ(gOpened.size(), 3u);
    // Hex digits are lowercase, and the body's spaces, angle brackets, slash and '&' are all
    // encoded.
    const std::string body = "%3chtml%3e%3cbody%3e%c3%89t%c3%a9%20%26%20co";
    const std::string close = "%3c%2fbody%3e%3c%2fhtml%3e";
    EXPECT_EQ(gOpened[0], "mailto:?subject=Se%c3%b1or%20%e2%99%ab&body=" + body + close +
                              "&to=a%40b.c%26subject%3dx");
    // The third attempt, the first one accepted, has two spaces before the closing tag: one space
    // is added per refusal.
    EXPECT_EQ(gOpened[2], "mailto:?subject=Se%c3%b1or%20%e2%99%ab&body=" + body + "%20%20" + close +
                              "&to=a%40b.c%26subject%3dx");
}

TEST_F(MailTest, RefusedEverywhereTriesBothPassesThenReportsFailure) {
    gAcceptFrom = 1000;
    VnMailClient::Get()->SendMail(String(), String(u"S"), String(u"no tag"));
    ProcessEvents();
    EXPECT_EQ(handler.results, std::vector<int32_t>{0});
    // Each pass makes 101 attempts, with 0 to 100 pad spaces, so 202 addresses are opened in all.
    ASSERT_EQ(gOpened.size(), 202u);
    // Pass one ends with 100 spaces after the body (it has no closing tag); pass two keeps
    // that body and pads the subject.
    std::string spaces;
    for (int i = 0; i < 100; ++i) {
        spaces += "%20";
    }
    EXPECT_EQ(gOpened[100], "mailto:?subject=S&body=no%20tag" + spaces + "&to=");
    EXPECT_EQ(gOpened[102], "mailto:?subject=S%20&body=no%20tag" + spaces + "&to=");
}

} // namespace
