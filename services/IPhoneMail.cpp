#include "services/IPhoneMail.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "framework/EventQueue.h"
#include "host/PhoneApp.h"

namespace {

// A function-local static, so the list is built on first use and shared by Show, GetComposedMails
// and ClearComposedMails.
std::vector<ComposedMail>& ComposedMails() {
    static std::vector<ComposedMail> mails;
    return mails;
}

// The composer stand-in's answer from its setting; false when there is no composer.
bool ComposerSetting(std::string& result) {
    // Read on every call, so a change of the variable takes effect on the next IsSupported or
    // Show.
    const char* setting = std::getenv("TARNWICK_MAIL_COMPOSER");
    if (setting == nullptr || setting[0] == 0) {
        return false;
    }
    result = setting;
    return true;
}

// The first position of the encoded closing body tag, ignoring case; npos when none.
size_t FindClosingBodyTag(const std::string& body) {
    static constexpr const char* kTag = "%3C%2Fbody%3E";
    const size_t length = std::strlen(kTag);
    // Each offset is compared for the tag's length only, so "x%3c%2fBODY%3E" gives 1. The bound i
    // + length <= size keeps every comparison inside the string.
    for (size_t i = 0; i + length <= body.size(); ++i) {
        if (strncasecmp(body.c_str() + i, kTag, length) == 0) {
            return i;
        }
    }
    return std::string::npos;
}

// Attempt i of a loop carries i encoded spaces, so each loop tries 0 to 100.
constexpr int kAttempts = 101;

} // namespace

bool IPhoneInAppMail_IsSupported() {
    std::string result;
    return ComposerSetting(result);
}

bool IPhoneInAppMail_CanSendMail() {
    return IPhoneInAppMail_IsSupported();
}

bool IPhoneInAppMail_Show(bool animated, const char* recipients, const char* subject,
                          const char* body) {
    std::string result;
    if (!ComposerSetting(result)) {
        return false;
    }
    ComposedMail mail;
    const std::string to = recipients != nullptr ? recipients : "";
    size_t start = 0;
    // Splits at each comma without trimming: "a,b" gives "a" and "b", "a," gives "a" and an empty
    // name, and an empty or null list gives none. With no comma left, comma - start is huge and
    // substr takes the rest.
    while (!to.empty()) {
        const size_t comma = to.find(',', start);
        mail.recipients.push_back(to.substr(start, comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    mail.subject = subject != nullptr ? subject : "";
    mail.body = body != nullptr ? body : "";
    mail.html = true;
    mail.animated = animated;
    ComposedMails().push_back(mail);
    // Any other answer, such as "cancelled", posts 0, yet Show returns true because the composer
    // was shown.
    AddEvent(kEventMailFinished, result == "sent" || result == "saved" ? 1 : 0, 0);
    return true;
}

const std::vector<ComposedMail>& IPhoneInAppMail_GetComposedMails() {
    return ComposedMails();
}

void IPhoneInAppMail_ClearComposedMails() {
    ComposedMails().clear();
}

std::string IPhoneMail_MailAddress(const std::string& recipients, const std::string& subject,
                                   const std::string& body) {
    return "mailto:?subject=" + subject + "&body=" + body + "&to=" + recipients;
}

void IPhoneMail_SendMailUsingMailApp(const char* recipients, const char* subject,
                                     const char* body) {
    const std::string to = recipients != nullptr ? recipients : "";
    std::string title = subject != nullptr ? subject : "";
    const std::string text = body != nullptr ? body : "";
    // The padding goes before the closing tag so the tag stays last. Without a tag, tail is empty
    // and the spaces go at the end.
    const size_t tag = FindClosingBodyTag(text);
    const std::string head = tag == std::string::npos ? text : text.substr(0, tag);
    const std::string tail = tag == std::string::npos ? std::string() : text.substr(tag);

    bool opened = false;
    std::string padded;
    std::string pad;
    for (int i = 0; i < kAttempts && !opened; ++i) {
        padded = head + pad + tail;
        pad += "%20";
        opened = IPhoneApp_LaunchURI(IPhoneMail_MailAddress(to, title, padded).c_str());
    }
    pad.clear();
    // Reached only when every body attempt was refused. The body keeps the padding of the last of
    // those attempts.
    for (int i = 0; i < kAttempts && !opened; ++i) {
        title += pad;
        pad += "%20";
        opened = IPhoneApp_LaunchURI(IPhoneMail_MailAddress(to, title, padded).c_str());
    }
    AddEvent(kEventMailFinished, opened ? 1 : 0, 0);
}

// The mail object holds nothing but the snapshot, which is always empty here.
void IPhoneMail_Init() {}

void IPhoneMail_Destroy() {}

void IPhoneMail_LoadContacts() {}

void IPhoneMail_DropContacts() {}

int IPhoneMail_GetContactCount() {
    return 0;
}

int IPhoneMail_GetAddressCount(int) {
    return 0;
}
