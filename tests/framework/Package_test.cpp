#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/Array.h"
#include "framework/Library.h"
#include "framework/MemoryStream.h"
#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/PackageRegistry.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "tests/support/PackageWriter.h"

namespace {

// A small readable class on an id that names nothing in the format: an int32 value, an
// owned child (type 29, type byte) released by the release rule, and a non-owning link.
int gDestroyed = 0;
constexpr int kNodeType = 29;

struct Node {
    int32_t value = 0;
    Node* child = nullptr;
    Node* link = nullptr;
    ~Node() {
        ++gDestroyed;
        SafeRelease(child);
    }
    void OnSerialize(Package& package) {
        package.SerializeBytes(&value, 4);
        child = static_cast<Node*>(package.SerializePointer(kNodeType, true, false));
        link = static_cast<Node*>(package.SerializePointer(kNodeType, false, false));
    }
};

void RegisterNode() {
    static bool done = TypeTable::RegisterClass<Node>(kNodeType);
    (void)done;
}

// Writes a node body: value, child (callable writes it, or null), link reference.
template <class Child> void NodeBody(PackageWriter& w, int32_t value, Child child, int link) {
    w.Int32(value);
    child(w);
    if (link < 0) {
        w.Null();
    } else {
        w.OwnRef(link);
    }
}
auto NoChild = [](PackageWriter& w) { w.Null(); };

std::vector<int32_t> Sizes() {
    std::vector<int32_t> sizes(kTypeIdCount, 0);
    GetObjectSizes(sizes.data());
    return sizes;
}

int32_t CellValue(void* p) {
    int32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

std::vector<uint8_t> ThreeInts() {
    PackageWriter w;
    for (int i = 0; i < 3; ++i) {
        w.Entry().Inline(5).Int32(10 + i);
    }
    return w.Finish();
}

TEST(Package, TheSingleInt32ExampleIs278BytesAndHolds7) {
    PackageWriter w;
    w.Entry().Inline(5).Int32(7);
    std::vector<uint8_t> bytes = w.Finish();
    ASSERT_EQ(bytes.size(), 278u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[5], 1);          // E
    EXPECT_EQ(bytes[13 + 4 * 4], 1); // count of type 5
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_EQ(bytes[273], 5);
    EXPECT_EQ(bytes[274], 7);

    LoadedPackage l(bytes);
    ASSERT_EQ(l.package.GetLoadState(), Package::kLoaded);
    EXPECT_EQ(l.package.GetBufferSize(), 4);
    EXPECT_EQ(l.package.GetEntryCount(), 1);
    EXPECT_EQ(l.package.GetEntryType(0), 5);
    EXPECT_EQ(l.package.GetEntryPoint(0), l.package.GetBuffer());
    EXPECT_EQ(CellValue(l.package.GetEntryPoint(0)), 7);
}

TEST(Package, EdgeCasesLoad) {
    RegisterNode();
    LoadedPackage dep(ThreeInts());
    ASSERT_TRUE(dep.package.IsLoaded());

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<Package*> deps;
        int entries;
        int bufferSize;
    };
    PackageWriter empty;
    PackageWriter zeroBuffer; // entries that only refer to the dependency
    zeroBuffer.Entry().Ref(1);
    PackageWriter refs;
    refs.SetDependencyEntries(3);
    refs.Entry().Inline(5).Int32(99); // own object 0: reference 5
    refs.Entry().Null().Entry().Ref(0).Entry().RawRef(5);
    PackageWriter skipped;
    skipped.SetSkippedList({1, 2, 3}).Entry().Inline(1).Int8(1).Entry().Inline(5).Int32(8);

    std::vector<Case> cases = {
        {"E = 0", empty.Finish(), {}, 0, 0},
        {"zero-size buffer", zeroBuffer.Finish(), {&dep.package}, 1, 0},
        {"references 1, 2 and 5", refs.Finish(), {&dep.package}, 4, 4},
        {"null dependency slot", refs.Finish(), {nullptr, &dep.package, nullptr}, 4, 4},
        {"bool cell then int", skipped.Finish(), {}, 2, 8},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedPackage l(c.bytes, c.deps);
        ASSERT_TRUE(l.package.IsLoaded());
        EXPECT_EQ(l.package.GetEntryCount(), c.entries);
        EXPECT_EQ(l.package.GetBufferSize(), c.bufferSize);
        EXPECT_NE(l.package.GetBuffer(), nullptr);
    }

    LoadedPackage l(refs.Finish(), {nullptr, &dep.package});
    EXPECT_EQ(l.package.GetEntryPoint(1), nullptr);
    EXPECT_EQ(l.package.GetEntryPoint(2), dep.package.GetEntryPoint(0));
    EXPECT_EQ(l.package.GetEntryPoint(3), l.package.GetEntryPoint(0));
    EXPECT_EQ(CellValue(l.package.GetEntryPoint(3)), 99);
    EXPECT_EQ(l.package.GetEntryType(0), 5);
    EXPECT_EQ(l.package.GetEntryType(2), 0);
    // The kind of a referenced entry is its target's, of a null entry none.
    EXPECT_EQ(l.package.GetEntryKind(2), dep.package.GetEntryKind(0));
    EXPECT_EQ(l.package.GetEntryKind(3), 5);
    EXPECT_EQ(l.package.GetEntryKind(1), 0);

    LoadedPackage cells(skipped.Finish());
    // A bool takes a whole cell: the next object starts 4 bytes later.
    EXPECT_EQ(static_cast<signed char*>(cells.package.GetEntryPoint(1)) -
                  static_cast<signed char*>(cells.package.GetEntryPoint(0)),
              4);
}

TEST(Package, WalkingEntriesRestartsAfterEveryLoad) {
    std::vector<uint8_t> bytes = ThreeInts();
    MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    Package package;
    for (int round = 0; round < 2; ++round) {
        stream.SetMemoryStream(reinterpret_cast<signed char*>(bytes.data()),
                               static_cast<int32_t>(bytes.size()));
        package.SyncLoad(stream);
        ASSERT_TRUE(package.IsLoaded());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(CellValue(package.GetEntryPoint(-1)), 10 + i);
        }
        EXPECT_EQ(package.GetEntryPoint(-1), nullptr); // past the end: nothing
        package.Unload();
    }
}

TEST(Package, ObjectsReferToAncestorsAndDestructorsRunOnceAtUnload) {
    RegisterNode();
    // Entry 0: node 0 { child: node 1 { child null, link -> node 0 (ancestor) }, link null }
    // Entry 1: reference to node 1. Entry 2: node 2 linking to node 1.
    PackageWriter w;
    w.Entry().Inline(kNodeType);
    NodeBody(
        w, 1,
        [](PackageWriter& x) {
            x.Inline(kNodeType);
            NodeBody(x, 2, NoChild, 0);
        },
        -1);
    w.Entry().OwnRef(1);
    w.Entry().Inline(kNodeType);
    NodeBody(w, 3, NoChild, 1);

    gDestroyed = 0;
    {
        LoadedPackage l(w.Finish());
        ASSERT_TRUE(l.package.IsLoaded());
        auto* root = static_cast<Node*>(l.package.GetEntryPoint(0));
        ASSERT_NE(root->child, nullptr);
        EXPECT_EQ(root->child->link, root);
        EXPECT_EQ(l.package.GetEntryPoint(1), root->child);
        EXPECT_EQ(static_cast<Node*>(l.package.GetEntryPoint(2))->link, root->child);
        // Every object is aligned for this machine.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(l.package.GetEntryPoint(i)) % alignof(Node), 0u);
        }

        // Releasing a package object while loaded leaves it intact.
        Node* held = root->child;
        SafeRelease(held);
        EXPECT_EQ(held, nullptr);
        EXPECT_EQ(root->child->value, 2);
        EXPECT_EQ(gDestroyed, 0);
        EXPECT_EQ(ObjectManager::GetInstance()->GetOwner(root), &l.package);
    }
    EXPECT_EQ(gDestroyed, 3);
}

TEST(Package, OwnerOfBufferBoundaries) {
    LoadedPackage l(ThreeInts());
    const signed char* start = l.package.GetBuffer();
    ObjectManager* om = ObjectManager::GetInstance();
    EXPECT_EQ(om->GetOwner(start), &l.package);
    EXPECT_EQ(om->GetOwner(start + l.package.GetBufferSize() - 1), &l.package);
    EXPECT_EQ(om->GetOwner(start + l.package.GetBufferSize()), nullptr);
    EXPECT_EQ(om->GetOwner(nullptr), nullptr);
    int onStack = 0;
    EXPECT_EQ(om->GetOwner(&onStack), nullptr);
    EXPECT_FALSE(l.package.DeleteRequest(start)); // not unloading
}

TEST(Package, CompressedBodiesLoad) {
    RegisterNode();
    PackageWriter w;
    for (int i = 0; i < 50; ++i) {
        w.Entry().Inline(kNodeType);
        NodeBody(w, i, NoChild, -1);
    }
    LoadedPackage l(w.Finish(true));
    ASSERT_TRUE(l.package.IsLoaded());
    EXPECT_TRUE(l.package.IsCompressed());
    EXPECT_EQ(static_cast<Node*>(l.package.GetEntryPoint(49))->value, 49);
}

// Loads that must fail cleanly: state 0, failed, unregistered, no buffer, unload harmless.
TEST(Package, CorruptPackagesFailCleanly) {
    RegisterNode();
    auto nodeWithInts = [](PackageWriter& w) {
        w.Entry().Inline(kNodeType);
        NodeBody(
            w, 1,
            [](PackageWriter& x) {
                x.Inline(kNodeType);
                NodeBody(x, 2, NoChild, -1);
            },
            -1);
    };
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
    {
        PackageWriter w;
        w.Entry().Inline(kNodeType).Int32(1).Null().OwnRef(1); // link to an object not read
        cases.push_back({"reference to an object not yet read", w.Finish()});
    }
    {
        PackageWriter w;
        nodeWithInts(w);
        w.Entry().Inline(57).Int32(0);
        cases.push_back({"unknown inline type", w.Finish()});
    }
    {
        PackageWriter w;
        nodeWithInts(w);
        w.AddCount(kNodeType, -1);
        cases.push_back({"cursor past the buffer's end", w.Finish()});
    }
    {
        PackageWriter w;
        nodeWithInts(w);
        w.Entry().RawRef(40);
        cases.push_back({"reference past the declared counts", w.Finish()});
    }
    {
        PackageWriter w;
        nodeWithInts(w);
        w.Entry().RawRef(-3);
        cases.push_back({"negative reference", w.Finish()});
    }
    {
        PackageWriter w;
        nodeWithInts(w);
        w.OverrideObjectCount(1);
        cases.push_back({"more inline objects than declared", w.Finish()});
    }
    {
        PackageWriter w;
        nodeWithInts(w);
        std::vector<uint8_t> bytes = w.Finish();
        bytes.resize(bytes.size() - 3);
        cases.push_back({"truncated stream", bytes});
    }
    {
        PackageWriter w;
        nodeWithInts(w);
        std::vector<uint8_t> body = w.FinishBody();
        cases.push_back({"body shorter than announced",
                         PackageWriter::Compress(body, static_cast<int32_t>(body.size()) + 1)});
        cases.push_back({"body longer than announced",
                         PackageWriter::Compress(body, static_cast<int32_t>(body.size()) - 1)});
        cases.push_back({"cut zlib data",
                         PackageWriter::Compress(body, static_cast<int32_t>(body.size()), true)});
    }
    {
        PackageWriter w;
        w.Entry().Inline(5).Int32(1);
        w.Entry().Inline(85).Int32(0).Int8(0).Float(1.0f).Int32(1).OwnRef(0);
        cases.push_back({"time system child referring to an int32", w.Finish()});
    }
    {
        PackageWriter w;
        w.Entry().Inline(85).Int32(0).Int8(0).Float(1.0f).Int32(1).Inline(35).StringBody(u"x");
        cases.push_back({"time system child read inline as a string", w.Finish()});
    }
    {
        PackageWriter w;
        w.Entry().Inline(35).StringUnits(u"ab"); // no terminating unit
        cases.push_back({"unterminated text", w.Finish()});
    }
    {
        PackageWriter w;
        w.Entry().Inline(5).Int32(1).AddCount(21, 1); // a class nobody registered
        cases.push_back({"count of an unsized type", w.Finish()});
    }
    {
        PackageWriter w;
        w.Entry().Inline(5).Int32(1).AddCount(11, 0x7fffffff);
        cases.push_back({"huge size block", w.Finish()});
    }
    {
        PackageWriter w;
        w.Entry().Inline(5).Int32(1).OverrideEntryCount(0x7fffffff);
        cases.push_back({"huge entry count", w.Finish()});
    }

    const int32_t registered = PackageRegistry::GetCount();
    for (auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        gDestroyed = 0;
        LoadedPackage l(bytes);
        EXPECT_FALSE(l.package.IsLoaded());
        EXPECT_TRUE(l.package.HasLoadFailed());
        EXPECT_EQ(l.package.GetLoadState(), Package::kNotLoaded);
        EXPECT_EQ(l.package.GetBuffer(), nullptr);
        EXPECT_EQ(PackageRegistry::GetCount(), registered);
        EXPECT_EQ(l.package.GetEntryPoint(0), nullptr);
        l.package.Unload();
        l.package.Unload();
    }
}

// The size block may ask only for a buffer the rest of the stream can fill: a byte per value
// of a plain type, two per object (its reference). A few hundred bytes asking for hundreds of
// megabytes are refused before anything is allocated, from memory, from an inflated body
// and from a library file alike.
TEST(Package, ASizeBlockTheStreamCannotFillIsRefused) {
    RegisterNode();
    // After the size block and O: one int32 value (reference 2, type 1, value 4), 7 bytes, of
    // which the value's own count takes one.
    auto make = [](auto adjust) {
        PackageWriter w;
        w.Entry().Inline(5).Int32(7);
        adjust(w);
        return w;
    };
    struct Case {
        const char* name;
        PackageWriter writer;
        bool loads;
    };
    std::vector<Case> cases;
    cases.push_back({"as written", make([](PackageWriter&) {}), true});
    cases.push_back({"plain values up to the stream's end",
                     make([](PackageWriter& w) { w.AddCount(2, 6); }), true});
    cases.push_back({"one value more", make([](PackageWriter& w) { w.AddCount(2, 7); }), false});
    cases.push_back({"objects up to the stream's end",
                     make([](PackageWriter& w) { w.AddCount(kNodeType, 3); }), true});
    cases.push_back(
        {"one object more", make([](PackageWriter& w) { w.AddCount(kNodeType, 4); }), false});
    cases.push_back(
        {"256 MiB of bytes", make([](PackageWriter& w) { w.AddCount(2, 1 << 28); }), false});
    cases.push_back(
        {"32767 objects", make([](PackageWriter& w) { w.AddCount(kNodeType, 32766); }), false});
    cases.push_back(
        {"padded pieces", make([](PackageWriter& w) { w.AddPaddedAllocations(1 << 26); }), false});

    const std::string base = (std::filesystem::temp_directory_path() /
                              ("package_size_block_" + std::to_string(::getpid())))
                                 .string();
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From memory and from an inflated body.
        for (const bool compressed : {false, true}) {
            LoadedPackage l(c.writer.Finish(compressed));
            EXPECT_EQ(c.loads, l.package.IsLoaded()) << (compressed ? "compressed" : "plain");
            if (!c.loads) {
                EXPECT_EQ(l.package.GetBuffer(), nullptr);
            }
        }
        // From a library file.
        LibraryWriter library;
        library.AddPackage(c.writer.Finish(false));
        ASSERT_TRUE(library.WriteFile(base + ".rlb"));
        Library file(String(std::u16string(base.begin(), base.end()).c_str()));
        Package* package = file.NewPackage(0);
        package->Load(false);
        EXPECT_EQ(c.loads, package->IsLoaded()) << "library";
        package->Unload();
        delete package;
    }
    std::filesystem::remove(base + ".rlb");
}

TEST(Package, ReferencesToKindsOfTheExpectedTypeAreAccepted) {
    // A time system whose children are a timer sequence entry read before it, twice.
    PackageWriter w;
    w.Entry().Inline(86).Int32(0).Int8(0).Float(1.0f).Int32(0).Int16(0).InPlace(nullptr, 0);
    w.Entry().Inline(85).Int32(0).Int8(0).Float(1.0f).Int32(2).OwnRef(0).OwnRef(0);
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());
}

TEST(Package, ATimeSystemThatWouldTickItselfFailsToLoad) {
    // Itself as a child, and an ancestor as the child of an inline child: both are cycles.
    PackageWriter self;
    self.Entry().Inline(85).Int32(0).Int8(0).Float(1.0f).Int32(1).OwnRef(0);
    PackageWriter ancestor;
    ancestor.Entry().Inline(85).Int32(0).Int8(0).Float(1.0f).Int32(1);
    ancestor.Inline(85).Int32(0).Int8(0).Float(1.0f).Int32(1).OwnRef(0);
    for (PackageWriter* w : {&self, &ancestor}) {
        LoadedPackage l(w->Finish());
        EXPECT_TRUE(l.package.HasLoadFailed());
        EXPECT_EQ(l.package.GetBuffer(), nullptr);
    }
}

TEST(Package, AFailedLoadDestroysWhatItBuiltOnce) {
    RegisterNode();
    PackageWriter w;
    w.Entry().Inline(kNodeType);
    NodeBody(
        w, 1,
        [](PackageWriter& x) {
            x.Inline(kNodeType);
            NodeBody(x, 2, NoChild, -1);
        },
        -1);
    w.Entry().Inline(kNodeType).Int32(3).Inline(kNodeType).Int32(4).Null().RawRef(90);
    gDestroyed = 0;
    LoadedPackage l(w.Finish());
    EXPECT_TRUE(l.package.HasLoadFailed());
    EXPECT_EQ(gDestroyed, 4);
}

TEST(Package, UnloadingTwiceOrNeverLoadedIsHarmless) {
    Package never;
    never.Unload();
    never.Unload();
    EXPECT_EQ(never.GetLoadState(), Package::kNotLoaded);

    LoadedPackage l(ThreeInts());
    l.package.Unload();
    l.package.Unload();
    EXPECT_EQ(l.package.GetBuffer(), nullptr);
    EXPECT_EQ(l.package.GetEntryPoint(0), nullptr);
}

TEST(Package, AnnouncedSizePlusAlignmentSlackHoldsEveryObject) {
    RegisterNode();
    PackageWriter w;
    w.Entry().Inline(1).Int8(1); // leaves the cursor 4-aligned but not 8-aligned
    for (int i = 0; i < 5; ++i) {
        w.Entry().Inline(kNodeType);
        NodeBody(w, i, NoChild, -1);
    }
    LoadedPackage l(w.Finish());
    ASSERT_TRUE(l.package.IsLoaded());
    EXPECT_GE(l.package.GetBufferSize(), w.AnnouncedBufferSize(Sizes()));
}

} // namespace

// An object whose size is not a multiple of 4 takes its padded size at the cursor; the
// buffer is sized for that, so several of them and what follows still fit.
struct OddSized {
    int16_t a = 0, b = 0, c = 0;
    void OnSerialize(Package& package) {
        package.SerializeBytes(&a, 2);
        package.SerializeBytes(&b, 2);
        package.SerializeBytes(&c, 2);
    }
};
static_assert(sizeof(OddSized) == 6);

TEST(Package, ObjectsOfUnpaddedSizeFitTheirBuffer) {
    constexpr int kOddType = 30;
    static bool registered = TypeTable::RegisterClass<OddSized>(kOddType);
    ASSERT_TRUE(registered);
    PackageWriter w;
    for (int16_t i = 0; i < 3; ++i) {
        w.Entry().Inline(kOddType).Int16(i).Int16(static_cast<int16_t>(i + 10)).Int16(-1);
    }
    w.Entry().Inline(5).Int32(99);
    LoadedPackage l(w.Finish());
    ASSERT_EQ(l.package.GetLoadState(), Package::kLoaded);
    for (int i = 0; i < 3; ++i) {
        auto* odd = static_cast<OddSized*>(l.package.GetEntryPoint(i));
        EXPECT_EQ(odd->a, i);
        EXPECT_EQ(odd->b, i + 10);
        EXPECT_EQ(odd->c, -1);
    }
    EXPECT_EQ(CellValue(l.package.GetEntryPoint(3)), 99);
}

// A package in static storage that is still loaded when the program ends unloads in its
// destructor during exit; the registry it leaves must still exist then (a failure shows as
// a use after free at exit, which fails this test program).
TEST(Package, AStaticPackageStillLoadedAtExitUnloadsCleanly) {
    static std::vector<uint8_t> bytes = ThreeInts();
    static MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                               static_cast<int32_t>(bytes.size()));
    static Package package;
    package.SyncLoad(stream);
    ASSERT_TRUE(package.IsLoaded());
}
