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

// The file's contents after the checksum word, as a handler would write them, into a buffer
// kept from run to run (the size of a save file is fixed).
const std::vector<signed char>& Contents(const FileHandler& handler) {
    static std::vector<signed char> bytes;
    bytes.assign(static_cast<size_t>(handler.GetFileSize() - 4), 0);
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
    // The input is only read; the two handlers are made once per process (a read clears every
    // segment first), so that a run takes no fresh heap blocks for them.
    MemoryStream in(reinterpret_cast<signed char*>(const_cast<uint8_t*>(data)),
                    static_cast<int32_t>(size));
    static FileHandler handler(String(u"fuzz"), FileManager::AllocateSegments(),
                               FileManager::kSegmentCount);
    static FileHandler reread(String(u"fuzz"), FileManager::AllocateSegments(),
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
    const std::vector<signed char>& rewritten = Contents(handler);
    MemoryStream again(const_cast<signed char*>(rewritten.data()),
                       static_cast<int32_t>(rewritten.size()));
    reread.ReadFromStream(again, true);
    if (valid && reread.GetReadState() != FileHandler::kValid) {
        std::abort();
    }
    return 0;
}
