// The same sources build the same bytes: the game library and a built-in song are written
// again from scratch (fresh caches, so every sound is synthesised, rendered and encoded
// again) and compared byte for byte with the built bundle.
//
// The bundle players get is also held to a record kept with the sources,
// tests/tools/bundle-digests.txt: the MD5 of every package of the game library as this
// build's code writes it (so the sanitizer build checks its own writing as well as the
// Release build), and of every file of the built bundle. A change of the content made on
// purpose is recorded again by running this test in the Release build with
// TARNWICK_RECORD_DIGESTS=1:
//   TARNWICK_RECORD_DIGESTS=1 build/rel/tests/test_tools_BundleDeterminism

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tools/bundle/BuildEnvironment.h"
#include "tools/bundle/BundleWriter.h"
#include "tools/common/AudioTools.h"
#include "tools/common/Files.h"
#include "tools/common/Parallel.h"
#include "tools/songmaker/SongBuilder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecord = TARNWICK_SOURCE_DIR "/tests/tools/bundle-digests.txt";
constexpr const char* kRecordCommand =
    "TARNWICK_RECORD_DIGESTS=1 build/rel/tests/test_tools_BundleDeterminism";

// Lines of the record: "package <library entry> <name> <language or -> <md5>" and
// "file <path in the bundle> <md5>", keyed by all but the digest.
using Digests = std::map<std::string, std::string>;

std::string PackageKey(const bundle::WrittenPackage& p) {
    return "package " + std::to_string(p.libraryEntry) + " " + p.name + " " +
           (p.languageVariant ? bundle::LanguageCode(p.language) : "-");
}

Digests PackageDigests(const bundle::LibraryResult& library) {
    Digests digests;
    for (const bundle::WrittenPackage& p : library.packages) {
        digests[PackageKey(p)] = tools::Digest(p.bytes);
    }
    return digests;
}

// Every file of the built bundle, by its path inside it.
Digests FileDigests() {
    Digests digests;
    const fs::path root(TARNWICK_BUNDLE_DIR);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        tools::Bytes bytes;
        EXPECT_TRUE(tools::ReadFile(entry.path().string(), bytes)) << entry.path();
        digests["file " + entry.path().lexically_relative(root).generic_string()] =
            tools::Digest(bytes);
    }
    return digests;
}

Digests ReadRecord(const std::string& kind) {
    Digests digests;
    std::ifstream in(kRecord);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(kind + " ", 0) != 0) {
            continue;
        }
        const size_t space = line.rfind(' ');
        digests[line.substr(0, space)] = line.substr(space + 1);
    }
    return digests;
}

bool Recording() {
    const char* record = std::getenv("TARNWICK_RECORD_DIGESTS");
    return record != nullptr && std::string(record) == "1";
}

// Writes the record from the digests of this run.
void WriteRecord(const Digests& packages, const Digests& files) {
    std::ostringstream text;
    text << "# The MD5 of every package of the game library and of every file of the built\n"
            "# bundle. Written by: "
         << kRecordCommand << "\n";
    for (const Digests* digests : {&packages, &files}) {
        for (const auto& [key, digest] : *digests) {
            text << key << " " << digest << "\n";
        }
    }
    ASSERT_TRUE(tools::WriteFile(kRecord, text.str())) << kRecord;
}

// Every difference between the record and this run's digests, one line each.
std::string Differences(const Digests& recorded, const Digests& now) {
    std::string out;
    for (const auto& [key, digest] : now) {
        const auto it = recorded.find(key);
        if (it == recorded.end()) {
            out += "  not recorded: " + key + "\n";
        } else if (it->second != digest) {
            out += "  differs: " + key + " (recorded " + it->second + ", now " + digest + ")\n";
        }
    }
    for (const auto& [key, digest] : recorded) {
        if (now.count(key) == 0) {
            out += "  recorded but absent: " + key + "\n";
        }
    }
    return out;
}

class BundleDeterminismTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder =
            fs::temp_directory_path() / ("tarnwick-determinism-" + std::to_string(::getpid()));
        fs::create_directories(mFolder);
    }
    void TearDown() override { fs::remove_all(mFolder); }

    tools::Bytes BundleBytes(const std::string& name) {
        tools::Bytes bytes;
        EXPECT_TRUE(tools::ReadFile(std::string(TARNWICK_BUNDLE_DIR) + "/" + name, bytes)) << name;
        return bytes;
    }

    fs::path mFolder;
};

TEST_F(BundleDeterminismTest, TheGameLibraryIsWrittenAgainByteForByte) {
    const tools::AudioTools audio((mFolder / "cache").string());
    bundle::Environment().audio = &audio;
    const bundle::LibraryResult again =
        bundle::WriteLibrary(bundle::AllPackages(), tools::BuildThreads());
    bundle::Environment().audio = nullptr;
    ASSERT_TRUE(again.errors.empty()) << again.errors.front();
    const bool same = again.library == BundleBytes("gamelib.rlb");
    EXPECT_TRUE(same);

    const Digests packages = PackageDigests(again);
    if (Recording()) {
        // A record is only taken of a bundle built from the same sources as this test.
        ASSERT_TRUE(same) << "the built bundle is not this build's: build it again first";
        WriteRecord(packages, FileDigests());
        return;
    }
    const std::string differences = Differences(ReadRecord("package"), packages);
    EXPECT_TRUE(differences.empty())
        << "packages written by this build that differ from " << kRecord << ":\n"
        << differences << "if the content changed on purpose, record it again: " << kRecordCommand;
}

TEST_F(BundleDeterminismTest, EveryFileOfTheBundleHasItsRecordedDigest) {
    if (Recording()) {
        GTEST_SKIP() << "recorded with the packages";
    }
    const std::string differences = Differences(ReadRecord("file"), FileDigests());
    EXPECT_TRUE(differences.empty())
        << "files of " << TARNWICK_BUNDLE_DIR << " that differ from " << kRecord << ":\n"
        << differences << "if the content changed on purpose, record it again: " << kRecordCommand;
}

TEST_F(BundleDeterminismTest, ASongIsComposedRenderedAndEncodedAgainByteForByte) {
    std::vector<songs::SongPlan> plans = songs::AllSongPlans();
    ASSERT_FALSE(plans.empty());
    plans.resize(1);
    fs::create_directories(mFolder / "out");
    const songs::SongBuildResult again = songs::BuildSongs(
        plans, (mFolder / "out").string(), (mFolder / "cache").string(), tools::BuildThreads());
    ASSERT_TRUE(again.errors.empty()) << again.errors.front();
    ASSERT_EQ(again.files.size(), 10u); // record, chart, eight streams
    for (const std::string& file : again.files) {
        SCOPED_TRACE(file);
        tools::Bytes bytes;
        ASSERT_TRUE(tools::ReadFile((mFolder / "out" / file).string(), bytes));
        EXPECT_TRUE(bytes == BundleBytes(file));
    }
}

} // namespace
