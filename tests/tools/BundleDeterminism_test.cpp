// The same sources build the same bytes: the game library and a built-in song are written
// again from scratch (fresh caches, so every sound is synthesised, rendered and encoded
// again) and compared byte for byte with the built bundle.

#include <gtest/gtest.h>

#include <filesystem>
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

class BundleDeterminismTest : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = fs::temp_directory_path() /
                  ("tarnwick-determinism-" + std::to_string(::getpid()));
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
    EXPECT_TRUE(again.library == BundleBytes("gamelib.rlb"));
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
