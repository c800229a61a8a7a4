#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/Library.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/PackageLoader.h"
#include "framework/PackageRegistry.h"
#include "framework/String.h"
#include "tests/support/PackageWriter.h"

namespace {

String ToString(const std::string& s) {
    return String(std::u16string(s.begin(), s.end()).c_str());
}

std::vector<uint8_t> IntsPackage(int first, int count, int dependencyRef = -1) {
    PackageWriter w;
    for (int i = 0; i < count; ++i) {
        w.Entry().Inline(5).Int32(first + i);
    }
    if (dependencyRef >= 0) {
        w.Entry().Ref(dependencyRef);
    }
    return w.Finish(count % 2 == 1);
}

// A small catalogue in the manner of the game's: dependencies are taken first and set
// before the load, loads are queued or direct, one reference per taker, and a package is
// unloaded and released when its last reference goes, before its dependencies.
class Catalogue {
public:
    Catalogue(Library& library, std::map<int, std::vector<int>> deps)
        : mLibrary(library), mDeps(std::move(deps)) {}
    ~Catalogue() {
        for (int index : mTaken) {
            Release(index);
        }
    }

    // A reference taken by the catalogue's user (released when the catalogue goes).
    Package* Take(int index, bool queued) {
        mTaken.push_back(index);
        return Get(index, queued);
    }

    Package* Get(int index, bool queued) {
        std::vector<Package*> dependencies;
        for (int d : mDeps[index]) {
            dependencies.push_back(Get(d, queued));
        }
        Held& held = mHeld[index];
        if (held.package == nullptr) {
            held.package = mLibrary.NewPackage(index);
            held.package->SetNumDependencies(static_cast<int32_t>(dependencies.size()));
            for (size_t i = 0; i < dependencies.size(); ++i) {
                held.package->SetDependency(static_cast<int32_t>(i), dependencies[i]);
            }
        }
        if (held.package->GetLoadState() == Package::kNotLoaded) {
            held.package->Load(queued);
        }
        ++held.references;
        return held.package;
    }

    void Release(int index) {
        Held& held = mHeld[index];
        if (--held.references == 0) {
            held.package->Unload();
            delete held.package;
            mHeld.erase(index);
        }
        for (int d : mDeps[index]) {
            Release(d);
        }
    }

private:
    struct Held {
        Package* package = nullptr;
        int references = 0;
    };
    Library& mLibrary;
    std::map<int, std::vector<int>> mDeps;
    std::map<int, Held> mHeld;
    std::vector<int> mTaken;
};

class LoaderTest : public ::testing::Test {
protected:
    std::string Write(const LibraryWriter& writer) {
        const std::string base = (std::filesystem::temp_directory_path() /
                                  ("tarnwick_loader_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                                     .string();
        EXPECT_TRUE(writer.WriteFile(base + ".rlb"));
        mFiles.push_back(base + ".rlb");
        return base;
    }
    void TearDown() override {
        for (const auto& f : mFiles) {
            std::remove(f.c_str());
        }
    }
    std::vector<std::string> mFiles;
};

int32_t Value(Package* p, int i) {
    return *static_cast<int32_t*>(p->GetEntryPoint(i));
}

TEST_F(LoaderTest, DependencyChainsLoadDirectlyAndQueued) {
    LibraryWriter lw;
    lw.AddPackage(IntsPackage(100, 3));    // 0
    lw.AddPackage(IntsPackage(200, 2, 1)); // 1: depends on 0, last entry = 0's entry 1
    lw.AddPackage(IntsPackage(300, 1, 2)); // 2: depends on 1, last entry = 1's entry 2
    Library library(ToString(Write(lw)));
    ASSERT_EQ(library.GetPackageCount(), 3);

    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued);
        Catalogue catalogue(library, {{1, {0}}, {2, {1}}});
        Package* top = catalogue.Take(2, queued);
        if (queued) {
            EXPECT_EQ(PackageLoader::GetInstance()->GetCount(), 3);
            EXPECT_FALSE(top->IsLoaded());
            PackageLoader::GetInstance()->LoadQueuedPackages();
            EXPECT_EQ(PackageLoader::GetInstance()->GetCount(), 0);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(catalogue.Get(i, queued)->IsLoaded()) << i;
            catalogue.Release(i);
        }
        ASSERT_TRUE(top->IsLoaded());
        EXPECT_EQ(Value(top, 0), 300);
        // Reference 4 (k = 2) of package 2 reaches the third entry of package 1, which is
        // package 0's entry 1.
        EXPECT_EQ(Value(top, 1), 101);
        EXPECT_EQ(PackageRegistry::GetCount(), 3);
    }
    EXPECT_EQ(PackageRegistry::GetCount(), 0);
}

TEST_F(LoaderTest, AFailedPackageDoesNotStallTheQueue) {
    LibraryWriter lw;
    lw.AddPackage(IntsPackage(1, 2));
    PackageWriter broken;
    broken.Entry().Inline(5).Int32(1).Entry().Inline(60).Int32(2); // 60 names no type
    lw.AddPackage(broken.Finish());
    lw.AddPackage(IntsPackage(9, 2));
    Library library(ToString(Write(lw)));

    Package* a = library.NewPackage(0);
    Package* b = library.NewPackage(1);
    Package* c = library.NewPackage(2);
    Package* missing = library.NewPackage(7); // index beyond N
    for (Package* p : {a, b, missing, c}) {
        p->Load(true);
        EXPECT_EQ(p->GetLoadState(), Package::kLoadRequested);
    }
    PackageLoader::GetInstance()->LoadQueuedPackages();
    EXPECT_EQ(PackageLoader::GetInstance()->GetCount(), 0);
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_TRUE(b->HasLoadFailed());
    EXPECT_TRUE(missing->HasLoadFailed());
    EXPECT_TRUE(c->IsLoaded());
    EXPECT_EQ(Value(c, 1), 10);
    for (Package* p : {a, b, c, missing}) {
        p->Unload();
        p->Unload();
        delete p;
    }
    EXPECT_EQ(PackageRegistry::GetCount(), 0);
}

// With a budget the queue is served in request order as far as the budget goes, at least one
// step a call: with none left at all, one step a call (a package's start, then each of its
// entries); with time enough, all of them; a failed load ends at the step that meets the fault
// and the queue goes on with the next one.
TEST_F(LoaderTest, ABudgetSpreadsTheLoadsOverCalls) {
    LibraryWriter lw;
    lw.AddPackage(IntsPackage(1, 2));
    PackageWriter broken;
    broken.Entry().Inline(5).Int32(1).Entry().Inline(60).Int32(2);
    lw.AddPackage(broken.Finish());
    lw.AddPackage(IntsPackage(9, 2));
    Library library(ToString(Write(lw)));
    PackageLoader* loader = PackageLoader::GetInstance();
    struct Case {
        int64_t budgetUs;
        std::vector<int> queuedAfterEachCall;
    } const cases[] = {
        {0, {3, 3, 2, 2, 2, 1, 1, 1, 0}},
        {60 * 1000 * 1000, {0}},
        {-1, {0}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.budgetUs);
        std::vector<Package*> packages;
        for (int i = 0; i < 3; ++i) {
            packages.push_back(library.NewPackage(i));
            packages.back()->Load(true);
        }
        for (size_t call = 0; call < c.queuedAfterEachCall.size(); ++call) {
            loader->LoadQueuedPackages(c.budgetUs);
            ASSERT_EQ(loader->GetCount(), c.queuedAfterEachCall[call]) << call;
            // Served from the head: everything before the queue's head is done.
            const size_t done = packages.size() - static_cast<size_t>(loader->GetCount());
            for (size_t i = 0; i < packages.size(); ++i) {
                const bool finished = packages[i]->IsLoaded() || packages[i]->HasLoadFailed();
                EXPECT_EQ(finished, i < done) << i;
            }
        }
        EXPECT_TRUE(packages[0]->IsLoaded());
        EXPECT_TRUE(packages[1]->HasLoadFailed());
        EXPECT_EQ(Value(packages[2], 1), 10);
        for (Package* p : packages) {
            p->Unload();
            delete p;
        }
    }
    EXPECT_EQ(PackageRegistry::GetCount(), 0);
}

// A latency holds the loads the frames serve (with a budget) until it has passed since each
// request, while a load without a budget goes on at once; a load cancelled meanwhile leaves
// the queue. The totals count the packages that loaded and their bytes in the library file.
TEST_F(LoaderTest, ALatencyHoldsTheFramesLoadsAndTheTotalsCountWhatLoaded) {
    LibraryWriter lw;
    lw.AddPackage(IntsPackage(1, 2));
    lw.AddPackage(IntsPackage(5, 3));
    lw.AddPackage(IntsPackage(9, 1));
    const std::string base = Write(lw);
    Library library(ToString(base));
    PackageLoader* loader = PackageLoader::GetInstance();
    const PackageLoader::Totals before = loader->GetTotals();
    loader->SetLatencyMs(60000);
    std::vector<Package*> packages;
    for (int i = 0; i < 3; ++i) {
        packages.push_back(library.NewPackage(i));
        packages.back()->Load(true);
    }
    loader->LoadQueuedPackages(60 * 1000 * 1000);
    EXPECT_EQ(loader->GetCount(), 3);
    packages[1]->Unload();
    EXPECT_EQ(loader->GetCount(), 2);
    loader->LoadQueuedPackages(60 * 1000 * 1000);
    EXPECT_FALSE(packages[0]->IsLoaded());
    loader->LoadQueuedPackages();
    loader->SetLatencyMs(0);
    EXPECT_EQ(loader->GetCount(), 0);
    EXPECT_TRUE(packages[0]->IsLoaded());
    EXPECT_FALSE(packages[1]->IsLoaded());
    EXPECT_EQ(Value(packages[2], 0), 9);
    const PackageLoader::Totals& after = loader->GetTotals();
    EXPECT_EQ(after.packages - before.packages, 2);
    const int64_t fileSize = static_cast<int64_t>(std::filesystem::file_size(base + ".rlb"));
    EXPECT_EQ(after.bytes - before.bytes, library.GetPackageOffset(1) -
                                              library.GetPackageOffset(0) + fileSize -
                                              library.GetPackageOffset(2));
    for (Package* p : packages) {
        p->Unload();
        delete p;
    }
    EXPECT_EQ(PackageRegistry::GetCount(), 0);
}

TEST_F(LoaderTest, QueueGrowsByStepsAndUnloadCancelsAQueuedLoad) {
    LibraryWriter lw;
    lw.AddPackage(IntsPackage(1, 1));
    Library library(ToString(Write(lw)));
    PackageLoader* loader = PackageLoader::GetInstance();
    loader->LoadQueuedPackages(); // empty: returns at once
    std::vector<Package*> packages;
    for (int i = 0; i < 33; ++i) {
        packages.push_back(library.NewPackage(0));
        packages.back()->Load(true);
    }
    EXPECT_EQ(loader->GetCount(), 33);
    EXPECT_GE(loader->GetCapacity(), 64);
    for (Package* p : packages) {
        p->Unload();
        EXPECT_EQ(p->GetLoadState(), Package::kNotLoaded);
        EXPECT_EQ(p->GetBuffer(), nullptr);
        delete p;
    }
    EXPECT_EQ(loader->GetCount(), 0);
}

TEST_F(LoaderTest, LibraryHeaderCloseReopenAndEmptyLibraries) {
    LibraryWriter lw;
    lw.SetHeaderWord(0x1234);
    lw.AddPackage(IntsPackage(1, 1));
    lw.AddPackage(IntsPackage(2, 2));
    Library library(ToString(Write(lw)));
    EXPECT_EQ(library.GetHeaderWord(), 0x1234);
    EXPECT_EQ(library.GetPackageCount(), 2);
    library.Close();
    EXPECT_FALSE(library.IsOpen());
    Package* p = library.NewPackage(1);
    p->Load(false); // reopens the file and rereads the header
    EXPECT_TRUE(library.IsOpen());
    ASSERT_TRUE(p->IsLoaded());
    EXPECT_EQ(Value(p, 1), 3);
    p->Unload();
    delete p;

    LibraryWriter none;
    Library empty(ToString(Write(none)));
    EXPECT_EQ(empty.GetPackageCount(), 0);
    Package* q = empty.NewPackage(0);
    q->Load(false);
    EXPECT_TRUE(q->HasLoadFailed());
    delete q;

    Library missing(u"/nonexistent/tarnwick/nothing");
    EXPECT_EQ(missing.GetPackageCount(), 0);

    LibraryWriter lying;
    lying.OverrideCount(500).AddPackage(IntsPackage(1, 1));
    Library cut(ToString(Write(lying)));
    EXPECT_LT(cut.GetPackageCount(), 500);
}

// Counts how often objects of a package are built and destroyed.
int gBuilt = 0;
int gDestroyed = 0;
struct Counted {
    int32_t value = 0;
    Counted() { ++gBuilt; }
    ~Counted() { ++gDestroyed; }
    void OnSerialize(Package& package) { package.SerializeBytes(&value, 4); }
};

bool CountedRegistered() {
    static const bool registered = TypeTable::RegisterClass<Counted>(29);
    return registered;
}

TEST_F(LoaderTest, LoadingAgainKeepsTheObjectsAndNothingIsQueuedTwice) {
    ASSERT_TRUE(CountedRegistered());
    PackageWriter counted;
    counted.Entry().Inline(29).Int32(41).Entry().Inline(29).Int32(42);
    LibraryWriter lw;
    lw.AddPackage(counted.Finish());
    Library library(ToString(Write(lw)));
    PackageLoader* loader = PackageLoader::GetInstance();
    const int32_t registeredBefore = PackageRegistry::GetCount();
    gBuilt = gDestroyed = 0;

    // A loaded package asked to load again, directly or queued, keeps its objects.
    Package* p = library.NewPackage(0);
    p->Load(false);
    ASSERT_TRUE(p->IsLoaded());
    void* first = p->GetEntryPoint(0);
    p->Load(false);
    p->Load(true);
    EXPECT_EQ(loader->GetCount(), 0);
    loader->LoadQueuedPackages();
    EXPECT_TRUE(p->IsLoaded());
    EXPECT_EQ(p->GetEntryPoint(0), first);
    EXPECT_EQ(static_cast<Counted*>(p->GetEntryPoint(1))->value, 42);
    EXPECT_EQ(gBuilt, 2);
    EXPECT_EQ(PackageRegistry::GetCount(), registeredBefore + 1);

    // Queued twice, it is queued once, so one unload leaves nothing behind in the queue.
    Package* q = library.NewPackage(0);
    q->Load(true);
    q->Load(true);
    EXPECT_EQ(loader->GetCount(), 1);
    q->Unload();
    EXPECT_EQ(loader->GetCount(), 0);
    delete q;

    // Destroyed without an unload, a queued or loaded package leaves neither the queue
    // nor the registry pointing at it, and its objects are destroyed once.
    Package* r = library.NewPackage(0);
    r->Load(true);
    delete r;
    EXPECT_EQ(loader->GetCount(), 0);
    loader->LoadQueuedPackages();
    delete p;
    EXPECT_EQ(PackageRegistry::GetCount(), registeredBefore);
    EXPECT_EQ(gDestroyed, 2);
}

// `count` entries of counted objects holding first, first + 1, ...; the entry `brokenAt` names
// no type, so a load fails when it reaches it.
std::vector<uint8_t> CountedPackage(int first, int count, bool compressed, int brokenAt = -1) {
    PackageWriter w;
    for (int i = 0; i < count; ++i) {
        w.Entry().Inline(i == brokenAt ? 60 : 29).Int32(first + i);
    }
    return w.Finish(compressed);
}

int32_t CountedValue(Package* p, int i) {
    return static_cast<Counted*>(p->GetEntryPoint(i))->value;
}

// A package larger than what a frame may spend goes in steps over the frame's calls: with no
// time at all, the first call starts it (the body inflated, the header read, the buffer taken)
// and builds nothing; each later call builds one entry, and the package is loaded, and shows
// its entries, only with the last one. The package queued behind it waits until then. Between
// the calls the library's stream is moved by a direct load of another package and the library
// is even closed: the load goes on where it stopped.
TEST_F(LoaderTest, APackageGoesInStepsOverTheCallsOneEntryEach) {
    ASSERT_TRUE(CountedRegistered());
    constexpr int kEntries = 6;
    LibraryWriter lw;
    lw.AddPackage(CountedPackage(100, kEntries, false)); // 0: stored plainly
    lw.AddPackage(CountedPackage(200, kEntries, true));  // 1: compressed
    lw.AddPackage(CountedPackage(300, 2, false));        // 2: behind it in the queue
    lw.AddPackage(CountedPackage(400, 3, true));         // 3: loaded directly in between
    Library library(ToString(Write(lw)));
    PackageLoader* loader = PackageLoader::GetInstance();
    const int32_t registeredBefore = PackageRegistry::GetCount();

    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        gBuilt = gDestroyed = 0;
        Package* big = library.NewPackage(index);
        Package* next = library.NewPackage(2);
        Package* other = library.NewPackage(3);
        big->Load(true);
        next->Load(true);

        loader->LoadQueuedPackages(0);
        EXPECT_EQ(gBuilt, 0);
        EXPECT_FALSE(big->IsLoaded());
        EXPECT_FALSE(big->HasLoadFailed());
        EXPECT_EQ(big->GetLoadState(), Package::kReadingEntries);
        EXPECT_TRUE(PackageRegistry::IsRegistered(big));
        EXPECT_EQ(loader->GetCount(), 2);
        for (int built = 1; built <= kEntries; ++built) {
            if (built == 2) {
                other->Load(false);
                ASSERT_TRUE(other->IsLoaded());
                EXPECT_EQ(CountedValue(other, 2), 402);
            }
            if (built == 4) {
                library.Close();
            }
            EXPECT_EQ(big->GetEntryPoint(0), nullptr); // nothing shows before the end
            loader->LoadQueuedPackages(0);
            const int otherBuilt = built >= 2 ? 3 : 0;
            EXPECT_EQ(gBuilt, built + otherBuilt) << built;
            EXPECT_EQ(big->IsLoaded(), built == kEntries) << built;
            EXPECT_FALSE(next->IsLoaded());
        }
        EXPECT_EQ(loader->GetCount(), 1);
        for (int i = 0; i < kEntries; ++i) {
            EXPECT_EQ(CountedValue(big, i), index * 100 + 100 + i);
        }
        loader->LoadQueuedPackages(0); // the next package's start
        EXPECT_FALSE(next->IsLoaded());
        loader->LoadQueuedPackages(); // no budget: the rest at once
        ASSERT_TRUE(next->IsLoaded());
        EXPECT_EQ(CountedValue(next, 1), 301);
        EXPECT_EQ(loader->GetCount(), 0);
        for (Package* p : {big, next, other}) {
            p->Unload();
            delete p;
        }
        EXPECT_EQ(gDestroyed, gBuilt);
        EXPECT_EQ(PackageRegistry::GetCount(), registeredBefore);
    }
}

// A package unloaded (or destroyed) between the steps of its load leaves the queue, and what
// its steps built is destroyed, each object once, with its buffer; it has not failed and loads
// again whole. A direct load of a package the queue has begun finishes it from where it
// stands, building nothing twice.
TEST_F(LoaderTest, ABegunLoadIsUndoneByAnUnloadAndFinishedByADirectLoad) {
    ASSERT_TRUE(CountedRegistered());
    LibraryWriter lw;
    lw.AddPackage(CountedPackage(10, 5, true));
    lw.AddPackage(CountedPackage(20, 5, false));
    Library library(ToString(Write(lw)));
    PackageLoader* loader = PackageLoader::GetInstance();
    const int32_t registeredBefore = PackageRegistry::GetCount();

    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        const int32_t first = index == 0 ? 10 : 20;
        gBuilt = gDestroyed = 0;
        Package* p = library.NewPackage(index);
        p->Load(true);
        for (int call = 0; call < 3; ++call) {
            loader->LoadQueuedPackages(0);
        }
        ASSERT_EQ(gBuilt, 2);
        p->Unload();
        EXPECT_EQ(gDestroyed, 2);
        EXPECT_EQ(p->GetLoadState(), Package::kNotLoaded);
        EXPECT_FALSE(p->HasLoadFailed());
        EXPECT_EQ(p->GetBuffer(), nullptr);
        EXPECT_EQ(loader->GetCount(), 0);
        EXPECT_EQ(PackageRegistry::GetCount(), registeredBefore);

        p->Load(true);
        loader->LoadQueuedPackages(0);
        loader->LoadQueuedPackages(0);
        EXPECT_EQ(gBuilt, 3);
        p->Load(false);
        ASSERT_TRUE(p->IsLoaded());
        EXPECT_EQ(gBuilt, 7);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(CountedValue(p, i), first + i);
        }
        loader->LoadQueuedPackages(0); // drops the loaded package
        EXPECT_EQ(loader->GetCount(), 0);
        EXPECT_EQ(gBuilt, 7);
        p->Unload();
        EXPECT_EQ(gDestroyed, 7);

        p->Load(true);
        loader->LoadQueuedPackages(0);
        loader->LoadQueuedPackages(0);
        delete p; // destroyed halfway
        EXPECT_EQ(gDestroyed, 8);
        EXPECT_EQ(loader->GetCount(), 0);
        EXPECT_EQ(PackageRegistry::GetCount(), registeredBefore);
    }
}

// A damaged package fails in steps as it fails whole: at the step that meets the fault, with
// every object built so far destroyed once, its buffer gone, state 0 and HasLoadFailed; the
// queue goes on with the next package. A compressed body that does not inflate fails at the
// first step.
TEST_F(LoaderTest, ADamagedPackageFailsInStepsAsItFailsWhole) {
    ASSERT_TRUE(CountedRegistered());
    LibraryWriter lw;
    lw.AddPackage(CountedPackage(1, 5, true, 3)); // 0: its fourth entry names no type
    std::vector<uint8_t> corrupt = CountedPackage(1, 5, true);
    corrupt[corrupt.size() / 2] ^= 0x5a;
    corrupt[corrupt.size() / 2 + 1] ^= 0xa5;
    lw.AddPackage(corrupt);                      // 1: its zlib data is damaged
    lw.AddPackage(CountedPackage(50, 2, false)); // 2
    Library library(ToString(Write(lw)));
    PackageLoader* loader = PackageLoader::GetInstance();
    const int32_t registeredBefore = PackageRegistry::GetCount();

    // Whole, directly.
    gBuilt = gDestroyed = 0;
    Package* whole = library.NewPackage(0);
    whole->Load(false);
    EXPECT_TRUE(whole->HasLoadFailed());
    EXPECT_EQ(whole->GetLoadState(), Package::kNotLoaded);
    EXPECT_EQ(gBuilt, 3);
    EXPECT_EQ(gDestroyed, 3);
    delete whole;

    gBuilt = gDestroyed = 0;
    Package* broken = library.NewPackage(0);
    Package* corrupted = library.NewPackage(1);
    Package* good = library.NewPackage(2);
    for (Package* p : {broken, corrupted, good}) {
        p->Load(true);
    }
    for (int call = 0; call < 4; ++call) { // the start and three entries
        loader->LoadQueuedPackages(0);
        EXPECT_FALSE(broken->HasLoadFailed()) << call;
    }
    EXPECT_EQ(gBuilt, 3);
    EXPECT_EQ(gDestroyed, 0);
    loader->LoadQueuedPackages(0); // the fourth entry
    EXPECT_TRUE(broken->HasLoadFailed());
    EXPECT_EQ(broken->GetLoadState(), Package::kNotLoaded);
    EXPECT_EQ(broken->GetBuffer(), nullptr);
    EXPECT_EQ(gDestroyed, 3);
    EXPECT_EQ(loader->GetCount(), 2);
    EXPECT_EQ(PackageRegistry::GetCount(), registeredBefore);

    loader->LoadQueuedPackages(0);
    EXPECT_TRUE(corrupted->HasLoadFailed());
    EXPECT_EQ(corrupted->GetLoadState(), Package::kNotLoaded);
    EXPECT_EQ(gBuilt, 3);
    EXPECT_EQ(loader->GetCount(), 1);

    loader->LoadQueuedPackages();
    ASSERT_TRUE(good->IsLoaded());
    EXPECT_EQ(CountedValue(good, 1), 51);
    for (Package* p : {broken, corrupted, good}) {
        p->Unload();
        delete p;
    }
    EXPECT_EQ(gDestroyed, gBuilt);
    EXPECT_EQ(PackageRegistry::GetCount(), registeredBefore);
}

} // namespace
