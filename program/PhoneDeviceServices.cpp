/*
 * Hands the game's device services to the shell's IPhoneApp functions, the browser service and the
 * installed peer medium. Mail is not sent in place: it is turned into a percent-encoded mailto:
 * address, narrowed to bytes and launched like any other link. The push token is widened byte by
 * byte into the game's String type. The more-games screen gets the caller's language code as its
 * own terminated copy.
 */
#include "program/PhoneDeviceServices.h"

#include <string>
#include <vector>

#include "framework/String.h"
#include "framework/StringUtils.h"
#include "host/PhoneApp.h"
#include "program/MoreGamesBridge.h"
#include "services/PeerMedium.h"
#include "services/VnBrowser.h"

bool PhoneDeviceServices::IsPushNotificationSupported() {
    return IPhoneApp_IsPushNotificationSupported();
}

void PhoneDeviceServices::RegisterForPushNotifications(int32_t kinds) {
    IPhoneApp_RegisterForPushNotifications(kinds);
}

void PhoneDeviceServices::SetIconBadgeNumber(int32_t number) {
    IPhoneApp_SetApplicationIconBadgeNumber(number);
}

String PhoneDeviceServices::GetPushDeviceToken() {
    // The shell may return null, which the loop takes as an empty token.
    const char* token = IPhoneApp_GetPushNotificationDeviceToken();
    String text;
    for (const char* c = token; c != nullptr && *c != 0; ++c) {
        // Each byte is widened as unsigned, so 0xE9 becomes U+00E9 and not a negative unit.
        text += String::FromChar(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    }
    return text;
}

String PhoneDeviceServices::BuildMailAddress(const String& to, const String& subject,
                                             const String& body) {
    // All three parts are always present, so empty input still gives "mailto:?subject=&body=".
    String address(u"mailto:");
    address += StringUtils::EncodeURL(to, true);
    address += u"?subject=";
    address += StringUtils::EncodeURL(subject, true);
    address += u"&body=";
    address += StringUtils::EncodeURL(body, true);
    return address;
}

void PhoneDeviceServices::SendMail(const String& to, const String& subject, const String& body) {
    const String address = BuildMailAddress(to, subject, body);
    // The encoded address is plain ASCII.
    std::string url;
    for (int32_t i = 0; i < address.GetLength(); ++i) {
        // Masking keeps each unit in 7 bits. This assumes every unit of the encoded address is
        // already ASCII.
        url.push_back(static_cast<char>(address.GetCharAt(i) & 0x7f));
    }
    IPhoneApp_LaunchURI(url.c_str());
}

void PhoneDeviceServices::LaunchURI(const String& address) {
    VnBrowser::GetInstance()->LaunchURI(address, true, false);
}

void PhoneDeviceServices::StartMoreGames(int32_t x, int32_t y, int32_t width, int32_t height,
                                         int32_t orientation, int32_t option,
                                         const char* language) {
    // `language` must be non-null and terminated. The copy includes the terminator, so `data()` is
    // a full C string.
    std::vector<char> code(language, language + std::char_traits<char>::length(language) + 1);
    // Orientation and option are narrowed by cast, so an option outside the short range wraps.
    IPhoneMoreGames_Start(x, y, width, height, static_cast<IPhoneOrientation>(orientation),
                          static_cast<short>(option), code.data());
}

bool PhoneDeviceServices::IsPeerToPeerSupported() {
    return PeerMedium::Get()->HasSessionService();
}
