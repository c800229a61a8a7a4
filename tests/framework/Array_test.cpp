/*
 * Tests the framework's growable arrays. Array grows its capacity by its step, or straight to a
 * reserved size when that is far enough ahead. Removal shifts later elements down and ignores bad
 * indexes. PtrArray deletes the elements it still holds when it is destroyed. The PackageOwned
 * fixture installs ObjectManager ownership hooks so that objects placed in a static buffer count
 * as package-owned; these are destroyed only while the fake package is unloading, and at most once
 * per cell.
 */
#include "framework/Array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "framework/ObjectManager.h"

namespace {

TEST(ArrayGrowth, StepOrExactNeed) {
    struct Case {
        int32_t step;
        int appended;     // elements appended one by one
        int32_t reserved; // then a reservation (0: none)
        int32_t capacity;
    };
    // Rule these rows fix: when a reservation exceeds capacity by less than one step, capacity
    // grows by a step; otherwise it becomes the exact need. For example, {32, 33, 200, 200}: 33
    // appends give 64, and 200 - 64 = 136 is at least 32, so capacity is 200. For {32, 0, 20, 32},
    // 20 < 32 gives one step.
    const Case cases[] =
        {
            {32, 1, 0, 32},     {32, 32, 0, 32},   {32, 33, 0, 64},
            {32, 65, 0, 96},    {32, 0, 100, 100}, {32, 0, 20, 32},
            {32, 0, 32, 32},    {32, 0, 33, 33},   {32, 40, 70, 96}, // 70 - 64 < 32: one more step
            {32, 33, 200, 200}, {8, 9, 0, 16},     {8, 0, 20, 20},
        };
    for (const Case& c : cases) {
        Array<int32_t> a(c.step);
        for (int i = 0; i < c.appended; ++i) {
            a.Add(i);
        }
        a.Reserve(c.reserved);
        EXPECT_EQ(a.GetCapacity(), c.capacity) << c.appended << " " << c.reserved;
        EXPECT_EQ(a.GetCount(), c.appended);
        for (int i = 0; i < c.appended; ++i) {
            ASSERT_EQ(a[i], i);
        }

        // The same cases are run through PtrArray to show it follows the same growth rule as
        // Array.
        PtrArray<int> p(c.step);
        std::vector<int> values(c.appended);
        for (int i = 0; i < c.appended; ++i) {
            p.Add(&values[i]);
        }
        p.Reserve(c.reserved);
        EXPECT_EQ(p.GetCapacity(), c.capacity);
        p.SetCount(0); // the elements are not heap objects: keep them from being released
    }

    Array<bool> fresh;
    EXPECT_EQ(fresh.GetData(), nullptr);
    EXPECT_EQ(fresh.GetCount(), 0);
    EXPECT_EQ(fresh.GetCapacity(), 0);
    EXPECT_EQ(fresh.GetStep(), 32);
}

TEST(ArrayRemoval, KeepsOrderAndTakesTheLastMatch) {
    Array<char> a;
    for (char c : {'x', 'y', 'z'}) {
        a.Add(c);
    }
    a.RemoveAt(0);
    ASSERT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a[0], 'y');
    EXPECT_EQ(a[1], 'z');
    a.RemoveAt(5);
    a.RemoveAt(-1);
    EXPECT_EQ(a.GetCount(), 2);
    // Removal never shrinks the buffer, so capacity stays at the first step.
    EXPECT_EQ(a.GetCapacity(), 32);

    int x = 0, z = 0;
    PtrArray<int> p;
    p.Add(&z);
    p.Add(&x);
    p.Add(&z);
    // Find searches from the end, so the duplicate at index 2 is reported, and Remove drops that
    // one, leaving the earlier &z first.
    EXPECT_EQ(p.Find(&z), 2);
    p.Remove(&z);
    ASSERT_EQ(p.GetCount(), 2);
    EXPECT_EQ(p[0], &z);
    EXPECT_EQ(p[1], &x);
    int absent = 0;
    EXPECT_EQ(p.Find(&absent), -1);
    p.Remove(&absent);
    EXPECT_EQ(p.GetCount(), 2);
    p.SetCount(0);
}

// Counts destructions; deleted through the base's virtual destructor.
struct Counted {
    static inline int destroyed = 0;
    virtual ~Counted() { ++destroyed; }
};
struct Derived : Counted {
    std::vector<int> payload = std::vector<int>(10);
};

TEST(PtrArrayOwnership, HeapElementsReleasedOnce) {
    Counted::destroyed = 0;
    Counted* kept = new Derived;
    {
        PtrArray<Counted> p;
        for (int i = 0; i < 40; ++i) {
            p.Add(new Derived);
        }
        p.Add(kept);
        p.Remove(kept); // removal does not release
        p.Add(nullptr);
        EXPECT_EQ(Counted::destroyed, 0);
    }
    // Only the 40 heap elements still held are deleted: the removed one survives, and the null
    // element adds no destruction.
    EXPECT_EQ(Counted::destroyed, 40);
    delete kept;
    EXPECT_EQ(Counted::destroyed, 41);
}

// A stand-in package: objects placed in its buffer are owned by it. While it
// "unloads", each cell may be destroyed once, as the deletion bitmap allows.
struct FakePackage {
    alignas(Counted) static inline unsigned char buffer[16 * sizeof(Derived)];
    static inline bool unloading = false;
    static inline std::vector<bool> deleted;
    static inline int deleteRequests = 0;

    // The buffer's address serves only as the package identity, compared in DeleteRequest.
    static Package* Owner() { return reinterpret_cast<Package*>(&buffer); }
    static bool Holds(const void* p) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        return b >= buffer && b < buffer + sizeof buffer;
    }
    static Package* GetOwner(const void* p) { return Holds(p) ? Owner() : nullptr; }
    static bool DeleteRequest(Package* owner, const void* p) {
        ++deleteRequests;
        if (owner != Owner() || !unloading) {
            return false;
        }
        // One flag per 4 bytes (the bitmap is sized that way in SetUp), so a second request for
        // the same address is refused.
        const size_t cell = (static_cast<const unsigned char*>(p) - buffer) / 4;
        if (deleted[cell]) {
            return false;
        }
        deleted[cell] = true;
        return true;
    }
};

const ObjectManager::OwnershipHooks kFakeHooks = {&FakePackage::GetOwner,
                                                  &FakePackage::DeleteRequest};

class PackageOwned : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous hooks are kept so TearDown can restore them for later tests.
        previous_ = ObjectManager::SetOwnershipHooks(&kFakeHooks);
        FakePackage::unloading = false;
        FakePackage::deleted.assign(sizeof FakePackage::buffer / 4, false);
        FakePackage::deleteRequests = 0;
        Counted::destroyed = 0;
    }
    void TearDown() override { ObjectManager::SetOwnershipHooks(previous_); }

    static Counted* Place(int slot) {
        // Slots lie sizeof(Derived) apart, so the 16 slots never overlap.
        return new (FakePackage::buffer + slot * sizeof(Derived)) Derived;
    }

    const ObjectManager::OwnershipHooks* previous_ = nullptr;
};

TEST_F(PackageOwned, ElementsDestroyedOnlyDuringUnloadAndOnce) {
    Counted* a = Place(0);
    Counted* b = Place(1);
    {
        PtrArray<Counted> holder;
        holder.Add(a);
        holder.Add(b);
        holder.Add(new Derived); // a heap element next to package ones
    }
    // The two package elements went through the hooks and were refused because the package is not
    // unloading.
    EXPECT_EQ(Counted::destroyed, 1); // only the heap element
    EXPECT_EQ(FakePackage::deleteRequests, 2);

    // During the unload two holders release the same objects: each is destroyed once.
    FakePackage::unloading = true;
    {
        PtrArray<Counted> first;
        PtrArray<Counted> second;
        first.Add(a);
        first.Add(b);
        second.Add(b);
        second.Add(a);
    }
    // The first holder's two requests succeed; the second holder's requests hit marked cells and
    // are refused, so the count rises from 1 to 3.
    EXPECT_EQ(Counted::destroyed, 3);
}

TEST_F(PackageOwned, SafeReleaseNullsAndNeverFreesPackageObjects) {
    Counted* inPackage = Place(2);
    Counted* alias = inPackage;
    // Outside the unload, the package refuses deletion, yet the pointer is still cleared.
    SafeRelease(alias);
    EXPECT_EQ(alias, nullptr);
    EXPECT_EQ(Counted::destroyed, 0);

    Counted* onHeap = new Derived;
    SafeRelease(onHeap);
    EXPECT_EQ(onHeap, nullptr);
    EXPECT_EQ(Counted::destroyed, 1);

    FakePackage::unloading = true;
    alias = inPackage;
    SafeRelease(alias);
    EXPECT_EQ(Counted::destroyed, 2);
    alias = inPackage;
    // The cell is already marked, so this release destroys nothing.
    SafeRelease(alias);
    EXPECT_EQ(Counted::destroyed, 2);
}

TEST_F(PackageOwned, PackageTableMovesToTheHeapOnGrowth) {
    int32_t* table = reinterpret_cast<int32_t*>(FakePackage::buffer);
    table[0] = 7;
    table[1] = 9;
    {
        Array<int32_t> empty;
        // The array reads the table in place; the first Add past its count copies it into a heap
        // buffer of one step, leaving the package bytes unchanged.
        empty.UsePackageTable(table, 0);
        EXPECT_EQ(empty.GetData(), table);
        empty.Add(5);
        EXPECT_NE(empty.GetData(), table);
        EXPECT_EQ(empty.GetCapacity(), 32);
        EXPECT_EQ(table[0], 7);
    }
    {
        Array<int32_t> two;
        two.UsePackageTable(table, 2);
        two.Add(11);
        ASSERT_EQ(two.GetCount(), 3);
        EXPECT_EQ(two[0], 7);
        EXPECT_EQ(two[1], 9);
        EXPECT_EQ(two[2], 11);
    }
    {
        // With no growth, the destructor leaves the package table untouched, as the checks after
        // this block show.
        Array<int32_t> kept; // destroyed while its table still lies in the package
        kept.UsePackageTable(table, 2);
    }
    EXPECT_EQ(table[0], 7);
    EXPECT_EQ(table[1], 9);
}

} // namespace
