/*
 * Exercises the host's phone-system layer directly, without starting the framework: folder paths,
 * confined deletion and listing, folder creation, launching URLs through an external opener,
 * device strings, keyboard flags and the push-payload store. PhoneSystemTest gives each test a
 * private root with data and outside folders and points the documents path at data, so file calls
 * can be checked against what lies outside it. The URL tests swap in a shell-script opener through
 * TARNWICK_URL_OPENER that writes its arguments to a record file, and they poll that file because
 * the opener runs apart from the caller. The payload tests release every payload and clear the
 * event queue afterwards, since each added payload also queues an event.
 */
#include "host/PhoneApp.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/Device.h"
#include "framework/EventQueue.h"

namespace fs = std::filesystem;

namespace {

// Polls a condition until it holds or ten seconds have passed.
bool WaitUntil(const std::function<bool()>& condition) {
    // Ten seconds bounds every wait so a broken case fails instead of hanging; a condition that
    // already holds returns true at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Short sleeps keep the polling loop from spinning the CPU.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A missing file gives an empty list, which lets WaitUntil poll a record before the opener has
// created it.
std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Children of this process that have exited and were never waited for.
int Zombies() {
    int count = 0;
    // Counts entries under /proc whose stat line shows state Z and a parent equal to this process.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        // The command name in stat is in parentheses and may hold spaces or ')', so parsing starts
        // after the last ')': a line ending in ") Z 1234 ..." gives state Z and parent 1234;
        // entries that vanish or cannot be read are skipped.
        if (!std::getline(in, stat) || stat.rfind(')') == std::string::npos) {
            continue;
        }
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + stat.rfind(')') + 1, " %c %d", &state, &parent) == 2 &&
            state == 'Z' && parent == ::getpid()) {
            ++count;
        }
    }
    return count;
}

class PhoneSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder per process under the temp directory; bundle is only named, never created.
        root = fs::temp_directory_path() / ("phone_system_" + std::to_string(::getpid()));
        fs::create_directories(root / "data");
        fs::create_directories(root / "outside");
        // The paths are set without a trailing slash; the getters must add one.
        IPhoneApp_SetFolders((root / "bundle").c_str(), (root / "data").c_str());
    }
    void TearDown() override {
        // The opener variable is cleared so that a script from one test cannot reach the next
        // after its root is removed.
        unsetenv("TARNWICK_URL_OPENER");
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(PhoneSystemTest, FoldersEndInASlash) {
    EXPECT_EQ((root / "data").string() + "/", IPhoneApp_GetDocumentsPath());
    EXPECT_EQ((root / "bundle").string() + "/", IPhoneApp_GetBundlePath());
}

TEST_F(PhoneSystemTest, DeletingIsConfinedToTheDataFolder) {
    // A file outside data, a nested folder and a save file inside data, and a link inside data
    // that points outside.
    std::ofstream(root / "outside" / "keep.txt") << "keep";
    fs::create_directories(root / "data" / "packs" / "one");
    std::ofstream(root / "data" / "packs" / "one" / "song.dat") << "x";
    std::ofstream(root / "data" / "a1") << "save";
    fs::create_symlink(root / "outside", root / "data" / "link");

    const std::string data = (root / "data").string();
    // The refused paths escape data or name data itself: a .. step, an absolute path outside, a
    // path through the link, the folder with and without a slash, empty text and null; the outside
    // file must survive all of them.
    EXPECT_FALSE(IPhoneApp_DeleteFile((data + "/../outside/keep.txt").c_str()));
    EXPECT_FALSE(IPhoneApp_DeleteFile((root / "outside" / "keep.txt").c_str()));
    EXPECT_FALSE(IPhoneApp_DeleteFile((data + "/link/keep.txt").c_str()));
    EXPECT_FALSE(IPhoneApp_DeleteFile(data.c_str()));
    EXPECT_FALSE(IPhoneApp_DeleteFile((data + "/").c_str()));
    EXPECT_FALSE(IPhoneApp_DeleteFile(""));
    EXPECT_FALSE(IPhoneApp_DeleteFile(nullptr));
    EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));

    // A single file and a whole folder tree inside data can both be deleted; deleting the removed
    // file again returns false.
    EXPECT_TRUE(IPhoneApp_DeleteFile((data + "/a1").c_str()));
    EXPECT_TRUE(IPhoneApp_DeleteFile((data + "/packs").c_str()));
    EXPECT_FALSE(fs::exists(root / "data" / "packs"));
    EXPECT_FALSE(IPhoneApp_DeleteFile((data + "/a1").c_str())); // already gone
}

TEST_F(PhoneSystemTest, ListsAtMostTheAskedNumberOfCutNames) {
    for (int i = 0; i < 12; ++i) {
        // Twelve files whose names are longer than the 8-byte buffers used below.
        std::ofstream(root / "data" / ("file_number_" + std::to_string(i)));
    }
    const std::string data = (root / "data").string();
    EXPECT_EQ(12, IPhoneApp_GetFilesCount(data.c_str()));
    // With 8 bytes a name keeps 7 characters plus a terminator, so each listed name reads file_nu
    // whatever its number.
    char storage[10][8] = {};
    char* names[10];
    for (int i = 0; i < 10; ++i) {
        names[i] = storage[i];
    }
    // Asking for 10 gives 10 although 12 exist; a missing folder gives -1 from both calls, and
    // asking for 0 gives 0.
    EXPECT_EQ(10, IPhoneApp_ListFiles(data.c_str(), 10, 8, names));
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ("file_nu", names[i]);
    }
    EXPECT_EQ(-1, IPhoneApp_GetFilesCount((root / "missing").c_str()));
    EXPECT_EQ(-1, IPhoneApp_ListFiles((root / "missing").c_str(), 10, 8, names));
    EXPECT_EQ(0, IPhoneApp_ListFiles(data.c_str(), 0, 8, names));
}

TEST_F(PhoneSystemTest, CreatesFoldersWithTheirParents) {
    const fs::path deep = root / "data" / "a" / "b" / "c";
    // Creating a/b/c makes the missing parents; repeating it on the existing folder still
    // succeeds, while a path that is a plain file fails.
    EXPECT_TRUE(IPhoneApp_CreateDirectory(deep.c_str()));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(IPhoneApp_CreateDirectory(deep.c_str()));
    std::ofstream(root / "data" / "plain");
    EXPECT_FALSE(IPhoneApp_CreateDirectory((root / "data" / "plain").c_str()));
}

TEST_F(PhoneSystemTest, UrlsOpenOnlyForWebAndMailAndNeverThroughAShell) {
    // The opener records its arguments; a shell would run the command in the URL.
    const fs::path opener = root / "opener.sh";
    const fs::path record = root / "record.txt";
    // The script appends each argument on a line of its own, so a record line equal to the whole
    // URL shows it arrived as one argument.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << record.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    setenv("TARNWICK_URL_OPENER", opener.c_str(), 1);
    const fs::path marker = root / "pwned";
    // In a shell the semicolon would end the URL and run touch, which would create the marker
    // file.
    const std::string hostile = "http://example.com/;touch " + marker.string();

    // Web and mail schemes are accepted whatever their case, as MAILTO shows; the URL carrying the
    // touch command is plain http, so it is accepted and handed over as one argument.
    EXPECT_TRUE(IPhoneApp_LaunchURI("https://example.com/a?b=c&d=e"));
    EXPECT_TRUE(IPhoneApp_LaunchURI("MAILTO:someone@example.com"));
    EXPECT_TRUE(IPhoneApp_LaunchURI(hostile.c_str()));
    // Other schemes, text starting with a dash, empty text and a URL with a newline are refused;
    // exactly three lines reach the record.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "-h", "",
                                "ftp://example.com", "http://example.com/\nsecond line"}) {
        EXPECT_FALSE(IPhoneApp_LaunchURI(refused)) << refused;
    }
    EXPECT_FALSE(IPhoneApp_LaunchURI(nullptr));
    // The openers run on their own: their records come in any order.
    ASSERT_TRUE(WaitUntil([&] { return Lines(record).size() >= 3; }));
    std::vector<std::string> lines = Lines(record);
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> expected = {"https://example.com/a?b=c&d=e",
                                         "MAILTO:someone@example.com", hostile};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, lines);
    // No marker means the command after the semicolon never ran.
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(PhoneSystemTest, OpeningAUrlDoesNotWaitForTheOpenerAndLeavesNoZombie) {
    // An opener that runs until told to stop (as one that opens a browser and stays with it
    // does), at most five seconds, then records its argument and exits.
    const fs::path opener = root / "opener.sh";
    const fs::path go = root / "go";
    const fs::path record = root / "record.txt";
    // The script loops up to 500 times with 10 ms sleeps, about five seconds, until the go file
    // exists, then writes its first argument.
    std::ofstream(opener) << "#!/bin/sh\ni=0\nwhile [ ! -e '" << go.string()
                          << "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\n"
                          << "printf '%s\\n' \"$1\" > '" << record.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    setenv("TARNWICK_URL_OPENER", opener.c_str(), 1);

    EXPECT_TRUE(IPhoneApp_LaunchURI("https://example.com/store"));
    // The record cannot exist yet while the opener loops, so its absence shows LaunchURI returned
    // without waiting.
    EXPECT_FALSE(fs::exists(record)) << "the call waited for the opener to end";
    std::ofstream(go) << "go";
    ASSERT_TRUE(WaitUntil([&] { return Lines(record).size() == 1; }));
    EXPECT_EQ(Lines(record)[0], "https://example.com/store");
    // No zombie child once the opener has exited shows it was waited for.
    EXPECT_TRUE(WaitUntil([] { return Zombies() == 0; })) << "the exited opener was not reaped";
}

TEST_F(PhoneSystemTest, DeviceStringsComeFromTheMachine) {
    // Fills the device name, firmware version and machine version; each must start with a non-zero
    // character.
    IPhoneApp_InitDeviceStrings();
    EXPECT_NE(0, gDeviceName[0]);
    EXPECT_NE('\0', gFirmwareVersion[0]);
    EXPECT_NE('\0', IPhoneApp_GetMachineVersion()[0]);
}

// The device's name is its host name read as UTF-8: a child process takes a host name of its
// own (in a user and host-name namespace of its own) and reads the device strings from it.
TEST_F(PhoneSystemTest, TheDeviceNameIsTheHostNameDecodedFromUtf8) {
    // Each case pairs a host name given as UTF-8 bytes with the UTF-16 name the device strings
    // must hold.
    const struct {
        const char* host;
        std::u16string name;
    } cases[] = {
        {"Zo\xc3\xab-Jos\xc3\xa9", u"Zo\u00eb-Jos\u00e9"},
        {"band-\xe7\x94\xb5\xe8\xaf\x9d", u"band-\u7535\u8bdd"},
        {"plain", u"plain"},
        {"cut\xc3", u"cut\ufffd"}, // a sequence cut short is not taken for a Latin-1 byte
    };
    for (const auto& c : cases) {
        // The host name is set only in a forked child, so the test process keeps its own.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A new user namespace gives the right to make a new host-name namespace in which
            // sethostname affects only this child; exit codes 77 and 78 report a refusal, which
            // the parent turns into a skip.
            if (::unshare(CLONE_NEWUSER | CLONE_NEWUTS) != 0) {
                ::_exit(77);
            }
            if (::sethostname(c.host, std::strlen(c.host)) != 0) {
                ::_exit(78);
            }
            // _exit reports 0 on a match and 1 otherwise, and skips the exit handlers and static
            // destructors of the child's copy of the process.
            IPhoneApp_InitDeviceStrings();
            ::_exit(std::u16string(VnDeviceImplementor::GetDeviceName().GetData()) == c.name ? 0
                                                                                             : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 78) {
            GTEST_SKIP() << "this machine gives no process a host name of its own";
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.host;
    }
}

TEST_F(PhoneSystemTest, TheDeviceIdIsOursAndNotTheMachineId) {
    std::string machine;
    // Reads the first word of /etc/machine-id; without one there is nothing to compare the id
    // against.
    std::ifstream("/etc/machine-id") >> machine;
    if (machine.empty()) {
        GTEST_SKIP() << "this machine has no machine id";
    }
    IPhoneApp_InitDeviceStrings();
    const String first = VnDeviceImplementor::GetUniqueDeviceID();
    std::string id;
    // Each UTF-16 unit is narrowed to a char, which leaves hex digits unchanged.
    for (int32_t i = 0; i < first.GetLength(); ++i) {
        id.push_back(static_cast<char>(first.GetCharAt(i)));
    }
    // The id must be 32 lowercase hex digits, neither contain nor be contained in the machine id,
    // and come back the same after a second initialization.
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(id.find(machine), std::string::npos);
    EXPECT_EQ(machine.find(id), std::string::npos);
    IPhoneApp_InitDeviceStrings();
    EXPECT_EQ(VnDeviceImplementor::GetUniqueDeviceID(), first) << "the same on every start";
}

} // namespace

namespace {

// Return closes the keyboard only while the closing option is set (the default after the
// reset at start-up): the keyboard-closed event is posted and the keyboard hides.
TEST(PhoneKeyboard, ReturnClosesTheKeyboardOnlyWithTheClosingOption) {
    // Each case sets the option after the reset and expects a count of queued events and whether
    // the keyboard is still enabled after return.
    struct Case {
        bool closeOnReturn;
        int events;
        bool keyboardAfter;
    };
    const Case cases[] = {{true, 1, false}, {false, 0, true}};
    for (const Case& c : cases) {
        ClearEvents();
        IPhoneApp_ResetKeyboardParameters();
        // The reset must turn the option back on whatever the previous case set.
        EXPECT_TRUE(IPhoneApp_GetKeyboardCloseOnReturn());
        IPhoneApp_SetKeyboardCloseOnReturn(c.closeOnReturn);
        IPhoneApp_EnableKeyboard(true);
        IPhoneApp_KeyboardReturnPressed();
        EXPECT_EQ(c.events, GetEventCount());
        EXPECT_EQ(c.keyboardAfter, IPhoneApp_IsKeyboardEnabled());
    }
    // Leaves the queue empty, the parameters reset and the keyboard disabled for later tests.
    ClearEvents();
    IPhoneApp_ResetKeyboardParameters();
    IPhoneApp_EnableKeyboard(false);
}

class PushPayloadTest : public ::testing::Test {
protected:
    void SetUp() override { ClearEvents(); }
    void TearDown() override {
        // Drops every payload so none leaks into the next test's lookups.
        IPhoneApp_ReleasePushNotificationPayloads();
        ClearEvents();
    }
};

TEST_F(PushPayloadTest, ValuesAreFoundByKeyDirectlyThenInNestedDictionaries) {
    // Adding a dictionary payload queues one event for it.
    ASSERT_TRUE(IPhoneApp_AddPushNotificationPayload(
        2, R"({"aps":{"badge":3,"alert":"New songs \u00e9","sound":"chime"},)"
           R"("pack":"rock 1","badge":"not a number","n":-7.9,"deep":{"x":{"level":12}},)"
           R"("caf\u00e9":"x","big":1e12,"name":"Zo\u00eb"})"));
    EXPECT_EQ(1, GetEventCount());
    struct IntCase {
        const char* key;
        int value;
    };
    const IntCase ints[] = {
        {"badge", 3},        // the top-level value is text: the nested number answers
        {"n", -7},           // cut toward zero
        {"level", 12},       // two levels down
        {"big", 2147483647}, // clamped
        {"pack", -1},        // text, not a number
        {"missing", -1},
    };
    // -1 answers both a missing key and a value that is not a number.
    for (const IntCase& c : ints) {
        EXPECT_EQ(c.value, IPhoneApp_GetNotificationIntValueWithKey(c.key)) << c.key;
    }
    char text[kPushTextBufferSize];
    EXPECT_TRUE(IPhoneApp_GetNotificationStringValueWithKey("pack", text));
    EXPECT_STREQ("rock 1", text);
    EXPECT_TRUE(IPhoneApp_GetNotificationStringValueWithKey("badge", text));
    EXPECT_STREQ("not a number", text); // found directly: the nested number is not a text
    EXPECT_TRUE(IPhoneApp_GetNotificationStringValueWithKey("sound", text));
    EXPECT_STREQ("chime", text);
    // A number is not text, so level is not found as a string though the key exists.
    EXPECT_FALSE(IPhoneApp_GetNotificationStringValueWithKey("level", text));
    EXPECT_FALSE(IPhoneApp_GetNotificationStringValueWithKey("missing", text));
}

TEST_F(PushPayloadTest, TextsAreLatin1CutTo256AndTheOldestPayloadAnswers) {
    // 300 characters, more than the 256 that a text lookup returns.
    const std::string longText(300, 'a');
    ASSERT_TRUE(IPhoneApp_AddPushNotificationPayload(
        2, ("{\"long\":\"" + longText + "\",\"name\":\"Zo\xc3\xab\",\"euro\":\"5 \xe2\x82\xac\"}")
               .c_str()));
    ASSERT_TRUE(IPhoneApp_AddPushNotificationPayload(3, R"({"badge":9})"));
    char text[kPushTextBufferSize];
    // Filling with # shows that the cut text is terminated and not read on into leftover bytes.
    std::memset(text, '#', sizeof text);
    EXPECT_TRUE(IPhoneApp_GetNotificationStringValueWithKey("long", text));
    EXPECT_EQ(std::string(256, 'a'), text);
    EXPECT_TRUE(IPhoneApp_GetNotificationStringValueWithKey("name", text));
    // A UTF-8 character inside Latin-1 comes back as its single Latin-1 byte.
    EXPECT_STREQ("Zo\xeb", text);
    EXPECT_FALSE(IPhoneApp_GetNotificationStringValueWithKey("euro", text)); // beyond Latin-1
    EXPECT_EQ(-1, IPhoneApp_GetNotificationIntValueWithKey("badge"));        // not the oldest

    // The payload's text, cut to length - 1 characters and terminated.
    char first[8];
    std::memset(first, '#', sizeof first);
    // An 8-byte buffer gets the payload's first 7 characters and a zero at index 7.
    EXPECT_TRUE(IPhoneApp_GetFirstPushNotificationPayload(first, 8));
    EXPECT_STREQ("{\"long\"", first);
    EXPECT_EQ(0, first[7]);

    // Popping drops the oldest payload, so the second one now answers; after that pop and one
    // more, nothing is left and every lookup fails.
    IPhoneApp_PopPushNotificationPayload();
    EXPECT_EQ(9, IPhoneApp_GetNotificationIntValueWithKey("badge"));
    IPhoneApp_PopPushNotificationPayload();
    IPhoneApp_PopPushNotificationPayload(); // nothing left: does nothing
    EXPECT_EQ(-1, IPhoneApp_GetNotificationIntValueWithKey("badge"));
    EXPECT_FALSE(IPhoneApp_GetNotificationStringValueWithKey("name", text));
    EXPECT_FALSE(IPhoneApp_GetFirstPushNotificationPayload(first, 8));
}

TEST_F(PushPayloadTest, APayloadIsKeptOnlyWhenItsEventWasQueued) {
    // A queue filled to kEventQueueCapacity has no room for the payload's event, so the payload is
    // refused and not kept.
    for (int i = 0; i < kEventQueueCapacity; ++i) {
        AddEvent(kEventLowMemory, 0, 0);
    }
    EXPECT_FALSE(IPhoneApp_AddPushNotificationPayload(2, R"({"badge":1})"));
    EXPECT_EQ(-1, IPhoneApp_GetNotificationIntValueWithKey("badge"));
    ClearEvents();
    // Not a dictionary: no event, nothing kept.
    for (const char* bad : {"[1,2]", "3", "{\"badge\"", "", "\"text\""}) {
        EXPECT_FALSE(IPhoneApp_AddPushNotificationPayload(2, bad)) << bad;
    }
    EXPECT_FALSE(IPhoneApp_AddPushNotificationPayload(2, nullptr));
    EXPECT_EQ(0, GetEventCount());
}

} // namespace
