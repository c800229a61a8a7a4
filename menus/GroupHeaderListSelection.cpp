/*
 * Builds a group header row of a list menu: it is marked as a group row, uses the header font for
 * its title, and shows the name top-left and a song count bottom-left.
 */
#include "menus/GroupHeaderListSelection.h"

#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "graphics/Font.h"

namespace {
constexpr int32_t kHeaderFont = 9;
constexpr PackageId kMenuTexts = static_cast<PackageId>(0x80520083u);
constexpr int32_t kOneSongText = 234;
constexpr int32_t kSongsText = 235;
} // namespace

GroupHeaderListSelection::GroupHeaderListSelection(const String& name, int32_t songCount)
    : mName(name), mCount(songCount) {}

void GroupHeaderListSelection::Initialize() {
    SetGroupSelection(true);
    SetUnselectedFont(PackageEntries::As<Font>(static_cast<PackageId>(kRowsPackage), kHeaderFont));
    InitializeLayout();
    SetTopLeftTextString(new String(mName));
    // A count of 0 or 1 picks the single-song text; the count is then put in place of the X
    // marker.
    const String* pattern = EntryPoint::GetString(kMenuTexts, mCount <= 1 ? kOneSongText : kSongsText);
    auto* countText = new String(pattern != nullptr ? *pattern : String(u"X"));
    Utilities::ReplaceCharByValueInString(countText, u'X', mCount);
    SetBottomLeftTextString(countText);
    UpdateLayout();
}
