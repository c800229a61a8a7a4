/*
 * Builds signed REST request URLs for the social network and tracks the state of a login.
 * BuildRequest is the shared path: each request builder supplies its method and its own
 * parameters. These are merged with the fixed parameters, sorted by name, signed with an MD5 over
 * the name=value pairs plus the secret, and encoded into the query. Ids from callers are reduced
 * to digits before use, free text is fully percent-encoded, and the host is accepted only when
 * every character in it is allowed. A login answer arrives through AnswerReceived, which parses
 * the token and user id into the same state that Authenticated sets directly.
 */
#include "online/FacebookAuthenticator.h"

#include <algorithm>
#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/StringUtils.h"
#include "framework/XmlDocument.h"
#include "online/HTTPMessage.h"
#include "online/NetworkUtils.h"
#include "services/VnFacebookConnect.h"

struct FacebookAuthenticator::Parameter {
    const char16_t* name;
    String value;
    // When set, the value gets the strict URL encoding; otherwise it goes through EncodeValue.
    bool text; // free text: percent-encoded in full
};

namespace {

// The UTF-8 bytes of a text.
std::string Utf8(const String& text) {
    // The reported size includes a terminating byte, which the last line drops from the result.
    std::vector<signed char> bytes(
        static_cast<size_t>(String::GetUtf8EncodedDataSize(text.GetData())));
    String::ConvertCharToUtf8(text.GetData(), bytes.data());
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size() - 1);
}

bool IsPlain(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
           b == '.' || b == '_' || b == ',';
}

// Values that are not free text (keys, ids, names of fields) stand as they are; a byte that
// could end the value or start another parameter is still percent-encoded.
String EncodeValue(const std::string& bytes) {
    std::u16string out;
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (IsPlain(b)) {
            out += static_cast<char16_t>(b);
        } else {
            out += u'%';
            // Each other byte becomes "%" and two hex digits, from the high four bits and then
            // from the byte itself. Commas stay plain, so an id list such as 12,34 is written
            // unchanged.
            out += StringUtils::ToHexDigit(static_cast<short>(b >> 4));
            out += StringUtils::ToHexDigit(static_cast<short>(b));
        }
    }
    return String(out.c_str());
}

// A REST host: a name or address with an optional port, nothing that could change the path.
String CleanHost(const String& host) {
    // One disallowed character rejects the whole host rather than being filtered out; the URL then
    // has an empty host.
    for (const char16_t* c = host.GetData(); *c != 0; ++c) {
        const char16_t u = *c;
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                        (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u':' ||
                        u == u'[' || u == u']';
        if (!ok) {
            return String();
        }
    }
    return host;
}

} // namespace

FacebookAuthenticator::FacebookAuthenticator(const String& testEmail, const String& testPassword)
    : ApplicationAuthenticator(String(u"facebook")), mTestEmail(testEmail),
      mTestPassword(testPassword) {
    // The key, secret and host come from VnFacebookConnect; SetApplication can replace them later,
    // and CleanHost checks the host again.
    SetApplication(VnFacebookConnect::GetApplicationKey(),
                   VnFacebookConnect::GetApplicationSecret(), VnFacebookConnect::GetRestHost());
}

FacebookAuthenticator::~FacebookAuthenticator() {
    // AnswerReceived deletes mLoginMessage and sets it to null, so after an answer this delete
    // sees a null pointer.
    delete mLoginMessage;
}

void FacebookAuthenticator::SetApplication(const String& key, const String& secret,
                                           const String& restHost) {
    mKey = key;
    mSecret = secret;
    mHost = CleanHost(restHost);
}

void FacebookAuthenticator::Authenticated(const String& token, const String& userId) {
    mToken = token;
    mUserId = userId;
    // An empty token counts as a failed login, whatever the user id.
    mState = token.IsEmpty() ? kError : kAuthenticated;
}

void FacebookAuthenticator::AnswerReceived(HTTPMessage*, const String& answer) {
    ParseResponse(answer);
    delete mLoginMessage;
    mLoginMessage = nullptr;
}

void FacebookAuthenticator::ParseResponse(const String& answer) {
    VnXMLDocument document;
    document.Parse(answer);
    const VnXMLNode* root = NetworkUtils::FindChild(&document, u"auth_login_response");
    // Without the response element, the token and user id keep their previous values and only the
    // state changes to kError.
    if (root == nullptr) {
        mState = kError;
        return;
    }
    mToken = NetworkUtils::FirstChildText(NetworkUtils::FindChild(root, u"session_key"));
    mUserId = NetworkUtils::FirstChildText(NetworkUtils::FindChild(root, u"uid"));
    mState = mToken.IsEmpty() ? kError : kAuthenticated;
}

String FacebookAuthenticator::BuildRequest(const String& method, const String& sessionKey,
                                           Parameter* own, int ownCount) {
    int64_t callId = Application::GetRealTime();
    // Call ids strictly increase even when the clock stands still or goes back. With mLastCallId
    // 1000 and a real time of 1000 or less, this call gets 1001.
    if (callId <= mLastCallId) {
        callId = mLastCallId + 1;
    }
    mLastCallId = callId;

    std::vector<Parameter> parameters = {
        {u"api_key", mKey, false},     {u"call_id", String(static_cast<long long>(callId)), false},
        {u"method", method, false},    {u"session_key", sessionKey, false},
        {u"v", String(u"1.0"), false},
    };
    parameters.insert(parameters.end(), own, own + ownCount);
    // Sorting compares UTF-16 code units. For users.getInfo the order is api_key, call_id, fields,
    // method, session_key, uids, v, and the signature depends on this order.
    std::sort(parameters.begin(), parameters.end(), [](const Parameter& a, const Parameter& b) {
        return std::u16string_view(a.name) < std::u16string_view(b.name);
    });

    std::string base;
    String query;
    for (const Parameter& p : parameters) {
        const std::string name = Utf8(String(p.name));
        const std::string value = Utf8(p.value);
        // The signature base uses the raw UTF-8 value with no separator between pairs, while the
        // query carries the encoded value. Both follow the same sorted order.
        base += name + "=" + value;
        query += String(p.name);
        query += u"=";
        query += p.text ? StringUtils::EncodeURL(p.value, true) : EncodeValue(value);
        query += u"&";
    }
    // The secret is appended last and never enters the query. sig is added after the loop, so it
    // is not part of what it signs.
    base += Utf8(mSecret);
    const String signature = Memory::CalculateMD5(reinterpret_cast<const signed char*>(base.data()),
                                                  0, static_cast<int>(base.size()));
    String url(u"https://");
    url += mHost;
    url += u"/restserver.php?";
    url += query;
    url += u"sig=";
    url += signature;
    return url;
}

String FacebookAuthenticator::GetFriendsRequestString(const String& sessionKey,
                                                      const String& userId) {
    String statement(u"SELECT uid, name, pic_square, online_presence FROM user WHERE uid IN "
                     u"(SELECT uid2 FROM friend WHERE uid1=");
    // Only the digits of the user id reach the statement, so the id cannot change the query around
    // it.
    statement += NetworkUtils::DigitsOnly(userId);
    statement += u") ORDER BY name";
    Parameter own[] = {{u"query", statement, true}};
    return BuildRequest(String(u"fql.query"), sessionKey, own, 1);
}

String FacebookAuthenticator::GetInviteFriendsRequestString(const String& sessionKey,
                                                            const String& recipientIds,
                                                            const String& notification) {
    Parameter own[] = {{u"notification", notification, true},
                       {u"to_ids", NetworkUtils::DigitsOnlyIdList(recipientIds), false}};
    return BuildRequest(String(u"notifications.send"), sessionKey, own, 2);
}

String FacebookAuthenticator::GetUsersInfoRequestString(const String& sessionKey,
                                                        const String& userIds) {
    Parameter own[] = {{u"fields", String(u"name,pic_square,online_presence"), false},
                       {u"uids", NetworkUtils::DigitsOnlyIdList(userIds), false}};
    return BuildRequest(String(u"users.getInfo"), sessionKey, own, 2);
}

String FacebookAuthenticator::GetHasAppPermissionRequestString(const String& sessionKey,
                                                               const String& userId,
                                                               int32_t permission) {
    // VnFacebookConnect turns the permission number into its name.
    Parameter own[] = {{u"ext_perm", VnFacebookConnect::GetPermission(permission), false},
                       {u"uid", NetworkUtils::DigitsOnly(userId), false}};
    return BuildRequest(String(u"users.hasAppPermission"), sessionKey, own, 2);
}

String FacebookAuthenticator::GetPublishStreamRequestString(const String& sessionKey,
                                                            const String& message,
                                                            const String& attachment,
                                                            const String& actionLinks,
                                                            const String& targetId) {
    // The three free-text parameters are fully encoded, and only the target id is cut down to
    // digits.
    Parameter own[] = {{u"action_links", actionLinks, true},
                       {u"attachment", attachment, true},
                       {u"message", message, true},
                       {u"target_id", NetworkUtils::DigitsOnly(targetId), false}};
    return BuildRequest(String(u"stream.publish"), sessionKey, own, 4);
}
