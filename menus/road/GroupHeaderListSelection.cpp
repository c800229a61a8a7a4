/*
 * Builds a header row from the name and song count given at construction, then leaves the rest of
 * the row setup to ListMenuSelection::Initialize, which runs last.
 */
#include "menus/road/GroupHeaderListSelection.h"

#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "graphics/Font.h"
#include "songs/PackageIdsGenerated.h"

namespace {
constexpr int32_t kHeaderFont = 9;
constexpr int32_t kOneSongText = 234;
constexpr int32_t kSongsText = 235;
} // namespace

GroupHeaderListSelection::GroupHeaderListSelection(const String& name, int32_t songCount)
    : mName(name), mCount(songCount) {}

void GroupHeaderListSelection::Initialize() {
    SetGroupSelection(true);
    GetEntryPoints();
    SetUnselectedFont(PackageEntries::As<Font>(static_cast<PackageId>(kPackage), kHeaderFont));
    SetTopLeftTextString(mName);
    const String* pattern =
        EntryPoint::GetString(PackageIds::kMenuTexts, mCount <= 1 ? kOneSongText : kSongsText);
    String count(pattern != nullptr ? *pattern : String(u"X"));
    Utilities::ReplaceCharByValueInString(&count, u'X', mCount);
    SetBottomLeftTextString(count);
    ListMenuSelection::Initialize();
}
