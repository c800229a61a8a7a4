/*
 * Sends a mail through the phone layer. The in-app composer gets the texts as UTF-8, and the mail
 * application gets each text percent-encoded.
 */
#include "services/VnMailClientImp.h"

#include <string>
#include <vector>

#include "framework/StringUtils.h"
#include "services/IPhoneMail.h"

namespace {

// Sizes the buffer with the framework's UTF-8 size and converts into it; the std::string is then
// read up to the first zero byte in the buffer.
std::string Utf8(const String& text) {
    std::vector<signed char> bytes(String::GetUtf8EncodedDataSize(text.GetData()));
    String::ConvertCharToUtf8(text.GetData(), bytes.data());
    return std::string(reinterpret_cast<const char*>(bytes.data()));
}

} // namespace

VnMailClientImp::VnMailClientImp() {
    IPhoneMail_Init();
}

// The phone layer's mail support is shut down before the contact records are released.
VnMailClientImp::~VnMailClientImp() {
    IPhoneMail_Destroy();
    ClearContactsList();
}

bool VnMailClientImp::WillUseInAppEmail() const {
    // Both checks must pass. The composer must exist and the device must be able to send;
    // otherwise SendMail falls back to the mail application.
    return IPhoneInAppMail_IsSupported() && IPhoneInAppMail_CanSendMail();
}

std::string VnMailClientImp::EncodeForMailApp(const String& text) {
    // The encoded text is plain ASCII.
    return Utf8(StringUtils::EncodeURL(text, true));
}

void VnMailClientImp::SendMail(const String& recipients, const String& subject,
                               const String& body) const {
    // The return keeps the mail-application path from running as well once the composer has been
    // shown.
    if (WillUseInAppEmail()) {
        IPhoneInAppMail_Show(true, Utf8(recipients).c_str(), Utf8(subject).c_str(),
                             Utf8(body).c_str());
        return;
    }
    // Each std::string temporary lives until the end of the full expression, so every c_str
    // pointer stays valid for the whole call.
    IPhoneMail_SendMailUsingMailApp(EncodeForMailApp(recipients).c_str(),
                                    EncodeForMailApp(subject).c_str(),
                                    EncodeForMailApp(body).c_str());
}

void VnMailClientImp::ClearContactsList() {
    // Empties the contact list, so GetContactCount gives 0 afterwards.
    mContacts.ReleaseAll();
}
