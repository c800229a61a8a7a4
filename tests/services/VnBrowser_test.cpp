// Opening web addresses: only non-empty http and https addresses reach the shell's opener,
// as UTF-8, and the opener's answer is the result.
#include "services/VnBrowser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The shell's opener, as a host shell provides it: records each address, answers as told.
std::vector<std::string> gLaunched;
bool gOpenerAnswer = true;
bool IPhoneApp_LaunchURI(const char* url) {
    gLaunched.push_back(url);
    return gOpenerAnswer;
}

namespace {

TEST(VnBrowser, OpensWebAddressesOnly) {
    struct Case {
        const char16_t* address;
        bool opener;
        bool result;
        const char* launched; // null: the opener is not called
    } const cases[] = {
        {u"", true, false, nullptr},
        {u"https://example.com/a?b=c&d=e", true, true, "https://example.com/a?b=c&d=e"},
        {u"HTTP://example.com/", true, true, "HTTP://example.com/"},
        {u"http://example.com/caf\u00e9", true, true, "http://example.com/caf\xc3\xa9"},
        {u"http://example.com/", false, false, "http://example.com/"},
        {u"mailto:someone@example.com", true, false, nullptr},
        {u"file:///etc/passwd", true, false, nullptr},
        {u"javascript:alert(1)", true, false, nullptr},
        {u"example.com", true, false, nullptr},
    };
    VnBrowser* browser = VnBrowser::GetInstance();
    ASSERT_EQ(browser, VnBrowser::GetInstance());
    for (const Case& c : cases) {
        gLaunched.clear();
        gOpenerAnswer = c.opener;
        EXPECT_EQ(browser->LaunchURI(String(c.address), true, false), c.result);
        if (c.launched == nullptr) {
            EXPECT_TRUE(gLaunched.empty());
        } else {
            EXPECT_EQ(gLaunched, std::vector<std::string>{c.launched});
        }
    }
    VnBrowser::DestroyInstance();
}

} // namespace
