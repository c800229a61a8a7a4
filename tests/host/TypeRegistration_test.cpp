// The program's start-up fills the package type table with the classes of every linked
// library, so that a package mixing framework, graphics and audio classes loads.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "framework/EventQueue.h"
#include "framework/MemoryStream.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/Quaternion.h"
#include "framework/Rect.h"
#include "framework/Sphere.h"
#include "framework/Vector.h"
#include "graphics/Bitmap.h"
#include "graphics/PixelFormat.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "host/FrameBridge.h"
#include "host/GLSurface.h"
#include "tests/support/PackageWriter.h"

namespace {

class StartApp : public Application {
public:
    void OnLowMemoryWarning() override {}
};

Application* NewStartApp() {
    return new StartApp();
}

class TypeRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 0);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
        ClearEvents();
        ASSERT_TRUE(surface.CreateHeadless(320, 480)) << surface.Error();
        SetApplicationFactory(&NewStartApp);
        ASSERT_TRUE(InitializeFrameworkApplication(&surface));
    }
    void TearDown() override {
        TerminateFrameworkApplication();
        SetApplicationFactory(nullptr);
        ClearEvents();
    }

    GLSurface surface;
};

// Ids whose objects the reader builds, from every library the program links.
constexpr int kBuiltIds[] = {23, 25, 26, 27, 28, 33,  35,  36,  37,  43,  44,  46,  48, 49,
                             50, 51, 52, 53, 55, 68,  69,  71,  76,  83,  85,  86,  88, 89,
                             90, 91, 96, 97, 98, 100, 102, 105, 106, 107, 109, 111, 115};
// Ids a package only counts in its size block (bases, size-only and reserved classes).
constexpr int kSizedIds[] = {21, 22, 24, 30, 31, 32, 39, 40,  41,  42,  45,  47, 54,
                             67, 70, 77, 82, 92, 94, 99, 101, 103, 108, 112, 116};

TEST_F(TypeRegistrationTest, StartUpMakesEveryLibraryClassKnownToTheReader) {
    for (int id : kBuiltIds) {
        SCOPED_TRACE(id);
        EXPECT_NE(TypeTable::Get(id).read, nullptr);
        EXPECT_GT(TypeTable::Get(id).size, 0);
        EXPECT_NE(TypeTable::Get(id).destruct, nullptr);
    }
    for (int id : kSizedIds) {
        SCOPED_TRACE(id);
        EXPECT_GT(TypeTable::Get(id).size, 0);
    }
    // Every id of the type table has a size: none is left unknown.
    int sizes[kTypeIdCount] = {};
    GetObjectSizes(sizes);
    for (int id = 1; id < kTypeIdCount; ++id) {
        EXPECT_GE(sizes[id], 0) << id;
    }
    // Value types weigh what the format gives them.
    EXPECT_EQ(TypeTable::Get(30).size, GetSizeOfType(static_cast<FQuaternion*>(nullptr)));
    EXPECT_EQ(TypeTable::Get(31).size, GetSizeOfType(static_cast<FVec3*>(nullptr)));
    EXPECT_EQ(TypeTable::Get(32).size, GetSizeOfType(static_cast<Sphere*>(nullptr)));
    EXPECT_EQ(TypeTable::Get(39).size, GetSizeOfType(static_cast<Vector2<short>*>(nullptr)));
    EXPECT_EQ(TypeTable::Get(40).size, GetSizeOfType(static_cast<VnRect*>(nullptr)));
    EXPECT_EQ(TypeTable::Get(42).size, GetSizeOfType(static_cast<FVec2*>(nullptr)));
    // Base chains reach across libraries.
    EXPECT_TRUE(TypeTable::IsKindOf(90, 67));  // IndexedSprite is a Component
    EXPECT_TRUE(TypeTable::IsKindOf(96, 84));  // Selector is TimeControlled
    EXPECT_TRUE(TypeTable::IsKindOf(116, 68)); // the transform viewport is a Viewport
    EXPECT_TRUE(TypeTable::IsKindOf(88, 87));  // KeyFrameController is a Controller
    EXPECT_FALSE(TypeTable::IsKindOf(53, 68)); // a Sprite is no Viewport
}

TEST_F(TypeRegistrationTest, RegisteringAgainChangesNothing) {
    std::vector<TypeRow> before;
    for (int id = 0; id < kTypeIdCount; ++id) {
        before.push_back(TypeTable::Get(id));
    }
    RegisterProgramTypes();
    for (int id = 0; id < kTypeIdCount; ++id) {
        SCOPED_TRACE(id);
        const TypeRow& row = TypeTable::Get(id);
        EXPECT_EQ(row.size, before[id].size);
        EXPECT_EQ(row.align, before[id].align);
        EXPECT_EQ(row.read, before[id].read);
        EXPECT_EQ(row.destruct, before[id].destruct);
        EXPECT_EQ(row.base, before[id].base);
    }
}

// A package may count the reserved and size-only ids in its size block; it loads, and
// its buffer keeps room for them.
TEST_F(TypeRegistrationTest, PackagesCountingSizeOnlyIdsLoad) {
    for (int id : kSizedIds) {
        SCOPED_TRACE(id);
        PackageWriter w;
        w.Entry().Inline(5).Int32(7);
        w.AddCount(id, 2);
        LoadedPackage loaded(w.Finish());
        ASSERT_TRUE(loaded.package.IsLoaded());
        EXPECT_EQ(*static_cast<int32_t*>(loaded.package.GetEntryPoint(0)), 7);
    }
}

TEST_F(TypeRegistrationTest, PackageOfTextSpriteBitmapAndSoundLoads) {
    PackageWriter w;
    // A text at (4, 6), 40 x 12, visible, with its caption and no font.
    w.Entry().Inline(Text::kTypeId).Int16(4).Int16(6).Int16(40).Int16(12).Int8(1);
    w.Inline(35, false).StringBody(u"go");
    w.Null().Int8(0).Int16(1).Int8(0).Int16(255).Int8(0);
    // A 30 x 20 sprite without atlas, opacity 200.
    w.Entry().Inline(Sprite::kTypeId).Int16(0).Int16(0).Int16(30).Int16(20).Int8(1);
    w.Null().Int8(0).Int8(static_cast<int8_t>(200));
    // A 2 x 2 RGB565 bitmap, uploaded to the program's GL context.
    const uint16_t pixels[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    w.Entry().Inline(BitmapImplementor::kTypeId).Int8(0).Int8(0).Int16(2).Int16(2);
    w.Int32(PixelFormat::RGB565).Raw(pixels, sizeof pixels);
    w.Null().Null().Null().Int16(2).Int16(2);
    // A PCM sound named by an empty file name.
    w.Entry().Inline(Sound::kTypeId).Int32(8).Int8(0).Int8(1).Int8(0).Int16(0);
    std::vector<uint8_t> bytes = w.Finish();

    MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    Package package;
    package.SyncLoad(stream);
    ASSERT_TRUE(package.IsLoaded());

    auto* text = static_cast<Text*>(package.GetEntryPoint(0));
    EXPECT_EQ(text->GetTypeID(), Text::kTypeId);
    EXPECT_EQ(text->GetWidth(), 40);
    auto* sprite = static_cast<Sprite*>(package.GetEntryPoint(1));
    EXPECT_EQ(sprite->GetTypeID(), Sprite::kTypeId);
    EXPECT_EQ(sprite->GetOpacity(), 200);
    auto* bitmap = static_cast<BitmapImplementor*>(package.GetEntryPoint(2));
    EXPECT_EQ(bitmap->GetTypeID(), BitmapImplementor::kTypeId);
    EXPECT_EQ(bitmap->GetWidth(), 2);
    EXPECT_NE(bitmap->GetTexture(), -1);
    auto* sound = static_cast<Sound*>(package.GetEntryPoint(3));
    EXPECT_NE(sound->GetImplementation(), nullptr);
    package.Unload();
}

} // namespace
