// The social-network session on this machine: scripted dialogs post their results on the OS
// event queue, a successful login is stored owner-only in the data folder and resumed from
// there, and a stored file that others could read or that is malformed is not used.
#include "services/VnFacebookConnect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/EventQueue.h"
#include "services/IPhoneFacebookConnect.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/HeldDataFolder.h"

namespace {

// Keeps every event that ProcessEvents delivers. Suspend and quit requests are ignored.
struct Recorder : EventHandler {
    std::vector<IPhoneEvent> events;
    void OnEvent(const IPhoneEvent& event) override { events.push_back(event); }
    void OnSuspendEvent() override {}
    void OnQuitRequest() override {}
};

class SocialSession : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name includes the process id and the test name, so concurrent runs and
        // separate tests never share a session file.
        folder = std::filesystem::temp_directory_path() /
                 ("tarnwick_social_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // An empty config means no scripted login or permission settings apply unless a test
        // writes some.
        WriteConfig("");
        // Old events are cleared before the handler is installed, so none from earlier reach this
        // test's recorder.
        ClearEvents();
        SetEventHandler(&recorder);
        IPhoneFacebookConnect_Reset();
        // Every test starts with a session opened and the platform layer's script reset.
        VnFacebookConnect::OpenSession(u"0123456789abcdef0123456789abcdef",
                                       u"fedcba9876543210fedcba9876543210");
    }
    void TearDown() override {
        SetEventHandler(nullptr);
        ClearEvents();
        IPhoneFacebookConnect_Reset();
        std::filesystem::remove_all(folder);
    }
    void WriteConfig(const std::string& text) {
        // Each call replaces the whole config file and points both folders at it again, with a
        // trailing slash.
        std::ofstream(folder / "config.txt") << text;
        Application::SetFolders((folder.string() + "/").c_str(), (folder.string() + "/").c_str());
    }
    // The events posted since the last call.
    std::vector<IPhoneEvent> Drain() {
        // Clearing first makes the result only the events processed by this call.
        recorder.events.clear();
        ProcessEvents();
        return recorder.events;
    }
    std::filesystem::path SessionFile() const { return folder / "social_session"; }

    std::filesystem::path folder;
    Recorder recorder;
};

TEST_F(SocialSession, PermissionNames) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "publish_stream"}, {3, "offline_access"}, {11, "share_item"}, {12, ""}, {-1, ""}};
    for (const auto& [number, name] : cases) {
        EXPECT_EQ(test::Bytes(VnFacebookConnect::GetPermission(number)), name) << number;
    }
}

TEST_F(SocialSession, ScriptedLoginResults) {
    struct Case {
        int32_t status;
        bool connected;
    } cases[] = {{2, true}, {1, false}, {0, false}};
    for (const Case& c : cases) {
        // Only status 2 connects. Every login posts exactly one login event whose first value is
        // the scripted status.
        IPhoneFacebookConnect_ScriptLogin(c.status, 4242, "key-4242");
        VnFacebookConnect::Login();
        EXPECT_EQ(VnFacebookConnect::IsConnected(), c.connected);
        const std::vector<IPhoneEvent> events = Drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, kEventSocialLogin);
        EXPECT_EQ(events[0].a, c.status);
    }
    // A login without an account fails.
    IPhoneFacebookConnect_ScriptLogin(2, 0, "");
    VnFacebookConnect::Login();
    EXPECT_FALSE(VnFacebookConnect::IsConnected());
    EXPECT_EQ(Drain()[0].a, 0);
}

TEST_F(SocialSession, LoginByTheSettingsIsStoredOwnerOnlyAndResumed) {
    WriteConfig("SOCIAL_LOGIN_RESULT succeeded\nSOCIAL_LOGIN_UID 100000123456789\n"
                "SOCIAL_LOGIN_SESSION_KEY abc.def-1\n");
    // Nothing has been stored yet, so there is nothing to resume.
    EXPECT_FALSE(VnFacebookConnect::Resume());
    VnFacebookConnect::Login();
    EXPECT_TRUE(VnFacebookConnect::IsConnected());
    EXPECT_EQ(VnFacebookConnect::GetUID(), 100000123456789);
    EXPECT_EQ(test::Bytes(VnFacebookConnect::GetSessionKey()), "abc.def-1");
    EXPECT_EQ(Drain()[0].a, 2);

    struct stat st;
    ASSERT_EQ(::stat(SessionFile().c_str(), &st), 0);
    // The stored login must be readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next run resumes it without a dialog and without an event.
    IPhoneFacebookConnect_Reset();
    VnFacebookConnect::OpenSession(u"k", u"s");
    EXPECT_FALSE(VnFacebookConnect::IsConnected());
    EXPECT_TRUE(VnFacebookConnect::Resume());
    EXPECT_TRUE(VnFacebookConnect::IsConnected());
    EXPECT_EQ(VnFacebookConnect::GetUID(), 100000123456789);
    EXPECT_EQ(test::Bytes(VnFacebookConnect::GetSessionKey()), "abc.def-1");
    // Resume restores the uid and key from the file without posting any event.
    EXPECT_TRUE(Drain().empty());

    // Logging out forgets the stored session.
    VnFacebookConnect::Logout();
    EXPECT_FALSE(VnFacebookConnect::IsConnected());
    EXPECT_FALSE(std::filesystem::exists(SessionFile()));
    EXPECT_FALSE(VnFacebookConnect::Resume());
}

// The stored login of a data folder another program holds is that program's: a login here
// lasts for this run alone, and logging out leaves the stored one.
TEST_F(SocialSession, TheStoredLoginOfAFolderAnotherProgramHoldsIsLeftAsItIs) {
    WriteConfig("SOCIAL_LOGIN_RESULT succeeded\nSOCIAL_LOGIN_UID 100000123456789\n"
                "SOCIAL_LOGIN_SESSION_KEY abc.def-1\n");
    VnFacebookConnect::Login();
    ASSERT_TRUE(std::filesystem::exists(SessionFile()));
    std::ifstream stored(SessionFile());
    const std::string before((std::istreambuf_iterator<char>(stored)), {});
    // The new settings carry a different uid, so the check below shows which login was stored.
    WriteConfig("SOCIAL_LOGIN_RESULT succeeded\nSOCIAL_LOGIN_UID 100000999\n"
                "SOCIAL_LOGIN_SESSION_KEY other-key\n");
    test::HeldDataFolder other(folder);
    ASSERT_TRUE(other.Held());
    IPhoneFacebookConnect_Reset();
    VnFacebookConnect::OpenSession(u"k", u"s");
    VnFacebookConnect::Login();
    EXPECT_TRUE(VnFacebookConnect::IsConnected());
    EXPECT_EQ(VnFacebookConnect::GetUID(), 100000999);
    VnFacebookConnect::Logout();
    EXPECT_FALSE(VnFacebookConnect::IsConnected());
    std::ifstream after(SessionFile());
    // Neither the login nor the logout under the held folder changed the stored file.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), before);
}

TEST_F(SocialSession, StoredSessionIsCheckedBeforeUse) {
    struct Case {
        const char* name;
        const char* text;
        mode_t mode;
    } cases[] = {
        {"readable by others", "42\nkey\n", 0644},
        {"writable by the group", "42\nkey\n", 0620},
        {"uid not decimal", "4x2\nkey\n", 0600},
        {"no key", "42\n\n", 0600},
        {"key with a space", "42\nk y\n", 0600},
        {"truncated", "42\nkey", 0600},
        {"empty", "", 0600},
    };
    for (const Case& c : cases) {
        std::ofstream(SessionFile(), std::ios::binary | std::ios::trunc) << c.text;
        ::chmod(SessionFile().c_str(), c.mode);
        EXPECT_FALSE(VnFacebookConnect::Resume()) << c.name;
        EXPECT_FALSE(VnFacebookConnect::IsConnected()) << c.name;
    }
    // A correct file with mode 0600 resumes, which shows that each case above failed only because
    // of its own flaw.
    std::ofstream(SessionFile(), std::ios::binary | std::ios::trunc) << "42\nkey\n";
    ::chmod(SessionFile().c_str(), 0600);
    EXPECT_TRUE(VnFacebookConnect::Resume());
}

TEST_F(SocialSession, PermissionDialogPostsEventTen) {
    // The "failed" setting written in the first case stays in the config for the later cases. Each
    // expected result still follows the scripted value.
    const std::pair<int32_t, const char*> cases[] = {{-1, "failed"}, {2, nullptr}, {1, nullptr}};
    for (const auto& [scripted, setting] : cases) {
        if (setting != nullptr) {
            WriteConfig(std::string("SOCIAL_PERMISSION_RESULT ") + setting + "\n");
        }
        IPhoneFacebookConnect_ScriptPermission(scripted);
        VnFacebookConnect::Permission(VnFacebookConnect::kPublishStream);
        EXPECT_EQ(IPhoneFacebookConnect_GetDialogMsg(), kEventSocialPermission);
        const std::vector<IPhoneEvent> events = Drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, kEventSocialPermission);
        // A negative scripted result is expected to arrive as 0.
        EXPECT_EQ(events[0].a, scripted < 0 ? 0 : scripted);
    }
}

} // namespace
