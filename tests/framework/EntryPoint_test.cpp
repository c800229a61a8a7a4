/*
 * Builds a package in memory with three string entries, a time-system entry and an int entry,
 * loads it, and checks the EntryPoint getters on it. Calls with -1 hand back successive entries in
 * order, while a number fetches that entry. The same getters given a PackageId find the package
 * through the source installed with SetPackageSource. OnePackageSource answers only for 0x8001.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/EntryPoint.h"
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "tests/support/PackageWriter.h"

namespace {

class OnePackageSource : public PreLoadedPackageSource {
public:
    explicit OnePackageSource(Package* p) : mPackage(p) {}
    Package* GetPreLoadedPackage(PackageId id) override {
        return id == 0x8001 ? mPackage : nullptr;
    }

private:
    Package* mPackage;
};

TEST(EntryPoint, TypedGettersWalkAndFetchByIdentifier) {
    PackageWriter w;
    for (const char16_t* t : {u"one", u"two", u"three"}) {
        w.Entry().Inline(35).StringBody(t);
    }
    w.Entry().Inline(85).Int32(0).Int8(0).Float(1.0f).Int32(0);
    w.Entry().Inline(5).Int32(42);
    std::vector<uint8_t> bytes = w.Finish();
    MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    Package package;
    package.SyncLoad(stream);
    ASSERT_TRUE(package.IsLoaded());

    EXPECT_EQ(std::u16string(EntryPoint::GetString(&package, -1)->GetData()), u"one");
    EXPECT_EQ(std::u16string(EntryPoint::GetString(&package, -1)->GetData()), u"two");
    EXPECT_EQ(std::u16string(EntryPoint::GetString(&package, -1)->GetData()), u"three");
    EXPECT_EQ(EntryPoint::GetTimeSystem(&package, -1)->GetTypeID(), 85);
    // Entries count from zero: the strings are 0 to 2 and the time system is 3, so 4 holds 42; 9
    // lies past the five entries and yields 0.
    EXPECT_EQ(EntryPoint::GetInt(&package, 4), 42);
    EXPECT_EQ(EntryPoint::GetInt(&package, 9), 0);
    EXPECT_EQ(EntryPoint::GetString(static_cast<Package*>(nullptr), 0), nullptr);

    OnePackageSource source(&package);
    EntryPoint::SetPackageSource(&source);
    EXPECT_EQ(EntryPoint::GetInt(PackageId{0x8001}, 4), 42);
    EXPECT_EQ(EntryPoint::GetString(PackageId{0x8001}, 1), package.GetEntryPoint(1));
    EXPECT_EQ(EntryPoint::GetString(PackageId{0x7}, 1), nullptr);
    // The package source is process-wide state, so it is cleared before the local source and
    // package go out of scope.
    EntryPoint::SetPackageSource(nullptr);
    package.Unload();
}

} // namespace
