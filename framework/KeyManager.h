#pragma once

#include <cstdint>

// The framework's key codes.
struct Key {
    enum Type : int32_t {
        kNone = 0,
        kUp = 1,
        kDown = 2,
        kLeft = 3,
        kRight = 4,
        kSelect = 5,
        kBack = 6,
        kDigit0 = 7, // digits 0-9 are 7-16
        kStar = 17,
        kHash = 18,
        kBackspace = 23,
        kVolumeUp = 24,
        kVolumeDown = 25,
        kLowerA = 29, // a-z are 29-54
        kUpperA = 55, // A-Z are 55-80
        kBlank = 81,
        kReturn = 145,
    };
};

// What the key manager needs of the application: its default key remaps and the message
// to the focus that the keyboard is about to close.
class KeyHost {
public:
    virtual ~KeyHost() = default;
    virtual void InstallDefaultKeyRemaps() = 0;
    // Message -100 with parameter -1, no sender, to the current focus.
    virtual void SendKeyboardClosing() = 0;
};

// Shows and hides the on-screen keyboard and converts typed characters into key codes.
class VnKeyManager {
public:
    static VnKeyManager* GetInstance();
    static VnKeyManager* Peek();
    static void Destroy();
    static void SetHost(KeyHost* host);

    bool IsOnScreenKeyboardEnabled() const { return mShown; }
    void EnableOnScreenKeyboard(bool show);

    static Key::Type AsciiToVantorKey(int ch);

private:
    VnKeyManager();
    bool mShown = false;
};

// The shell's keyboard switch (a default that does nothing is built in).
void IPhoneApp_EnableKeyboard(bool enable);
