/*
 * Checks how a package built with PackageWriter is read back into objects. Each entry names a type
 * id inline, followed by that type's fields, and the loaded package exposes the built objects
 * through GetEntryPoint. Strings and arrays keep their data in place right after the object, time
 * sequences read their children recursively with null allowed, and a table of type rows gives each
 * id its reader and size. LoadedPackage takes the finished bytes, after which IsLoaded or
 * HasLoadFailed tells the outcome.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/Array.h"
#include "framework/MemoryStream.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "tests/support/PackageWriter.h"

namespace {

TEST(ObjectReader, StringsTakeTheirUnitsInPlace) {
    struct Case {
        std::u16string units;
        int placeBytes;
        std::u16string text;
    };
    // Placement in bytes: no units or one terminator take 4, two units (4 bytes) take 4, and three
    // units (6 bytes) take 8. The next entry then starts on a four-byte step.
    const std::vector<Case> cases = {{u"", 4, u""},
                                     {std::u16string(1, u'\0'), 4, u""},
                                     {std::u16string(u"a\0", 2), 4, u"a"},
                                     {std::u16string(u"ab\0", 3), 8, u"ab"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units.size());
        PackageWriter w;
        w.Entry().Inline(35).StringUnits(c.units);
        w.Entry().Inline(5).Int32(77);
        LoadedPackage l(w.Finish());
        ASSERT_TRUE(l.package.IsLoaded());
        auto* s = static_cast<String*>(l.package.GetEntryPoint(0));
        EXPECT_EQ(std::u16string(s->GetData()), c.text);
        // Package strings report the fixed capacity kPackageCapacity rather than their length.
        EXPECT_EQ(s->GetCapacity(), String::kPackageCapacity);
        // The text lies right after the object, the next cell after the text.
        const auto* text = reinterpret_cast<const signed char*>(s->GetData());
        EXPECT_EQ(text, reinterpret_cast<const signed char*>(s) + sizeof(String));
        EXPECT_EQ(static_cast<signed char*>(l.package.GetEntryPoint(1)) - text, c.placeBytes);
    }
}

TEST(ObjectReader, ArraysCellsAndColours) {
    PackageWriter w;
    const int32_t values[3] = {1, -2, 3};
    // An array entry gives its count and then its values in place; the empty one carries no
    // values.
    w.Entry().Inline(93).Int32(0).InPlace(nullptr, 0);
    w.Entry().Inline(93).Int32(3).InPlace(values, sizeof(values));
    w.Entry().Inline(20).Int8(1).Int8(2).Int8(3);
    w.Entry().Inline(3).Int16(-5);
    w.Entry().Inline(2).Int8(-1);
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());
    auto* empty = static_cast<Array<int32_t>*>(l.package.GetEntryPoint(0));
    EXPECT_EQ(empty->GetCount(), 0);
    // Even an empty array's data pointer lies inside the package buffer.
    EXPECT_TRUE(l.package.Holds(empty->GetData()));
    auto* three = static_cast<Array<int32_t>*>(l.package.GetEntryPoint(1));
    ASSERT_EQ(three->GetCount(), 3);
    EXPECT_EQ((*three)[1], -2);
    // The values lie right after the header; an empty array still takes 4 bytes.
    const auto* emptyData = reinterpret_cast<const signed char*>(empty->GetData());
    EXPECT_EQ(emptyData, reinterpret_cast<const signed char*>(empty) + sizeof(Array<int32_t>));
    EXPECT_GE(reinterpret_cast<const signed char*>(three), emptyData + 4);
    EXPECT_EQ(reinterpret_cast<const signed char*>(three->GetData()),
              reinterpret_cast<const signed char*>(three) + sizeof(Array<int32_t>));
    auto* colour = static_cast<uint8_t*>(l.package.GetEntryPoint(2));
    // Three bytes are written, and the fourth reads as 0.
    EXPECT_EQ(colour[0], 1);
    EXPECT_EQ(colour[2], 3);
    EXPECT_EQ(colour[3], 0);
    EXPECT_EQ(*static_cast<int16_t*>(l.package.GetEntryPoint(3)), -5);
    EXPECT_EQ(*static_cast<int8_t*>(l.package.GetEntryPoint(4)), -1);
}

TEST(ObjectReader, TimeSystemsAndTimerSequencesReadTheirTrees) {
    PackageWriter w;
    // A sequence (paused, speed 2) with two children: a time system and null.
    w.Entry().Inline(86).Int32(500).Int8(1).Float(2.0f).Int32(2);
    w.Inline(85).Int32(40).Int8(0).Float(1.0f).Int32(0);
    // A null child writes no object, and the sequence reads it back as a null pointer.
    w.Null();
    const int16_t windows[4] = {2000, 100, 0, 0x7fff};
    // Four window values follow the children. The getters read them as start and duration pairs,
    // so window 1's duration is the fourth value.
    w.Int16(4).InPlace(windows, sizeof(windows));
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());
    auto* sequence = static_cast<TimerSequence*>(l.package.GetEntryPoint(0));
    EXPECT_EQ(sequence->GetTypeID(), 86);
    EXPECT_EQ(sequence->GetTotalTime(), 500);
    EXPECT_TRUE(sequence->IsPaused());
    ASSERT_EQ(sequence->GetNbChildren(), 2);
    auto* child = static_cast<TimeSystem*>(sequence->GetChild(0));
    EXPECT_EQ(child->GetTypeID(), 85);
    EXPECT_EQ(child->GetTotalTime(), 40);
    EXPECT_EQ(sequence->GetChild(1), nullptr);
    EXPECT_EQ(sequence->GetWindowValueCount(), 4);
    EXPECT_EQ(sequence->GetWindowStart(0), 2000);
    EXPECT_EQ(sequence->GetWindowDuration(1), 0x7fff);
    // Setting the sequence's total also changes its child's total, from 40 to 3000.
    sequence->SetTotalTimeRecursively(5000);
    EXPECT_EQ(child->GetTotalTime(), 3000);
}

TEST(ObjectReader, UnregisteredTypesAreRefusedAndSizesAreKnownOrMarked) {
    std::vector<int> sizes(kTypeIdCount, 0);
    GetObjectSizes(sizes.data());
    // Sizes are known per type id, and 0 marks ids with no known size, such as 84 and 29.
    EXPECT_EQ(sizes[1], 1);
    EXPECT_EQ(sizes[5], 4);
    EXPECT_EQ(sizes[11], 8);
    EXPECT_EQ(sizes[20], 3);
    EXPECT_EQ(sizes[35], static_cast<int>(sizeof(String)));
    EXPECT_EQ(sizes[85], static_cast<int>(sizeof(TimeSystem)));
    EXPECT_EQ(sizes[84], 0);
    EXPECT_EQ(sizes[29], 0); // names nothing
    EXPECT_EQ(TypeTable::Get(0).read, nullptr);
    EXPECT_EQ(TypeTable::Get(117).read, nullptr);
    // Id 117 has no reader, and registering it is refused.
    EXPECT_FALSE(TypeTable::Register(117, TypeRow{}));

    PackageWriter w;
    w.Entry().Inline(5).Int32(1).Entry().Inline(83).Int32(0); // no sound class linked here
    // The failure is checked only when no reader for id 83 is linked into this test program.
    if (TypeTable::Get(83).read == nullptr) {
        LoadedPackage l(w.Finish());
        EXPECT_TRUE(l.package.HasLoadFailed());
    }
}

} // namespace
