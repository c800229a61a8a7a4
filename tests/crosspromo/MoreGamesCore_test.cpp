// The more-games screen's core services: the memory budget, the touch event queue, the text
// helpers, the run-length decoder, the font state, and the fatal alert.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "MoreGamesWriter.h"
#include "crosspromo/Core/CoreCompression.h"
#include "crosspromo/Core/CoreEvents.h"
#include "crosspromo/Core/CoreFatal.h"
#include "crosspromo/Core/CoreFonts.h"
#include "crosspromo/Core/CoreMemory.h"
#include "crosspromo/Core/CoreString.h"

using namespace moregames;

namespace {

// Each test starts from a memory manager set up by Core_InitHandler and closes it afterwards, so
// the used count starts at zero every time.
class BudgetTest : public ::testing::Test {
protected:
    void SetUp() override { Core_InitHandler(); }
    void TearDown() override { Core_MemoryClose(); }
};

TEST_F(BudgetTest, BlocksAreAccountedWithTheirHeaderAndFilled) {
    Core_MemoryMgr* budget = Core_GetMemoryMgr();
    ASSERT_NE(budget, nullptr);
    EXPECT_EQ(budget->GetLimit(), kCoreMemoryBudget);
    auto* block = static_cast<uint8_t*>(Core_MemAlloc(100));
    ASSERT_NE(block, nullptr);
    // The 12 bytes over the 100 requested are the block's header, which the budget counts along
    // with the payload.
    EXPECT_EQ(budget->GetUsed(), 112u);
    EXPECT_EQ(budget->GetMemSize(block), 100u);
    // Every byte of a new block is filled with 7, so reads of memory that was never written give a
    // known value.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(block[i], 7);
    }
    Core_MemFree(block);
    EXPECT_EQ(budget->GetUsed(), 0u);
    Core_MemFree(nullptr); // a warning, nothing else
    EXPECT_EQ(budget->GetUsed(), 0u);
    // Sizes from data files that the budget cannot hold are refused, not fatal.
    EXPECT_EQ(Core_MemTryAlloc(kCoreMemoryBudget), nullptr);
    EXPECT_EQ(budget->GetUsed(), 0u);
    // A limit is not kept exactly as requested: asking for 13 reads back as 18.
    Core_MemoryInit(13);
    EXPECT_EQ(Core_GetMemoryMgr()->GetLimit(), 18u);
}

// The handler flushes stderr itself because _exit skips stdio flushing. Exit status 3 and the
// "fatal: " prefix let EXPECT_EXIT tell this handler apart from the default, which exits with 1.
[[noreturn]] void ExitWithMessage(const char* message) {
    std::fprintf(stderr, "fatal: %s\n", message);
    std::fflush(stderr);
    _exit(3);
}

TEST_F(BudgetTest, PassingTheLimitIsFatalThroughTheHandler) {
    // EXPECT_EXIT runs the block in a child process, so the handler installed there never reaches
    // the other tests.
    EXPECT_EXIT(
        {
            Core_SetFatalHandler(&ExitWithMessage);
            Core_MemAlloc(kCoreMemoryBudget);
        },
        ::testing::ExitedWithCode(3), "fatal: MemAlloc: memory management problem.");
    // The default handler ends the process with a failure status.
    EXPECT_EXIT(Core_FatalAlert("Unsupported primitive type."), ::testing::ExitedWithCode(1), "");
}

// The queue holds at most one event per type. A repeat of a type keeps the first event, and an
// unknown type is dropped.
TEST(CoreEvents, OneEventPerTypeReadInTheFixedOrder) {
    Core_InitHandler();
    Core_EventInfo up;
    up.type = kCoreEventTouchUp;
    up.x = 10;
    up.y = 20;
    Core_AddEvent(up);
    Core_EventInfo second = up;
    second.x = 99;
    Core_AddEvent(second); // a duplicate: the first stays
    Core_EventInfo bad;
    bad.type = 9;
    Core_AddEvent(bad); // not added
    Core_EventInfo down;
    down.type = kCoreEventTouchDown;
    down.x = 1;
    down.y = 2;
    Core_AddEvent(down);
    struct Step {
        uint32_t type;
        float x, y;
    };
    // Touch-down (1) is read before touch-up (2) even though it was added later. After the queue
    // empties, the type is 0 but the coordinates stay at the last event's (10, 20).
    const Step steps[] = {{1, 1, 2}, {2, 10, 20}, {0, 10, 20}};
    for (const Step& s : steps) {
        EXPECT_EQ(Core_GetNextEvent(), s.type);
        const Core_EventInfo current = Core_GetCurrentEventInfo();
        EXPECT_EQ(current.type, s.type);
        EXPECT_EQ(current.x, s.x);
        EXPECT_EQ(current.y, s.y);
    }
    Core_MemoryClose();
}

TEST(CoreString, ComparisonsExtensionsAndConversion) {
    struct Counted {
        const char* a;
        const char* b;
        size_t n;
        int expected;
    };
    // A mismatch gives 1 even when the first string is the shorter one ("ht" against "http"). Case
    // counts here, unlike stricmp.
    for (const Counted& c : {Counted{"http://x", "http", 4, 0}, Counted{"HTTP://x", "http", 4, 1},
                             Counted{"ht", "http", 4, 1}}) {
        EXPECT_EQ(strincmp(c.a, c.b, c.n), c.expected) << c.a;
    }
    // A null string sorts before any non-null string, and two nulls compare equal.
    EXPECT_EQ(stricmp(nullptr, nullptr), 0);
    EXPECT_EQ(stricmp("a", nullptr), 1);
    EXPECT_EQ(stricmp(nullptr, "a"), -1);
    EXPECT_EQ(stricmp(".MOV", ".mov"), 0);
    // A name that is only an extension gives null. With several dots, the pointer is to the last
    // one: offset 3 in "a.b.mov".
    EXPECT_EQ(Core_GetFileExtension(".mov"), nullptr);
    const char* twoDots = "a.b.mov";
    EXPECT_EQ(Core_GetFileExtension(twoDots), twoDots + 3);

    // The middle unit, 0x263A, is written as a space, so three units give "A B" plus its
    // terminator.
    const char16_t units[] = {0x41, 0x263A, 0x42, 0};
    char out[8];
    Core_StrUTF16ToStr(units, out, sizeof out);
    EXPECT_EQ(std::memcmp(out, "A B", 4), 0);
    EXPECT_EQ(Core_StrLen(units), 3u);
    // The static 512-byte buffer is never overrun: a longer text is cut.
    std::u16string longText(2000, u'x');
    // With no output buffer, the text goes to the static buffer. 2000 units are cut to
    // kCoreStrBufferSize - 1 characters plus the terminator.
    const char* cut = Core_StrUTF16ToStr(longText.c_str(), nullptr, 0);
    EXPECT_EQ(std::strlen(cut), kCoreStrBufferSize - 1);
    const struct {
        const char* code;
        uint32_t mask;
    } languages[] = {{"de", 4}, {"fr", 8}, {"es", 32}, {"it", 16}, {"ja", 2}, {"en", 1}, {"DE", 1}};
    for (const auto& l : languages) {
        EXPECT_EQ(Core_LanguageMaskOf(l.code), l.mask) << l.code;
    }
}

TEST(CoreCompression, RunsAreDecodedAndCutAtEitherEnd) {
    using moregames_data::Bytes;
    Bytes raw;
    for (int i = 0; i < 700; ++i) {
        // Three hundred equal bytes followed by a cycle of seven values give the encoder both long
        // runs and stretches with no repeats.
        raw.push_back(static_cast<uint8_t>(i < 300 ? 5 : i % 7));
    }
    const Bytes packed = moregames_data::Compress(raw);
    ASSERT_TRUE(Core_IsDataCompressed(packed.data(), static_cast<uint32_t>(packed.size())));
    Core_InitHandler();
    uint32_t size = 0;
    uint8_t* decoded =
        Core_UncompressData(packed.data(), static_cast<uint32_t>(packed.size()), &size);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(size, raw.size());
    EXPECT_EQ(std::memcmp(decoded, raw.data(), raw.size()), 0);
    Core_MemFree(decoded);

    // An output size of 0 is raw data, signature included.
    Bytes zero = packed;
    // Bytes 8 to 11 hold the stated output size.
    zero[8] = zero[9] = zero[10] = zero[11] = 0;
    EXPECT_FALSE(Core_IsDataCompressed(zero.data(), static_cast<uint32_t>(zero.size())));
    // A run past the stated size and a copy past the stored bytes are cut.
    const Bytes hostile = {0x59, 0xCC, 0x0B, 0xA9, 0x2C, 0xE9, 0x9D, 0x24, 4,
                           0,    0,    0,    200,  9,    0,    50,   1,    2};
    uint8_t out[4] = {};
    // The return value counts the bytes actually written. Here it is capped at the 4-byte output.
    EXPECT_EQ(Core_UncompressInto(hostile.data(), static_cast<uint32_t>(hostile.size()), out, 4),
              4u);
    EXPECT_EQ(out[3], 9);
    const Bytes shortCopy = {0x59, 0xCC, 0x0B, 0xA9, 0x2C, 0xE9, 0x9D, 0x24,
                             8,    0,    0,    0,    0,    50,   1,    2};
    uint8_t eight[8] = {};
    // Only 2 bytes come out of an 8-byte request, because the copy stops where the stored bytes
    // end.
    EXPECT_EQ(
        Core_UncompressInto(shortCopy.data(), static_cast<uint32_t>(shortCopy.size()), eight, 8),
        2u);
    Core_MemoryClose();
}

// Colour bytes are scaled by 1/255 and opacity is clamped to [0, 1]. An alignment of 3 is refused,
// leaving 0, and once the size is 0 it is not replaced.
TEST(CoreFonts, SettersKeepTheirLimits) {
    Core_ResetFontState();
    Core_SetFontOpacity(0.5f);
    Core_SetFontColor(0, 255, 0);
    const Core_FontState& state = Core_GetFontState();
    EXPECT_FLOAT_EQ(state.colour[0], 0.0f);
    EXPECT_FLOAT_EQ(state.colour[1], 1.0f);
    EXPECT_FLOAT_EQ(state.colour[3], 0.5f);
    Core_SetFontOpacity(1.5f);
    EXPECT_FLOAT_EQ(state.colour[3], 1.0f);
    Core_SetFontOpacity(-1.0f);
    EXPECT_FLOAT_EQ(state.colour[3], 0.0f);
    Core_SetFontAlignment(3);
    EXPECT_EQ(state.alignment, 0u);
    Core_SetFontSize(0.0f);
    Core_SetFontSize(20.0f); // a size of 0 is never replaced
    EXPECT_FLOAT_EQ(state.size, 0.0f);
    Core_ResetFontState();
    // Font index 6 ends the process instead of being ignored.
    EXPECT_DEATH(Core_SetFont(6), "");
}

} // namespace
