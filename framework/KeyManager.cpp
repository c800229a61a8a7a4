/*
 * Keeps one lazily created key manager and an optional host in file-scope pointers. The host is
 * consulted only when the manager is constructed and when the keyboard is hidden, so SetHost must
 * come before the first GetInstance for the default remaps to be installed. Typed character codes
 * become key codes through fixed cases and ranges.
 */
#include "framework/KeyManager.h"

namespace {
VnKeyManager* gKeyManager = nullptr;
KeyHost* gKeyHost = nullptr;
} // namespace

// A weak, empty default: a shell that defines this function replaces it at link time; otherwise
// showing or hiding the keyboard only changes mShown.
__attribute__((weak)) void IPhoneApp_EnableKeyboard(bool) {}

VnKeyManager* VnKeyManager::GetInstance() {
    if (gKeyManager == nullptr) {
        gKeyManager = new VnKeyManager();
    }
    return gKeyManager;
}

// Unlike GetInstance, this never creates the manager, so it is null before the first GetInstance
// and after Destroy.
VnKeyManager* VnKeyManager::Peek() {
    return gKeyManager;
}

void VnKeyManager::Destroy() {
    delete gKeyManager;
    gKeyManager = nullptr;
}

void VnKeyManager::SetHost(KeyHost* host) {
    gKeyHost = host;
}

VnKeyManager::VnKeyManager() {
    if (gKeyHost != nullptr) {
        gKeyHost->InstallDefaultKeyRemaps();
    }
}

void VnKeyManager::EnableOnScreenKeyboard(bool show) {
    // A request for the current state does nothing, so the host is never told twice that the
    // keyboard closes.
    if (show == mShown) {
        return;
    }
    if (show) {
        IPhoneApp_EnableKeyboard(true);
        mShown = true;
        return;
    }
    // The focus is told before the shell hides the keyboard.
    if (gKeyHost != nullptr) {
        gKeyHost->SendKeyboardClosing();
    }
    IPhoneApp_EnableKeyboard(false);
    mShown = false;
}

Key::Type VnKeyManager::AsciiToVantorKey(int ch) {
    auto key = [](int code) { return static_cast<Key::Type>(code); };
    switch (ch) {
    case 8:
        return Key::kBackspace;
    case 9:
    case 32:
        return Key::kBlank;
    case 13:
        return Key::kReturn;
    case 33:
        return key(82);
    case 34:
        return key(83);
    case 35:
        return Key::kHash;
    case 42:
        return Key::kStar;
    case 128:
    case 8364:
        return key(111);
    case 163:
        return key(112);
    case 165:
        return key(113);
    default:
        break;
    }
    // Each range maps consecutive characters onto consecutive key codes: '0' (48) gives 48 - 41 =
    // 7, kDigit0; 'A' (65) gives 55, kUpperA; 'a' (97) gives 29, kLowerA.
    if (ch >= 36 && ch <= 41) {
        return key(84 + ch - 36);
    }
    if (ch >= 43 && ch <= 47) {
        return key(90 + ch - 43);
    }
    if (ch >= 48 && ch <= 57) {
        return key(ch - 41);
    }
    if (ch >= 58 && ch <= 64) {
        return key(95 + ch - 58);
    }
    if (ch >= 65 && ch <= 90) {
        return key(ch - 10);
    }
    if (ch >= 91 && ch <= 95) {
        return key(102 + ch - 91);
    }
    if (ch >= 97 && ch <= 122) {
        return key(ch - 68);
    }
    if (ch >= 123 && ch <= 126) {
        return key(107 + ch - 123);
    }
    // Accented capitals and small letters, in the order of their keys.
    static constexpr int kUpper[] = {192, 194, 199, 200, 201, 202, 203, 206, 207, 212, 214};
    // Each small letter is its capital plus 32: kUpper[0] gives key 115, and kUpper[0] + 32 gives
    // key 126.
    for (int i = 0; i < 11; ++i) {
        if (ch == kUpper[i]) {
            return key(115 + i);
        }
        if (ch == kUpper[i] + 32) {
            return key(126 + i);
        }
    }
    // Characters outside every case and range, negative ones included, give kNone.
    return Key::kNone;
}
