// Feeds arbitrary bytes to the save-file reader as the contents of a save file after its
// checksum word (a fuzzer cannot forge checksums; a real file reaches this reader only when its
// checksum holds). Every record then reads its segment, writes it back, and the rewritten file
// must read back as valid whenever the first read was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/LanguageManager.h"
#include "framework/MemoryStream.h"
#include "game/FileHandler.h"
#include "game/FileManager.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Statistics.h"
#include "game/TutorialManager.h"

namespace {

// The file's contents after the checksum word, as a handler would write them.
std::vector<signed char> Contents(const FileHandler& handler) {
    std::vector<signed char> bytes(static_cast<size_t>(handler.GetFileSize() - 4));
    MemoryStream out(bytes.data(), static_cast<int32_t>(bytes.size()));
    out.WriteLong(FileHandler::kMagic);
    out.WriteLong(handler.GetWriteCounter());
    for (int32_t i = 0; i < handler.GetSegmentCount(); ++i) {
        handler.GetSegmentStream(i, FileSegmentStream::kWrite)->Write(&out);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<signed char> input(data, data + size);
    MemoryStream in(input.data(), static_cast<int32_t>(input.size()));
    FileHandler handler(String(u"fuzz"), FileManager::AllocateSegments(),
                        FileManager::kSegmentCount);
    handler.ReadFromStream(in, true);

    LanguageManager languages;
    Settings settings;
    Statistics statistics;
    TutorialManager tutorials;
    Rewards rewards;
    settings.Read(handler.GetSegmentStream(FileManager::kSettings, FileSegmentStream::kRead));
    statistics.Read(handler.GetSegmentStream(FileManager::kStatistics, FileSegmentStream::kRead));
    tutorials.Read(handler.GetSegmentStream(FileManager::kTutorials, FileSegmentStream::kRead));
    rewards.Read(handler.GetSegmentStream(FileManager::kRewards, FileSegmentStream::kRead));
    // The online profile's fields: a long and a padded text of capacity 20.
    FileSegmentStream* profile =
        handler.GetSegmentStream(FileManager::kNetworkProfile, FileSegmentStream::kRead);
    profile->ReadLong();
    profile->ReadPaddedString(20);
    if (profile->HasValidData() && profile->HasOverrun()) {
        std::abort(); // a valid file's text always fits its body
    }
    statistics.GetBestScoreSongNameAndBandName();
    statistics.GetObsessionLevel();
    statistics.GetBestSong();
    rewards.GetCompletedAchievementCount();

    const bool valid = handler.GetReadState() == FileHandler::kValid;
    settings.Write(handler.GetSegmentStream(FileManager::kSettings, FileSegmentStream::kWrite));
    statistics.Write(handler.GetSegmentStream(FileManager::kStatistics, FileSegmentStream::kWrite));
    tutorials.Write(handler.GetSegmentStream(FileManager::kTutorials, FileSegmentStream::kWrite));
    rewards.Write(handler.GetSegmentStream(FileManager::kRewards, FileSegmentStream::kWrite));
    std::vector<signed char> rewritten = Contents(handler);
    MemoryStream again(rewritten.data(), static_cast<int32_t>(rewritten.size()));
    FileHandler reread(String(u"fuzz"), FileManager::AllocateSegments(),
                       FileManager::kSegmentCount);
    reread.ReadFromStream(again, true);
    if (valid && reread.GetReadState() != FileHandler::kValid) {
        std::abort();
    }
    return 0;
}
