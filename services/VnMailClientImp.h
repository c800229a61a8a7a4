#pragma once

#include <string>

#include "framework/Array.h"
#include "framework/String.h"
#include "services/VnMailContact.h"

// The platform side of VnMailClient: the in-app composer when there is one and it can send,
// otherwise the mail application through a "mailto:" address. Texts keep every character
// (UTF-8 to the composer, percent-encoded UTF-8 in the address, the recipients encoded
// strictly so that no text can add a field). The contact list stays empty (nothing fills it
// from the address book). Main thread only.
class VnMailClientImp {
public:
    VnMailClientImp();
    ~VnMailClientImp();
    VnMailClientImp(const VnMailClientImp&) = delete;
    VnMailClientImp& operator=(const VnMailClientImp&) = delete;

    bool WillUseInAppEmail() const;
    // The outcome arrives as OS event 11 (message -99 to the focus).
    void SendMail(const String& recipients, const String& subject, const String& body) const;
    void ClearContactsList();
    int32_t GetContactCount() const { return mContacts.GetCount(); }

    // The mailto parts of a mail: each percent-encoded (UTF-8), reserved characters included.
    static std::string EncodeForMailApp(const String& text);

private:
    PtrArray<VnMailContact> mContacts{32};
};
