/*
 * Exercises FileStream against real files in a fresh folder per test: checksummed and plain reads
 * and writes, reads that cross the 1024-byte window, line splitting, buffered writes that replace
 * the target only on Close, appended blocks, removal of stale temporaries, and the static folder
 * helpers. The fixture makes the folder with mkdtemp in SetUp and removes it whole in TearDown, so
 * each test starts empty. Put and Get go through std streams instead of FileStream, so tests can
 * set up and inspect exact bytes without the code under test.
 */
#include "framework/FileStream.h"
#include "framework/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each byte becomes one UTF-16 unit, and the String is built from a null-terminated buffer. The
// paths used here are plain ASCII.
String ToString(const std::string& s) {
    return String(std::u16string(s.begin(), s.end()).c_str());
}

// Keeps only the low 8 bits of each unit, which is enough for the ASCII text these tests compare.
std::string ToStd(const String& s) {
    std::string out;
    for (int32_t i = 0; i < s.GetLength(); ++i) {
        out += static_cast<char>(s.GetCharAt(i));
    }
    return out;
}

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must sit in a writable
        // buffer; std::string::data() gives one.
        std::string tmpl = (fs::temp_directory_path() / "filestream.XXXXXX").string();
        // A failed assertion in SetUp stops the test before it touches any path.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    // remove_all also deletes any temporary files a test leaves behind.
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    void Put(const std::string& name, const std::string& bytes) const {
        // The temporary ofstream is flushed and closed at the end of this statement, so the bytes
        // are on disk before the next line runs.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        // Reads the whole file as raw bytes. A missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Fails the test unless Write reports the full byte count. The char bytes are reinterpreted as
    // the signed char type that FileStream expects.
    static void WriteAll(FileStream& stream, const std::string& bytes) {
        EXPECT_EQ(stream.Write(reinterpret_cast<const signed char*>(bytes.data()),
                               static_cast<int32_t>(bytes.size())),
                  static_cast<int32_t>(bytes.size()));
    }

    fs::path dir;
};

} // namespace

// With the checksum flag, a write puts a 4-byte checksum word before the content. A checksummed
// read skips that word, so size and position count only the three content bytes.
TEST_F(FileStreamTest, ChecksummedFileHasGoldenBytesAndReadsBack) {
    FileStream out(ToString(Path("f")), FileStream::kWrite, 16, true);
    WriteAll(out, "abc");
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(Get("f"), std::string("\xC2\x41\x24\x35"
                                    "abc",
                                    7));

    FileStream in(ToString(Path("f")), FileStream::kRead, 1024, true);
    EXPECT_TRUE(in.IsValid());
    EXPECT_EQ(in.GetSize(), 3);
    EXPECT_EQ(in.GetPosition(), 0);
    EXPECT_EQ(in.ReadByte(), 'a');
    // ReadShort puts the first byte low and the second high: 0x62 | (0x63 << 8) = 0x6362.
    EXPECT_EQ(in.ReadShort(), 'b' | ('c' << 8));
    EXPECT_TRUE(in.IsEndOfFile());
    EXPECT_TRUE(in.Close());
}

// Only the last content byte changes ('c' becomes 'd'), and the checksum word stays the same. The
// check fails, but the content can still be read.
TEST_F(FileStreamTest, FlippedContentByteMakesTheFileInvalidButReadable) {
    Put("f", std::string("\xC2\x41\x24\x35"
                         "abd",
                         7));
    FileStream in(ToString(Path("f")), FileStream::kRead, 1024, true);
    EXPECT_FALSE(in.IsValid());
    EXPECT_EQ(in.ReadByte(), 'a');
    in.Close();
}

TEST_F(FileStreamTest, TooShortOrMissingChecksummedFilesAreInvalid) {
    // A CRC word alone has no content; shorter files lack even the word.
    const std::string shortFiles[] = {std::string(), std::string("\x00", 1),
                                      std::string("\x00\x00\x00", 3),
                                      std::string("\x00\x00\x00\x00", 4)};
    // Files of 0, 1, 3 and 4 bytes are all invalid, and a read from them returns 0 bytes.
    for (const auto& bytes : shortFiles) {
        Put("f", bytes);
        FileStream in(ToString(Path("f")), FileStream::kRead, 1024, true);
        EXPECT_FALSE(in.IsValid()) << bytes.size() << " bytes";
        signed char sink[8];
        EXPECT_EQ(in.Read(sink, 8), 0);
        in.Close();
    }
    FileStream missing(ToString(Path("none")), FileStream::kRead, 1024, true);
    EXPECT_FALSE(missing.IsValid());
    // A missing file reports a size of -1.
    EXPECT_EQ(missing.GetSize(), -1);
    missing.Close();
    // Without the checksum flag, a missing file is still invalid.
    FileStream missingWindowed(ToString(Path("none")), FileStream::kRead, 1024, false);
    EXPECT_FALSE(missingWindowed.IsValid());
    missingWindowed.Close();
}

// The pattern (i*31 + i/256) & 0xFF makes bytes differ between windows, so data read from the
// wrong window would not compare equal. With a 1024-byte window, 3000 bytes span [0,1024),
// [1024,2048) and [2048,3000).
TEST_F(FileStreamTest, WindowedReadsCrossThe1024ByteWindow) {
    std::string bytes(3000, 0);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 31 + i / 256) & 0xFF);
    }
    Put("f", bytes);
    FileStream in(ToString(Path("f")), FileStream::kRead, 1024, false);
    ASSERT_TRUE(in.IsValid());
    EXPECT_EQ(in.GetSize(), 3000);

    // Offset 2500 lies in the third window, so the stream must move forward before the first read.
    in.SetPosition(2500);
    EXPECT_EQ(in.GetPosition(), 2500);
    EXPECT_EQ(in.ReadByte(), static_cast<signed char>(bytes[2500]));

    // Bytes 1000 to 1099 cross the window boundary at 1024.
    in.SetPosition(1000);
    std::vector<signed char> got(100);
    EXPECT_EQ(in.Read(got.data(), 100), 100);
    EXPECT_EQ(std::string(got.begin(), got.end()), bytes.substr(1000, 100));
    EXPECT_EQ(in.GetPosition(), 1100);

    // The whole file in one read spans three windows; reading past the end stops there.
    in.SetPosition(0);
    // The 0x11 filler shows whether Read writes past the 3000 bytes it returns; all[3000] must be
    // untouched.
    std::vector<signed char> all(4000, 0x11);
    EXPECT_EQ(in.Read(all.data(), 4000), 3000);
    EXPECT_EQ(std::string(all.begin(), all.begin() + 3000), bytes);
    EXPECT_EQ(all[3000], 0x11);
    EXPECT_TRUE(in.IsEndOfFile());
    EXPECT_EQ(in.Read(all.data(), 1), 0);
    in.Close();
}

// Per the cases: only a CR directly before an LF is dropped ("y\r" keeps its CR), and a final LF
// adds no empty line. A NUL ends the returned text, and nothing after it up to the LF is returned.
// A line longer than 2047 units is split: 3000 = 2047 + 953.
TEST_F(FileStreamTest, ReadLineSplitsAtLineFeedsAndDropsTheCarriageReturn) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"\n", {""}},
        {"one\ntwo\n", {"one", "two"}},
        {"x\n\ny\r", {"x", "", "y\r"}},
        {"\r\n", {""}},
        {std::string("ab\0cd\n", 6), {"ab"}},
        {std::string(3000, 'q'), {std::string(2047, 'q'), std::string(953, 'q')}},
    };
    for (const auto& c : cases) {
        Put("f", c.bytes);
        FileStream in(ToString(Path("f")), FileStream::kRead, 1024, false);
        std::vector<std::string> lines;
        // The 10-line cap ends the loop even if ReadLine never reaches the end of the file.
        while (!in.IsEndOfFile() && lines.size() < 10) {
            lines.push_back(ToStd(in.ReadLine()));
        }
        EXPECT_EQ(lines, c.lines) << c.bytes.substr(0, 20);
        in.Close();
    }
}

// A 4-byte starting buffer must grow to hold 10000 bytes. Writing "XY" after SetPosition(10)
// overwrites bytes 10 and 11 and leaves the size at 10000.
TEST_F(FileStreamTest, WriteBufferGrowsAndCloseReplacesTheFileAtomically) {
    Put("f", "old contents");
    std::string big(10000, 0);
    for (size_t i = 0; i < big.size(); ++i) {
        // The byte values wrap every 256 positions.
        big[i] = static_cast<char>(i);
    }
    FileStream out(ToString(Path("f")), FileStream::kWrite, 4, false);
    WriteAll(out, big);
    out.SetPosition(10);
    WriteAll(out, "XY");
    EXPECT_EQ(out.GetSize(), 10000);
    // Nothing reaches the disk before Close.
    EXPECT_EQ(Get("f"), "old contents");
    ASSERT_TRUE(out.Close());
    big.replace(10, 2, "XY");
    EXPECT_EQ(Get("f"), big);
    // Only the file itself is left: no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // A second Close on the same stream returns false.
    EXPECT_FALSE(out.Close());
}

// A crash between writing and renaming leaves a temporary file: the next write of the same
// target removes it, and the start-up sweep removes those of the whole data folder. Files of
// other names, however alike, stay.
TEST_F(FileStreamTest, StaleTemporaryFilesAreRemovedByTheNextWriteAndTheSweep) {
    fs::create_directories(dir / "packs" / "deep");
    // Stale temporaries of the target "a1" are named "a1.tmp-" followed by six letters or digits.
    const std::vector<std::string> ofTarget = {"a1.tmp-AbC123", "a1.tmp-zzzzzz"};
    const std::vector<std::string> others = {"a2.tmp-AbC123", "packs/song.dat.tmp-000000",
                                             "packs/deep/x.tmp-q1W2e3"};
    // Each of these fails the pattern in one way: another suffix, five or seven characters, a '-'
    // among them, an empty suffix, or no base name.
    const std::vector<std::string> neverTemporary = {
        "a1.backup", "a1.tmp-AbC12", "a1.tmp-AbC1234", "a1.tmp-AbC-23", "a1.tmp-", "tmp-AbC123"};
    for (const auto* names : {&ofTarget, &others, &neverTemporary}) {
        for (const std::string& name : *names) {
            Put(name, "partial");
        }
    }
    // Writing "a1" removes only a1's own temporaries; the others stay until the sweep.
    FileStream out(ToString(Path("a1")), FileStream::kWrite, 16, true);
    WriteAll(out, "save");
    ASSERT_TRUE(out.Close());
    for (const std::string& name : ofTarget) {
        EXPECT_FALSE(fs::exists(Path(name))) << name;
    }
    for (const std::string& name : others) {
        EXPECT_TRUE(fs::exists(Path(name))) << name;
    }
    // The sweep goes into subfolders and returns how many files it removed: the three in others.
    EXPECT_EQ(3, TemporaryFiles::RemoveStaleBelow(dir.string()));
    for (const std::string& name : others) {
        EXPECT_FALSE(fs::exists(Path(name))) << name;
    }
    for (const std::string& name : neverTemporary) {
        EXPECT_TRUE(fs::exists(Path(name))) << name;
    }
}

TEST_F(FileStreamTest, CloseReportsAFailedWriteAndKeepsTheOldFile) {
    // The parent folder does not exist, so Close fails and the folder is not created.
    FileStream noFolder(ToString(Path("missing/f")), FileStream::kWrite, 8, true);
    WriteAll(noFolder, "data");
    EXPECT_FALSE(noFolder.Close());
    EXPECT_FALSE(fs::exists(Path("missing")));

    // A folder where the file should go cannot be replaced by it.
    fs::create_directory(Path("taken"));
    Put("taken/inside", "kept");
    // The target path is an existing folder. Close fails, and the folder and its contents stay as
    // they were.
    FileStream onFolder(ToString(Path("taken")), FileStream::kWrite, 8, false);
    WriteAll(onFolder, "data");
    EXPECT_FALSE(onFolder.Close());
    EXPECT_EQ(Get("taken/inside"), "kept");
    // Only "taken" remains in the test folder, so the failed write left no temporary behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// The existing "head" bytes stay in place, and the appended "abc" gets its own checksum word. The
// word matches the one in the first test because the content is the same.
TEST_F(FileStreamTest, AppendAddsABlockWithItsOwnChecksum) {
    Put("f", "head");
    FileStream out(ToString(Path("f")), FileStream::kAppend, 8, true);
    WriteAll(out, "abc");
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(Get("f"), std::string("head\xC2\x41\x24\x35"
                                    "abc",
                                    11));
}

TEST_F(FileStreamTest, FolderOperations) {
    Put("one", "1");
    Put("two", "2");
    EXPECT_TRUE(FileStream::FileExists(ToString(Path("one"))));
    EXPECT_FALSE(FileStream::FileExists(ToString(Path("three"))));
    EXPECT_TRUE(FileStream::FileDelete(ToString(Path("one"))));
    // A second delete of the same file reports false.
    EXPECT_FALSE(FileStream::FileDelete(ToString(Path("one"))));

    // ListAllFiles returns an array the caller must delete, or null when the folder is missing.
    PtrArray<String>* names = FileStream::ListAllFiles(ToString(dir.string()));
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->GetCount(), 1);
    EXPECT_EQ(ToStd(*(*names)[0]), "two");
    delete names;
    EXPECT_EQ(FileStream::ListAllFiles(ToString(Path("nothing"))), nullptr);

    // The documents folder is set to the test folder before the space check. Asking for zero bytes
    // is expected to succeed.
    IPhoneBasicFileStream::SetDocumentsFolder(ToString(dir.string()));
    EXPECT_TRUE(FileStream::IsSpaceAvailable(0));

    // A path with a unit above U+00FF cannot reach the OS.
    EXPECT_FALSE(FileStream::FileExists(String(u"\u20AC")));
}
