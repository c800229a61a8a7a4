/*
 * Checks UnzipArchive, which extracts a zip file into a target folder. UnzipOpenFile opens the
 * archive, UnzipFileTo(target, replace, limit) writes the entries under the target, and
 * UnzipCloseFile releases it; GetLastError and GetLastErrorText report why a step failed. Archives
 * are built with minizip in a fresh mkdtemp folder per test, some with headers declaring a wrong
 * size or CRC. Covered: nested and empty folders, backslash paths, names leaving the target,
 * corrupted data, uncreatable targets, the replace flag, a size limit, stale temporary files and
 * entries larger than one read block.
 */
#include "framework/ZipArchive.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Widens each byte to one UTF-16 unit, which keeps ASCII paths unchanged.
String ToString(const std::string& s) {
    return String(std::u16string(s.begin(), s.end()).c_str());
}

// Keeps only the low byte of each unit, the reverse of ToString for ASCII.
std::string ToStd(const String& s) {
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) {
        out += static_cast<char>(s.GetCharAt(i));
    }
    return out;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place with a unique suffix, so each test gets its own
        // root; data is the extraction target.
        std::string tmpl = (fs::temp_directory_path() / "zip.XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        fs::create_directory(root / "data");
    }
    void TearDown() override { fs::remove_all(root); }

    // Writes an archive with minizip; `stored` keeps the bytes uncompressed.
    std::string MakeZip(const Entries& entries, bool stored = false) const {
        // Always pack.zip in the root, so Tree lists it next to data.
        const std::string path = (root / "pack.zip").string();
        zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        EXPECT_NE(zip, nullptr);
        for (const auto& [name, body] : entries) {
            zip_fileinfo info{};
            // Method and level 0 store the entry as is; otherwise it is deflated at the default
            // level. A name ending in '/' makes a folder entry.
            EXPECT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                          stored ? 0 : Z_DEFLATED,
                                          stored ? 0 : Z_DEFAULT_COMPRESSION),
                      ZIP_OK);
            // Folder entries and empty files get no data written.
            if (!body.empty()) {
                EXPECT_EQ(zipWriteInFileInZip(zip, body.data(), static_cast<unsigned>(body.size())),
                          ZIP_OK);
            }
            EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        }
        EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
        return path;
    }

    std::string Read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Every path below the root, relative to it.
    std::vector<std::string> Tree() const {
        // Sorted so the expected listings do not depend on directory iteration order.
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            out.push_back(fs::relative(e.path(), root).string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    String Data() const { return ToString((root / "data").string()); }

    fs::path root;
};

} // namespace

TEST_F(ZipTest, ExtractsNestedFoldersAndFolderEntries) {
    // The 10000-byte body is deflated; "songs/" is a folder entry listed before its files, while
    // "empty/" has no files, so only its entry creates it.
    const std::string zip = MakeZip({{"songs/", ""},
                                     {"songs/pack1/a.dat", "alpha"},
                                     {"songs/pack1/deep/b.dat", std::string(10000, 'b')},
                                     {"empty/", ""},
                                     {"top.txt", "top"}});
    UnzipArchive archive;
    ASSERT_TRUE(archive.UnzipOpenFile(ToString(zip)));
    ASSERT_TRUE(archive.UnzipFileTo(Data(), true)) << archive.GetLastErrorText();
    EXPECT_TRUE(archive.UnzipCloseFile());
    // A second close fails because the archive is already closed.
    EXPECT_FALSE(archive.UnzipCloseFile());

    EXPECT_EQ(Read(root / "data/songs/pack1/a.dat"), "alpha");
    EXPECT_EQ(Read(root / "data/songs/pack1/deep/b.dat"), std::string(10000, 'b'));
    EXPECT_EQ(Read(root / "data/top.txt"), "top");
    EXPECT_TRUE(fs::is_directory(root / "data/empty"));
    EXPECT_EQ(Tree(), (std::vector<std::string>{
                          "data", "data/empty", "data/songs", "data/songs/pack1",
                          "data/songs/pack1/a.dat", "data/songs/pack1/deep",
                          "data/songs/pack1/deep/b.dat", "data/top.txt", "pack.zip"}));
}

TEST_F(ZipTest, FolderEndingInABackslashGetsNoSlashAppended) {
    String target;
    bool isFolder = true;
    // MakeTargetPath joins folder and entry name with '/' and turns backslashes into '/'. A folder
    // ending in "\\" gets no second slash, and a trailing slash in the name sets isFolder.
    ASSERT_TRUE(
        UnzipArchive::MakeTargetPath(String(u"data\\"), String(u"a.dat"), target, isFolder));
    EXPECT_EQ(ToStd(target), "data/a.dat");
    EXPECT_FALSE(isFolder);
    ASSERT_TRUE(UnzipArchive::MakeTargetPath(String(u"data/"), String(u"s\\x/"), target, isFolder));
    EXPECT_EQ(ToStd(target), "data/s/x/");
    EXPECT_TRUE(isFolder);

    const std::string zip = MakeZip({{"x/y.txt", "y"}});
    UnzipArchive archive;
    ASSERT_TRUE(archive.UnzipOpenFile(ToString(zip)));
    // The target itself may end in a backslash: y.txt still lands in data/x.
    ASSERT_TRUE(archive.UnzipFileTo(ToString((root / "data").string() + "\\"), true));
    EXPECT_EQ(Read(root / "data/x/y.txt"), "y");
}

TEST_F(ZipTest, EmptyOrMissingArchiveFails) {
    // An archive without entries (only its end record) is refused by minizip already;
    // either way nothing is extracted and the failure is reported.
    const std::string zip = MakeZip({});
    ASSERT_TRUE(fs::exists(zip));
    UnzipArchive archive;
    if (archive.UnzipOpenFile(ToString(zip))) {
        EXPECT_FALSE(archive.UnzipFileTo(Data(), true));
        EXPECT_EQ(archive.GetLastError(), UnzipArchive::kOpenEntry);
    } else {
        EXPECT_FALSE(archive.UnzipFileTo(Data(), true));
        EXPECT_EQ(archive.GetLastError(), UnzipArchive::kNotOpen);
    }
    // Whichever branch ran, only the archive and the empty target exist.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"data", "pack.zip"}));

    UnzipArchive none;
    // A missing archive fails to open, and extracting or closing with no open archive fails too.
    EXPECT_FALSE(none.UnzipOpenFile(ToString((root / "absent.zip").string())));
    EXPECT_FALSE(none.UnzipFileTo(Data(), true));
    EXPECT_FALSE(none.UnzipCloseFile());
}

TEST_F(ZipTest, HostileEntryNamesAreRefused) {
    // Each name would resolve outside data through "..", an absolute path or a leading backslash,
    // with '/' or '\\' as separator.
    const std::string hostile[] = {
        "../evil.txt",  "/abs/evil.txt",   "songs/../../evil.txt",
        "..\\evil.txt", "a\\..\\..\\evil", "\\evil.txt",
        "..",           "songs/..",
    };
    for (const auto& name : hostile) {
        // ok.txt comes first, so it has already been written when the bad name stops the
        // extraction.
        const std::string zip = MakeZip({{"ok.txt", "fine"}, {name, "payload"}});
        UnzipArchive archive;
        ASSERT_TRUE(archive.UnzipOpenFile(ToString(zip)));
        EXPECT_FALSE(archive.UnzipFileTo(Data(), true)) << name;
        EXPECT_EQ(archive.GetLastError(), UnzipArchive::kBadName) << name;
        // The good entry before stays; nothing lands anywhere else.
        EXPECT_EQ(Tree(), (std::vector<std::string>{"data", "data/ok.txt", "pack.zip"})) << name;
        archive.UnzipCloseFile();
        // Removed so the next name starts from the same tree.
        fs::remove(root / "data/ok.txt");
    }

    // Names that only look suspicious are fine.
    String target;
    bool isFolder;
    // ".." counts only as a whole path component; here it is part of a longer one, and "." or
    // "..." components are accepted.
    for (const char16_t* name : {u"a..b", u"..x/y", u"./a", u"x/.../y"}) {
        EXPECT_TRUE(UnzipArchive::MakeTargetPath(Data(), String(name), target, isFolder));
    }
    // An empty name gives no target.
    EXPECT_FALSE(UnzipArchive::MakeTargetPath(Data(), String(), target, isFolder));
}

TEST_F(ZipTest, CorruptEntryIsReportedAndLeavesNoPartialFile) {
    const std::string body(5000, 'm');
    // Stored, so the body's bytes appear literally in the archive and find locates them; changing
    // byte 4000 makes the data fail its CRC.
    std::string zip = MakeZip({{"song.dat", body}}, true);
    std::string bytes = Read(zip);
    const size_t at = bytes.find(body);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 4000] = 'X';
    std::ofstream(zip, std::ios::binary) << bytes;
    // An existing file under the target name must survive the failed extraction.
    std::ofstream(root / "data/song.dat", std::ios::binary) << "previous";

    UnzipArchive archive;
    ASSERT_TRUE(archive.UnzipOpenFile(ToString(zip)));
    EXPECT_FALSE(archive.UnzipFileTo(Data(), true));
    EXPECT_EQ(archive.GetLastError(), UnzipArchive::kReadFailed);
    EXPECT_STREQ(archive.GetLastErrorText(), "Failed to reading zip file");
    EXPECT_EQ(Read(root / "data/song.dat"), "previous");
    // No partial or temporary file remains beside the kept one.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"data", "data/song.dat", "pack.zip"}));
}

TEST_F(ZipTest, TargetThatCannotBeCreatedIsReported) {
    // A folder stands where the file should go.
    fs::create_directories(root / "data/a.dat/inner");
    // A folder holding a subfolder cannot be replaced by the file; the failure is reported and the
    // folder is left as it was.
    const std::string zip = MakeZip({{"a.dat", "x"}});
    UnzipArchive archive;
    ASSERT_TRUE(archive.UnzipOpenFile(ToString(zip)));
    EXPECT_FALSE(archive.UnzipFileTo(Data(), true));
    EXPECT_EQ(archive.GetLastError(), UnzipArchive::kCreateFailed);
    EXPECT_EQ(Tree(),
              (std::vector<std::string>{"data", "data/a.dat", "data/a.dat/inner", "pack.zip"}));
}

TEST_F(ZipTest, ReplaceFlagDecidesAboutExistingFiles) {
    const std::string zip = MakeZip({{"a.dat", "new"}});
    // With replace false the existing file is kept and the call still succeeds.
    for (bool replace : {false, true}) {
        std::ofstream(root / "data/a.dat", std::ios::binary) << "old";
        UnzipArchive archive;
        ASSERT_TRUE(archive.UnzipOpenFile(ToString(zip)));
        EXPECT_TRUE(archive.UnzipFileTo(Data(), replace));
        EXPECT_EQ(Read(root / "data/a.dat"), replace ? "new" : "old");
    }
}

namespace {

// One stored entry written raw, with the uncompressed size and CRC its headers declare.
struct RawEntry {
    std::string name;
    std::string data;
    // The uncompressed size written into the headers, which may differ from data's length.
    uLong declaredSize;
    // The CRC written into the headers, right or wrong.
    uLong declaredCrc;
};

std::string MakeRawZip(const fs::path& path, const std::vector<RawEntry>& entries) {
    // The final 1 opens the entry raw with method 0, so data is written as given;
    // zipCloseFileInZipRaw then records declaredSize and declaredCrc instead of computing them.
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const RawEntry& e : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip2(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       0, 0, 1),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())),
                  ZIP_OK);
        EXPECT_EQ(zipCloseFileInZipRaw(zip, e.declaredSize, e.declaredCrc), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return path.string();
}

uLong Crc(const std::string& s) {
    // zlib's crc32 started from 0 gives the CRC of the whole string.
    return crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size()));
}

} // namespace

// An entry is accepted only when it gives exactly the size its header declares, so that its
// CRC is always checked (the library checks it only after the declared size was read whole).
TEST_F(ZipTest, EntriesMustGiveTheirDeclaredSizeAndCrc) {
    const std::string data = "hello";
    struct Case {
        const char* name;
        uLong declaredSize;
        uLong declaredCrc;
        const char* extracted; // null: refused
    };
    // Only consistent headers pass: declaring 3 bytes with the CRC of "hel" extracts those 3
    // bytes, while each case whose size or CRC disagrees with the bytes read is refused.
    const Case cases[] = {
        {"declared size and CRC right", 5, Crc(data), "hello"},
        {"declared larger, CRC wrong", 10, 0xDEADBEEF, nullptr},
        {"declared larger, CRC of the data", 10, Crc(data), nullptr},
        {"declared smaller, CRC of the data", 3, Crc(data), nullptr},
        // What the headers declare is consistent: the declared bytes are the entry.
        {"declared smaller, CRC of what is read", 3, Crc("hel"), "hel"},
        {"declared empty, CRC of the data", 0, Crc(data), nullptr},
    };
    // The checks are the same whether each entry is flushed or the caller flushes later, and
    // whether it goes through a temporary file or straight under its name (a private folder).
    for (const int mode : {0, 1, 2})
        for (const Case& c : cases) {
            // Mode 0 flushes each entry, 1 leaves flushing to the caller, 2 writes straight under
            // the final name.
            const bool flushEachEntry = mode == 0;
            SCOPED_TRACE(std::string(c.name) + (mode == 0   ? ""
                                                : mode == 1 ? ", flushed by the caller"
                                                            : ", written in place"));
            // A fresh data folder per run, so the emptiness checks see only this run's output.
            fs::remove_all(root / "data");
            fs::create_directory(root / "data");
            const std::string zip =
                MakeRawZip(root / "raw.zip", {{"song.dat", data, c.declaredSize, c.declaredCrc}});
            UnzipArchive archive;
            archive.SetFlushEachEntry(flushEachEntry);
            archive.SetWriteInPlace(mode == 2);
            ASSERT_TRUE(archive.UnzipOpenFile(ToString(zip)));
            EXPECT_EQ(c.extracted != nullptr, archive.UnzipFileTo(Data(), true));
            if (c.extracted != nullptr) {
                EXPECT_EQ(Read(root / "data/song.dat"), c.extracted);
                // Extracted files must end up with permissions 0644 in every mode.
                EXPECT_EQ(fs::status(root / "data/song.dat").permissions() & fs::perms::all,
                          fs::perms(0644));
            } else {
                EXPECT_EQ(archive.GetLastError(), UnzipArchive::kReadFailed);
                EXPECT_FALSE(fs::exists(root / "data/song.dat"));
                EXPECT_TRUE(fs::is_empty(root / "data")); // no temporary file left either
            }
            fs::remove(zip);
        }
}

// The caller caps what an archive may write: a small archive that inflates to much more is
// refused before anything is written.
TEST_F(ZipTest, ArchivesWritingMoreThanTheirLimitAreRefused) {
    // A megabyte of zero bytes deflates to very little, keeping the whole archive under 20000
    // bytes.
    const std::string megabyte(1 << 20, '\0');
    const std::string zip = MakeZip({{"a.dat", megabyte}, {"b/b.dat", megabyte}, {"c.dat", "c"}});
    ASSERT_LT(fs::file_size(zip), 20000u);
    // The limit is compared with the sum of the uncompressed sizes: 1048576 + 1048576 + 1 =
    // 2097153.
    const int64_t total = 2 * (1 << 20) + 1;
    struct Case {
        int64_t limit;
        bool accepted;
    };
    // The limit is inclusive: total is accepted and total - 1 refused, while 0 is a limit like any
    // other and refuses this archive.
    const Case cases[] = {{total - 1, false}, {1 << 20, false}, {0, false}, {total, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        fs::remove_all(root / "data");
        fs::create_directory(root / "data");
        UnzipArchive archive;
        ASSERT_TRUE(archive.UnzipOpenFile(ToString(zip)));
        EXPECT_EQ(c.accepted, archive.UnzipFileTo(Data(), true, c.limit));
        if (c.accepted) {
            EXPECT_EQ(Read(root / "data/b/b.dat"), megabyte);
        } else {
            EXPECT_EQ(archive.GetLastError(), UnzipArchive::kTooLarge);
            EXPECT_TRUE(fs::is_empty(root / "data"));
        }
    }
}

// Temporary files an interrupted extraction left beside its targets are removed by the next
// one; other files are kept.
TEST_F(ZipTest, StaleTemporaryFilesOfTheTargetsAreRemoved) {
    fs::create_directories(root / "data/songs");
    // Stale names are a target's name plus ".tmp-" and six letters or digits; a shorter suffix,
    // another extension or a name that is no target's is kept.
    const std::vector<std::string> stale = {"data/songs/a.dat.tmp-Ab12Cd",
                                            "data/top.txt.tmp-000000"};
    const std::vector<std::string> kept = {"data/songs/a.dat.backup", "data/songs/a.dat.tmp-12",
                                           "data/songs/notes.tmp-abc"};
    for (const std::string& name : stale) {
        std::ofstream(root / name) << "partial";
    }
    for (const std::string& name : kept) {
        std::ofstream(root / name) << "keep";
    }
    const std::string zip = MakeZip({{"songs/a.dat", "alpha"}, {"top.txt", "top"}});
    UnzipArchive archive;
    ASSERT_TRUE(archive.UnzipOpenFile(ToString(zip)));
    ASSERT_TRUE(archive.UnzipFileTo(Data(), true));
    for (const std::string& name : stale) {
        EXPECT_FALSE(fs::exists(root / name)) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(root / name)) << name;
    }
}

// Entries larger than the reader's block, stored and deflated, come out whole.
TEST_F(ZipTest, LargeEntriesExtractWhole) {
    // A fixed-seed linear congruential generator yields the same 300000 bytes on every run, with
    // little for deflate to shrink.
    std::string noise(300000, '\0');
    uint32_t x = 12345;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    // Both stored and deflated entries must be read across several blocks.
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        // last.dat drops 7 bytes, so its length and content differ from first.dat and a mixed-up
        // entry shows.
        const std::string zip = MakeZip(
            {{"first.dat", noise}, {"small.txt", "s"}, {"last.dat", noise.substr(7)}}, stored);
        UnzipArchive archive;
        ASSERT_TRUE(archive.UnzipOpenFile(ToString(zip)));
        ASSERT_TRUE(archive.UnzipFileTo(Data(), true)) << archive.GetLastErrorText();
        EXPECT_EQ(Read(root / "data/first.dat"), noise);
        EXPECT_EQ(Read(root / "data/small.txt"), "s");
        EXPECT_EQ(Read(root / "data/last.dat"), noise.substr(7));
    }
}
