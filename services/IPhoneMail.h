#pragma once

#include <string>
#include <vector>

// The phone's mail glue on this machine. Texts are UTF-8.
//
// The in-app composer is a stand-in turned on by the setting TARNWICK_MAIL_COMPOSER (an
// environment variable): "sent" or "saved" make the composer report success, "cancelled" or
// "failed" report failure; unset or empty, there is no composer and mail goes to the
// desktop's mail application through a "mailto:" address handed to the shell's URL opener.
// The stand-in keeps every mail it was shown (IPhoneInAppMail_GetComposedMails). Either way
// the outcome is posted as OS event 11 (1 sent, saved or handed over; 0 otherwise).
//
// The address book is empty here: a loaded snapshot holds no contact.

bool IPhoneInAppMail_IsSupported();
bool IPhoneInAppMail_CanSendMail();
// Shows the composer with the recipients (split at ","; none when empty), the subject and
// the HTML body; false, nothing shown, when no mail can be sent.
bool IPhoneInAppMail_Show(bool animated, const char* recipients, const char* subject,
                          const char* body);

// One mail as the composer stand-in received it.
struct ComposedMail {
    std::vector<std::string> recipients;
    std::string subject;
    std::string body;
    bool html = false;
    bool animated = false;
};
const std::vector<ComposedMail>& IPhoneInAppMail_GetComposedMails();
void IPhoneInAppMail_ClearComposedMails();

// Hands a mail to the mail application as "mailto:?subject=S&body=B&to=R" (the three
// already percent-encoded). When the opener refuses the address, up to 100 encoded spaces
// are added before the body's encoded closing body tag (at its end when it has none), one
// more per attempt, and after that, failing still, up to 100 after the subject.
void IPhoneMail_SendMailUsingMailApp(const char* recipients, const char* subject, const char* body);
// The address of one attempt.
std::string IPhoneMail_MailAddress(const std::string& recipients, const std::string& subject,
                                   const std::string& body);
void IPhoneMail_Init();
void IPhoneMail_Destroy();

// The address-book snapshot.
void IPhoneMail_LoadContacts();
void IPhoneMail_DropContacts();
int IPhoneMail_GetContactCount();
int IPhoneMail_GetAddressCount(int contact);
