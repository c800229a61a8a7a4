#pragma once

#include <cstdint>

#include "framework/Array.h"
#include "framework/String.h"

// One contact of the address book: three name texts and the e-mail addresses with their
// labels.
struct VnMailContact {
    struct Address {
        String address;
        String label;
    };

    String firstName;
    String lastName;
    String displayName;
    PtrArray<Address> addresses{32};
};
