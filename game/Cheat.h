#pragma once

#include <cstdint>
#include <vector>

// A developer cheat: its id (0 language, 20 autoplay, 21 unlock all songs, 22 complete tour,
// 23 tip viewer; 24 until initialised), the digit keys of its code, the number of digits typed
// after the code that form its parameter, and whether it is on. For now switching a cheat on
// or off only changes that flag.
class Cheat {
public:
    enum Id : int32_t {
        kLanguage = 0,
        kAutoPlay = 20,
        kUnlockAllSongs = 21,
        kCompleteCircuit = 22,
        kTipViewer = 23,
        kNoId = 24,
    };

    Cheat() = default;
    virtual ~Cheat() = default;
    Cheat(const Cheat&) = delete;
    Cheat& operator=(const Cheat&) = delete;

    void Initialize(int32_t id, const int32_t* code, int32_t codeLength, int32_t paramLength) {
        mId = id;
        mCode.assign(code, code + (codeLength > 0 ? codeLength : 0));
        mParamLength = paramLength;
    }
    int32_t GetId() const { return mId; }
    const int32_t* GetCode() const { return mCode.data(); }
    int32_t GetCodeLength() const { return static_cast<int32_t>(mCode.size()); }
    int32_t GetParamLength() const { return mParamLength; }
    bool IsActivated() const { return mActivated; }
    virtual void Activate(int32_t) { mActivated = true; }
    virtual void Deactivate() { mActivated = false; }

private:
    int32_t mId = kNoId;
    std::vector<int32_t> mCode;
    int32_t mParamLength = 0;
    bool mActivated = false;
};
