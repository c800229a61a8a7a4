#pragma once

// Fixtures shared by the profile tests: a temporary data folder with byte-level file helpers,
// the game context of the profile records (a session, a tour, fans, titles and a popup queue
// set by the test), and one launch of the game's profile managers over a data folder.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/LanguageManager.h"
#include "framework/String.h"
#include "game/FileManager.h"
#include "game/RecordingEventTracker.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Statistics.h"
#include "game/TarnwickEventsTracker.h"
#include "game/TutorialManager.h"
#include "game/popups/ProfileContext.h"
#include "songs/TWScore.h"

namespace profiletest {

using Bytes = std::vector<uint8_t>;

inline String ToString(const std::string& text) {
    return String(std::u16string(text.begin(), text.end()).c_str());
}

inline std::string ToStd(const String& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        out += static_cast<char>(text.GetCharAt(i));
    }
    return out;
}

// A data folder of its own, removed with everything in it.
class TempFolder {
public:
    // In the system's temporary folder, or under `base` when it is a folder.
    explicit TempFolder(const std::filesystem::path& base = {}) {
        std::error_code error;
        const std::filesystem::path root =
            !base.empty() && std::filesystem::is_directory(base, error)
                ? base
                : std::filesystem::temp_directory_path();
        std::string pattern = (root / "profile.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            mPath = pattern;
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    std::string File(const std::string& name) const { return (mPath / name).string(); }
    // The folder as the store takes it: ending in "/".
    String Folder() const { return ToString(mPath.string() + "/"); }

    bool Exists(const std::string& name) const { return std::filesystem::exists(mPath / name); }
    Bytes Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Names in the folder.
    std::vector<std::string> List() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mPath)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::filesystem::path mPath;
};

inline uint32_t Le32(const Bytes& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

inline void PutLe32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// A long inside a segment body: most significant byte first.
inline void PutBe32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * (3 - i)));
    }
}

inline uint32_t Crc(const Bytes& bytes) {
    return static_cast<uint32_t>(crc32(0L, bytes.data() + 4, static_cast<uInt>(bytes.size() - 4)));
}

// Stores the checksum of everything after the first word in it.
inline void Reseal(Bytes& file) {
    PutLe32(file, 0, Crc(file));
}

// Where each segment's flag lies in a save file, by segment id.
constexpr size_t kFlagOffset[FileManager::kSegmentCount] = {12,   54,   6086, 6098, 6106,
                                                            6162, 6167, 6571, 6603};

// The game outside the profile, as the test sets it.
class TestContext : public ProfileContext {
public:
    TestContext() : mPrevious(ProfileContext::Install(this)) {}
    ~TestContext() override { ProfileContext::Install(mPrevious); }

    int32_t GetSessionType() const override { return sessionType; }
    int32_t GetSessionInstrument() const override { return instrument; }
    int32_t GetSessionDifficulty() const override { return difficulty; }
    bool IsSessionSuccess() const override { return success; }
    const TWScore* GetSessionScore() const override { return hasScore ? &score : nullptr; }
    int32_t GetCompletedEventCount() const override { return completedEvents; }
    int32_t GetEventCount() const override { return events; }
    bool IsCityUnlocked(int32_t city) const override {
        return city >= 0 && city < 5 && unlockedCities[city];
    }
    bool IsCityCompleted(int32_t city) const override {
        return city >= 0 && city < 5 && completedCities[city];
    }
    int32_t GetOfflineFans() const override { return offlineFans; }
    int32_t GetOnlineFans() const override { return onlineFans; }
    bool HasCoopResult() const override { return coopResult; }
    bool GetSongTitle(int32_t song, String& title, String& band) const override {
        const auto found = titles.find(song);
        if (found == titles.end()) {
            return false;
        }
        title = ToString(found->second.first);
        band = ToString(found->second.second);
        return true;
    }
    void ShowPopup(const ProfilePopup& popup) override { popups.push_back(popup); }

    int32_t sessionType = -1;
    int32_t instrument = -1;
    int32_t difficulty = -1;
    bool success = false;
    bool hasScore = false;
    TWScore score;
    int32_t completedEvents = 0;
    int32_t events = 20;
    bool unlockedCities[5] = {};
    bool completedCities[5] = {};
    int32_t offlineFans = 0;
    int32_t onlineFans = 0;
    bool coopResult = false;
    std::map<int32_t, std::pair<std::string, std::string>> titles;
    std::vector<ProfilePopup> popups;

private:
    ProfileContext* mPrevious;
};

// The usage tracker of a test: a recording tracker installed for the test's lifetime, so it
// outlives the launches of one test as the stored events outlive the runs of a device.
class TestTracker : public RecordingEventTracker {
public:
    TestTracker() : mPrevious(&TarnwickEventsTracker::GetFrameworkTracker()) {
        TarnwickEventsTracker::SetFrameworkTracker(this);
    }
    ~TestTracker() override { TarnwickEventsTracker::SetFrameworkTracker(mPrevious); }

    // From now on NewIds() answers only the events logged after this call; the events
    // already stored stay (the last stored event matters to the next launch).
    void Mark() { mMark = GetEvents().size(); }
    std::vector<int32_t> NewIds() const {
        const std::vector<int32_t> all = GetEventIds();
        return std::vector<int32_t>(all.begin() + static_cast<std::ptrdiff_t>(mMark), all.end());
    }

private:
    EventTracker* mPrevious;
    size_t mMark = 0;
};

// One run of the game's profile: the managers in the registry's order, the save files loaded
// from the folder and the tracker's launch step run.
class Launch {
public:
    explicit Launch(const TempFolder& folder, bool load = true)
        : languages(new LanguageManager), settings(new Settings), statistics(new Statistics),
          files(new FileManager(folder.Folder())), tutorials(new TutorialManager),
          rewards(new Rewards), tracker(new TarnwickEventsTracker) {
        if (load) {
            EXPECT_EQ(files->OnLoad(), FileManager::kLoadFinished);
            tracker->Init();
            tracker->ApplicationLaunched();
        }
    }
    // The main menu has come in: record writes are enabled from now on.
    void EnterMainMenu() { files->EnableWriteObject(); }
    // The save command and the file write.
    bool Save() {
        files->WriteApplicationObjects();
        return files->OnSave();
    }
    // The run ends without its exit event (killed, or the battery ran out).
    void EndWithoutExit() { mExit = false; }
    ~Launch() {
        if (mExit) {
            tracker->Terminate();
        }
    }

    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Statistics> statistics;
    std::unique_ptr<FileManager> files;
    std::unique_ptr<TutorialManager> tutorials;
    std::unique_ptr<Rewards> rewards;
    std::unique_ptr<TarnwickEventsTracker> tracker;

private:
    bool mExit = true;
};

} // namespace profiletest
