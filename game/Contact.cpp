/*
 * Stores a contact's fields and orders contacts by upper-cased name.
 */
#include "game/Contact.h"

Contact::Contact(const String& appId, const String& name, const String& defaultEmail, bool online,
                 bool gameInstalled)
    : mAppId(appId), mName(name), mDefaultEmail(defaultEmail), mOnline(online),
      mGameInstalled(gameInstalled) {}

int Contact::CompareTo(const Contact& other) const {
    String mine(GetName());
    String theirs(other.GetName());
    mine.ToUpper();
    theirs.ToUpper();
    const char16_t* a = mine.GetData();
    const char16_t* b = theirs.GetData();
    // Stops at the first differing unit or at a shared terminator, so a prefix sorts first: "ANN"
    // against "ANNA" gives 0 - 65 = -65.
    for (;; ++a, ++b) {
        if (*a != *b || *a == 0) {
            return static_cast<int>(*a) - static_cast<int>(*b);
        }
    }
}
