// The mail address the program hands to the desktop's mail application: every part
// percent-encoded as UTF-8, so no text of the game can add a header or break the address.

#include <gtest/gtest.h>

#include "framework/String.h"
#include "program/PhoneDeviceServices.h"

namespace {

std::string Ascii(const String& s) {
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) {
        out.push_back(static_cast<char>(s.GetCharAt(i)));
    }
    return out;
}

TEST(PhoneDeviceServices, MailAddressesAreEncoded) {
    struct Case {
        const char16_t* to;
        const char16_t* subject;
        const char16_t* body;
        const char* address;
    } const cases[] = {
        {u"", u"Hi", u"", "mailto:?subject=Hi&body="},
        {u"", u"Hi & bye", u"a\nb\u00e9", "mailto:?subject=Hi%20%26%20bye&body=a%0ab%c3%a9"},
        {u"x@y.z?cc=all", u"s&bcc=me", u"%",
         "mailto:x%40y.z%3fcc%3dall?subject=s%26bcc%3dme&body=%25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.address, Ascii(PhoneDeviceServices::BuildMailAddress(
                                 String(c.to), String(c.subject), String(c.body))));
    }
    PhoneDeviceServices services;
    EXPECT_FALSE(services.WillUseInAppEmail());
    EXPECT_FALSE(services.IsPeerToPeerSupported());
}

} // namespace
