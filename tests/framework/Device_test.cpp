#include "framework/Device.h"

#include "application/Application.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

// The shell's idle-timer switch, as a host shell provides it: records each call.
std::vector<bool> gIdleTimerCalls;
void IPhoneApp_EnableIdleTimer(bool enable) {
    gIdleTimerCalls.push_back(enable);
}

namespace {

std::u16string Units(String const& s) {
    return std::u16string(s.GetData());
}

TEST(Device, Constants) {
    struct Case {
        char const* name;
        int value;
        int expected;
    } const cases[] = {
        {"master volume scale factor", SpecConstants::GetMasterVolumeScaleFactor(), 0},
        {"mixer buffer size", SpecConstants::GetMixerBufferSize(), 2048},
        {"touches detected", SpecConstants::GetNbTouchDetected(), 5},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.value, c.expected) << c.name;
    }
}

TEST(Device, ManualTimeSourceIsSteppedByHand) {
    {
        ManualTimeSource clock(1000);
        struct Step {
            int32_t advance;
            int32_t now;
        } const steps[] = {{0, 1000}, {15, 1015}, {15, 1030}, {0, 1030}, {2000, 3030}};
        for (Step s : steps) {
            clock.Advance(s.advance);
            EXPECT_EQ(GetTimeMs(), s.now);
        }
        clock.Set(0);
        EXPECT_EQ(GetTimeMs(), 0);
    }
    // Gone: the default clock is back, counting from the start of the program.
    int32_t first = GetTimeMs();
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 600000);
    EXPECT_GE(GetTimeMs(), first);
}

// The wall clock counts from 1 January 2001 00:00:00 UTC: stored times and seeds must not
// differ by the 31 years since 1970.
TEST(Device, WallClockCountsFromTheReferenceDate) {
    const std::time_t unixSeconds = std::time(nullptr);
    const int64_t ms = IPhoneApp_GetTimeOfDayMs();
    EXPECT_NEAR(static_cast<double>(ms / 1000), static_cast<double>(unixSeconds - 978307200), 5.0);
    EXPECT_NEAR(static_cast<double>(Application::GetTimeOfDayMs() - ms), 0.0, 5000.0);
    // The reference date itself: 1 January 2001, midnight UTC.
    std::tm date{};
    date.tm_year = 101;
    date.tm_mday = 1;
    EXPECT_EQ(static_cast<int64_t>(timegm(&date)) * 1000, kReferenceDateUnixMs);
}

TEST(Device, AnyFunctionCanBeTheTimeSource) {
    int32_t calls = 0;
    SetTimeSource([&calls] { return ++calls * 100; });
    EXPECT_EQ(GetTimeMs(), 100);
    EXPECT_EQ(GetTimeMs(), 200);
    ResetTimeSource();
    EXPECT_EQ(calls, 2);
    GetTimeMs();
    EXPECT_EQ(calls, 2);
}

TEST(Device, DeviceNameKeepsCharactersOutsideLatin1) {
    std::u16string name = u"Zo\u00eb's \u7535\u8bdd \U0001F3B8";
    SetShellDeviceName(name.c_str());
    EXPECT_EQ(Units(VnDeviceImplementor::GetDeviceName()), name);
    SetShellDeviceName(nullptr);
    EXPECT_EQ(Units(VnDeviceImplementor::GetDeviceName()), u"");
}

// What another device announces as its name reaches a row as words on one line: control
// characters part words with one space and are never shown; other characters stay.
TEST(Device, AShownDeviceNameHasNoControlCharacters) {
    const struct {
        std::u16string name;
        std::u16string shown;
    } cases[] = {
        {u"Zo\u00eb-Jos\u00e9", u"Zo\u00eb-Jos\u00e9"},
        {u"Zo\u00eb\nJos\u00e9", u"Zo\u00eb Jos\u00e9"},
        {u"\r\nBand\troom\x07\x1b[31m", u"Band room [31m"},
        {u"a \n\n b", u"a b"},
        {u"a\x7f\u0085\u009fb", u"a b"},
        {u"\x01\x02", u""},
        {u"two  spaces \u00a0kept", u"two  spaces \u00a0kept"},
        {u"\u7535\u8bdd \U0001F3B8", u"\u7535\u8bdd \U0001F3B8"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Units(ShownDeviceName(String(c.name.c_str()))), c.shown);
    }
}

TEST(Device, LongDeviceNameIsCutWithoutSplittingAPair) {
    // 254 letters and then a surrogate pair: the pair would straddle the last unit.
    std::u16string name(254, u'a');
    name += u"\U0001F3B8tail";
    SetShellDeviceName(name.c_str());
    EXPECT_EQ(Units(VnDeviceImplementor::GetDeviceName()), std::u16string(254, u'a'));

    std::u16string exact(255, u'b');
    SetShellDeviceName((exact + u"cut").c_str());
    EXPECT_EQ(Units(VnDeviceImplementor::GetDeviceName()), exact);
}

TEST(Device, FirmwareVersionAndIdentifierBecomeOneUnitPerByte) {
    SetShellFirmwareVersion("16.4.1");
    SetShellUniqueDeviceID("0f3a9c2e-77b1-4c4e-9d1f-5e2a8b6c0d11");
    EXPECT_EQ(Units(VnDeviceImplementor::GetFirmwareVersion()), u"16.4.1");
    EXPECT_EQ(Units(VnDeviceImplementor::GetUniqueDeviceID()),
              u"0f3a9c2e-77b1-4c4e-9d1f-5e2a8b6c0d11");

    // Bytes above 127 are widened one by one, not decoded.
    SetShellFirmwareVersion("v\xc3\xa9");
    EXPECT_EQ(Units(VnDeviceImplementor::GetFirmwareVersion()), u"v\u00c3\u00a9");

    SetShellUniqueDeviceID(nullptr);
    EXPECT_EQ(Units(VnDeviceImplementor::GetUniqueDeviceID()), u"");
}

TEST(Device, LongShellTextIsCutBeforeAPartialCharacter) {
    // 254 ASCII bytes and then a two-byte character that would need bytes 254 and 255.
    std::string id(254, 'x');
    id += "\xc3\xa9zzz";
    SetShellUniqueDeviceID(id.c_str());
    EXPECT_EQ(std::string(gUniqueDeviceID), std::string(254, 'x'));
    EXPECT_EQ(VnDeviceImplementor::GetUniqueDeviceID().GetLength(), 254);

    std::string version(300, '9');
    SetShellFirmwareVersion(version.c_str());
    EXPECT_EQ(VnDeviceImplementor::GetFirmwareVersion().GetLength(), 255);
}

TEST(Device, IdleTimerSwitchReachesTheShell) {
    gIdleTimerCalls.clear();
    VnDeviceImplementor::EnableIdleTimer(false);
    VnDeviceImplementor::EnableIdleTimer(true);
    EXPECT_EQ(gIdleTimerCalls, (std::vector<bool>{false, true}));
}

} // namespace
