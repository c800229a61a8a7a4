/*
 * Checks the command id table: a selection's 16-bit command field is read sign-extended, aliases
 * share values, the language and list-item ranges are recognised, and every command row of
 * kConstantsRows fits the package field, holds one value in all five columns and matches its
 * getter. The selection test writes a one-entry package with PackageWriter and loads it back
 * through the registered component types.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "framework/Package.h"
#include "game/CommandIds.h"
#include "game/Constants.h"
#include "graphics/Component.h"
#include "graphics/Scroller.h"
#include "tests/support/PackageWriter.h"

namespace {

// A package holding one selection whose 16-bit command field holds `command`.
std::vector<uint8_t> SelectionPackage(int16_t command) {
    PackageWriter w;
    w.Entry().Inline(97);
    w.Int16(0).Int16(0).Int16(40).Int16(20).Int8(1); // rectangle, visible
    w.Int16(0).Int16(0).Int8(0).Int8(-1).Int16(0);   // no offset, no clip, no subtype, no child
    w.Null();                                        // no focus target
    w.Int8(1).Int8(-1).Int16(command).Int8(0);       // enabled, no hotkey, command, no repeat
    return w.Finish();
}

TEST(CommandIds, ASelectionsSixteenBitFieldIsSignExtended) {
    // Registered first so the loaded entry can be built as a Selection.
    RegisterComponentTypes();
    RegisterScrollerTypes();
    struct Case {
        int16_t field;
        int32_t command;
    };
    // Read unsigned the field would be 65468; sign-extended it is -68, cmdBack. -141 and 251 are
    // the ends of the range checked below.
    const Case cases[] = {{static_cast<int16_t>(0xFFBC), CommandIds::cmdBack},
                          {-141, CommandIds::cmdGotoWarningLowMemoryPopup},
                          {251, CommandIds::cmdFirstSongCommand},
                          {0, CommandIds::cmdNone}};
    for (const Case& c : cases) {
        LoadedPackage loaded(SelectionPackage(c.field));
        ASSERT_TRUE(loaded.package.IsLoaded());
        const auto* selection = static_cast<Selection*>(loaded.package.GetEntryPoint(0));
        EXPECT_EQ(CommandIds::FromSelection(*selection), c.command);
    }
    EXPECT_EQ(CommandIds::cmdBack, -68);
}

TEST(CommandIds, AliasesShareTheirValueAndOneCaseServesEachPair) {
    EXPECT_EQ(CommandIds::cmdSelectFirstLanguage, CommandIds::cmdSelectAlbanianLanguage);
    EXPECT_EQ(CommandIds::cmdSelectLastLanguage, CommandIds::cmdSelectVietnameseLanguage);
    // A switch takes one label per value, so one case serves each alias pair.
    auto name = [](int32_t id) {
        switch (id) {
        case CommandIds::cmdSelectFirstLanguage:
            return "first";
        case CommandIds::cmdSelectLastLanguage:
            return "last";
        default:
            return "other";
        }
    };
    EXPECT_STREQ(name(-89), "first");
    EXPECT_STREQ(name(-129), "last");
    // Every other value names one id.
    std::map<int32_t, int> uses;
    for (const ConstantsRow& row : kConstantsRows) {
        if (row.command) {
            ++uses[row.values[1]];
        }
    }
    EXPECT_EQ(uses.size(), 372u);
    EXPECT_EQ(uses[-89], 2);
    // -89 and -129 are each counted twice, once per alias name.
    EXPECT_EQ(uses[-129], 2);
}

TEST(CommandIds, LanguageChoicesAreMinus129ToMinus89) {
    const std::pair<int32_t, bool> cases[] = {{-129, true},  {-89, true},  {-102, true},
                                              {-130, false}, {-88, false}, {0, false}};
    for (const auto& [id, language] : cases) {
        EXPECT_EQ(CommandIds::IsLanguageCommand(id), language) << id;
    }
    // -88, just above the language range, is cmdScrollUp.
    EXPECT_EQ(CommandIds::cmdScrollUp, -88);
}

TEST(CommandIds, ListItemsCountFrom251) {
    // ItemCommand(i) is 251 + i and ItemIndex undoes it: 256 is item 5.
    EXPECT_EQ(CommandIds::ItemCommand(0), 251);
    EXPECT_EQ(CommandIds::ItemCommand(5), 256);
    EXPECT_TRUE(CommandIds::IsItemCommand(256));
    EXPECT_FALSE(CommandIds::IsItemCommand(250));
    EXPECT_EQ(CommandIds::ItemIndex(256), 5);
}

// Every command id fits the 16-bit fields of packages and is the same in every language;
// its getter answers it.
TEST(CommandIds, EveryIdFitsItsFieldAndIsTheSameInEveryLanguage) {
    const Constants base;
    for (const ConstantsRow& row : kConstantsRows) {
        if (!row.command) {
            continue;
        }
        SCOPED_TRACE(row.name);
        EXPECT_GE(row.values[1], -141);
        EXPECT_LE(row.values[1], 251);
        // The five values put in a set must leave one.
        EXPECT_EQ(std::set<int32_t>(row.values, row.values + 5).size(), 1u);
        // Calls the row's pointer-to-member getter on a default Constants.
        EXPECT_EQ((base.*row.getter)(), row.values[1]);
    }
    EXPECT_EQ(base.cmdBackFct(), -68);
}

} // namespace
