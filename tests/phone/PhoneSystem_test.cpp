/*
 * Tests the phone layer's file, folder, URL and device calls against a temporary folder per
 * process. SetUp points the app's bundle and data folders into that folder, and TearDown removes
 * it along with the URL opener variable that one test sets. The bundle folder is only named, never
 * created, so no test may rely on its contents.
 */
#include "framework/phone/PhoneApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/Device.h"

namespace fs = std::filesystem;

namespace {

class PhoneSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs of the test binary apart; tests within one process
        // reuse the name, and TearDown's removal gives each one an empty start.
        root = fs::temp_directory_path() / ("phone_system_" + std::to_string(::getpid()));
        fs::create_directories(root / "data");
        fs::create_directories(root / "outside");
        IPhoneApp_SetFolders((root / "bundle").c_str(), (root / "data").c_str());
    }
    void TearDown() override {
        // Without this, the opener set by the URL test would stay in the environment for later
        // tests of the same process.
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
    std::ofstream(root / "outside" / "keep.txt") << "keep";
    fs::create_directories(root / "data" / "packs" / "one");
    std::ofstream(root / "data" / "packs" / "one" / "song.dat") << "x";
    std::ofstream(root / "data" / "a1") << "save";
    fs::create_symlink(root / "outside", root / "data" / "link");

    const std::string data = (root / "data").string();
    EXPECT_FALSE(IPhoneApp_DeleteFile((data + "/../outside/keep.txt").c_str()));
    EXPECT_FALSE(IPhoneApp_DeleteFile((root / "outside" / "keep.txt").c_str()));
    EXPECT_FALSE(IPhoneApp_DeleteFile((data + "/link/keep.txt").c_str()));
    // Neither the data folder itself nor its name with a trailing slash may be deleted.
    EXPECT_FALSE(IPhoneApp_DeleteFile(data.c_str()));
    EXPECT_FALSE(IPhoneApp_DeleteFile((data + "/").c_str()));
    EXPECT_FALSE(IPhoneApp_DeleteFile(""));
    EXPECT_FALSE(IPhoneApp_DeleteFile(nullptr));
    EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt"));

    EXPECT_TRUE(IPhoneApp_DeleteFile((data + "/a1").c_str()));
    // A folder is deleted with everything under it, here packs/one/song.dat.
    EXPECT_TRUE(IPhoneApp_DeleteFile((data + "/packs").c_str()));
    EXPECT_FALSE(fs::exists(root / "data" / "packs"));
    // A second delete of a file already gone reports failure.
    EXPECT_FALSE(IPhoneApp_DeleteFile((data + "/a1").c_str())); // already gone
}

TEST_F(PhoneSystemTest, ListsAtMostTheAskedNumberOfCutNames) {
    for (int i = 0; i < 12; ++i) {
        std::ofstream(root / "data" / ("file_number_" + std::to_string(i)));
    }
    const std::string data = (root / "data").string();
    EXPECT_EQ(12, IPhoneApp_GetFilesCount(data.c_str()));
    // Ten buffers of 8 bytes hold 7 characters and a terminator, so "file_number_3" comes back as
    // "file_nu"; only ten of the twelve files are listed, capped by the count asked for.
    char storage[10][8] = {};
    char* names[10];
    for (int i = 0; i < 10; ++i) {
        names[i] = storage[i];
    }
    EXPECT_EQ(10, IPhoneApp_ListFiles(data.c_str(), 10, 8, names));
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ("file_nu", names[i]);
    }
    // A missing folder gives -1 for both calls, while asking for zero names gives 0.
    EXPECT_EQ(-1, IPhoneApp_GetFilesCount((root / "missing").c_str()));
    EXPECT_EQ(-1, IPhoneApp_ListFiles((root / "missing").c_str(), 10, 8, names));
    EXPECT_EQ(0, IPhoneApp_ListFiles(data.c_str(), 0, 8, names));
}

TEST_F(PhoneSystemTest, CreatesFoldersWithTheirParents) {
    const fs::path deep = root / "data" / "a" / "b" / "c";
    EXPECT_TRUE(IPhoneApp_CreateDirectory(deep.c_str()));
    EXPECT_TRUE(fs::is_directory(deep));
    // Creating a folder that already exists succeeds, but a path that is a plain file fails.
    EXPECT_TRUE(IPhoneApp_CreateDirectory(deep.c_str()));
    std::ofstream(root / "data" / "plain");
    EXPECT_FALSE(IPhoneApp_CreateDirectory((root / "data" / "plain").c_str()));
}

TEST_F(PhoneSystemTest, UrlsOpenOnlyForWebAndMailAndNeverThroughAShell) {
    // The opener records its arguments; a shell would run the command in the URL.
    const fs::path opener = root / "opener.sh";
    const fs::path record = root / "record.txt";
    // The opener appends each argument it gets on a line of its own, so each URL that reaches it
    // as one whole argument shows up as exactly one line of the record.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << record.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    setenv("TARNWICK_URL_OPENER", opener.c_str(), 1);
    const fs::path marker = root / "pwned";
    const std::string hostile = "http://example.com/;touch " + marker.string();

    EXPECT_TRUE(IPhoneApp_LaunchURI("https://example.com/a?b=c&d=e"));
    // The scheme is matched regardless of case, so the upper-case MAILTO is accepted.
    EXPECT_TRUE(IPhoneApp_LaunchURI("MAILTO:someone@example.com"));
    EXPECT_TRUE(IPhoneApp_LaunchURI(hostile.c_str()));
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "-h", "",
                                "ftp://example.com", "http://example.com/\nsecond line"}) {
        EXPECT_FALSE(IPhoneApp_LaunchURI(refused)) << refused;
    }
    EXPECT_FALSE(IPhoneApp_LaunchURI(nullptr));
    // Had a shell run the hostile URL, its ";touch" part would have created the marker file.
    EXPECT_FALSE(fs::exists(marker));
    std::ifstream in(record);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ("https://example.com/a?b=c&d=e", line);
    std::getline(in, line);
    EXPECT_EQ("MAILTO:someone@example.com", line);
    std::getline(in, line);
    EXPECT_EQ(hostile, line);
}

TEST_F(PhoneSystemTest, FirmwareVersionComparesNumericallyPartByPart) {
    SetShellFirmwareVersion("3.1.2");
    EXPECT_TRUE(IPhoneApp_FirmwareVersionAtLeast("3.1"));
    EXPECT_TRUE(IPhoneApp_FirmwareVersionAtLeast("3.1.2"));
    EXPECT_TRUE(IPhoneApp_FirmwareVersionAtLeast("3.0.9"));
    // The parts are compared as numbers: 10 is greater than 1, so 3.10 is above 3.1.2.
    EXPECT_FALSE(IPhoneApp_FirmwareVersionAtLeast("3.10"));
    EXPECT_FALSE(IPhoneApp_FirmwareVersionAtLeast("4"));
    SetShellFirmwareVersion("3.0");
    EXPECT_FALSE(IPhoneApp_FirmwareVersionAtLeast("3.1"));
    // The version's third part carries a suffix; the check against 6.1 still passes.
    SetShellFirmwareVersion("6.1.0-13-amd64");
    EXPECT_TRUE(IPhoneApp_FirmwareVersionAtLeast("6.1"));
}

TEST_F(PhoneSystemTest, DeviceStringsComeFromTheMachine) {
    IPhoneApp_InitDeviceStrings();
    EXPECT_NE(0, gDeviceName[0]);
    EXPECT_NE('\0', gFirmwareVersion[0]);
    EXPECT_NE('\0', IPhoneApp_GetMachineVersion()[0]);
}

} // namespace
