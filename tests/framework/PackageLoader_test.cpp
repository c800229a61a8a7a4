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
// package a call: with none left at all, one a call; with time enough, all of them; a failed
// load counts as the call's package and the queue goes on with the next one.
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
        {0, {2, 1, 0}},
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

TEST_F(LoaderTest, LoadingAgainKeepsTheObjectsAndNothingIsQueuedTwice) {
    static const bool registered = TypeTable::RegisterClass<Counted>(29);
    ASSERT_TRUE(registered);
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

} // namespace
