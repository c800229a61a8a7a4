// The more-games screen's GL layer on a real context: immediate-mode buffering, the texture
// registry and the texture pack's checks, and the labels and string views over the view.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "MoreGamesContent.h"
#include "crosspromo/App/MoreGamesWindowModule.h"
#include "crosspromo/Core/CoreEvents.h"
#include "crosspromo/Core/CoreFatal.h"
#include "crosspromo/Core/CoreFonts.h"
#include "crosspromo/Core/CoreLabel.h"
#include "crosspromo/Core/CoreMemory.h"
#include "crosspromo/Core/CoreStringView.h"
#include "crosspromo/OpenGLSupport/CoreRender.h"
#include "crosspromo/OpenGLSupport/CoreTextures.h"
#include "tests/support/GLContext.h"

using namespace moregames;

namespace {

class CoreGLTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        Core_InitHandler();
        crResetState();
        Core_Rendering_Setup();
    }
    void TearDown() override {
        Core_Rendering_Cleanup();
        crResetState();
        Core_MemoryClose();
        EXPECT_EQ(Core_GetMemoryUsedAtClose(), 0u);
        test::GLTest::TearDown();
    }
};

TEST_F(CoreGLTest, QuadsBecomeTrianglesAndTexCoordsFlipWithATexture) {
    struct Case {
        int quads;
        int vertices;
    };
    // 128 vertices at most: the 22nd quad's third vertex no longer fits.
    for (const Case& c : {Case{1, 6}, Case{2, 12}, Case{40, 128}}) {
        crBegin(kCrQuads);
        for (int i = 0; i < c.quads * 4; ++i) {
            crVertex2f(static_cast<float>(i), 0.0f);
        }
        crEnd();
        EXPECT_EQ(crGetState().lastMode, static_cast<GLenum>(GL_TRIANGLES));
        EXPECT_EQ(crGetState().lastVertexCount, c.vertices) << c.quads;
    }
    _Core_Texture* white = Core_GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_STREQ(white->name, "white_4444");
    struct Flip {
        bool texturing;
        _Core_Texture* texture;
        float v;
    };
    for (const Flip& f :
         {Flip{true, white, 0.0f}, Flip{true, nullptr, 1.0f}, Flip{false, white, 1.0f}}) {
        f.texturing ? crEnable(GL_TEXTURE_2D) : crDisable(GL_TEXTURE_2D);
        crSetTexture(f.texture);
        crTexCoord2f(0.0f, 1.0f);
        EXPECT_FLOAT_EQ(crGetState().texCoord[1], f.v);
    }
    crSetTexture(nullptr);
}

TEST_F(CoreGLTest, TheTwoDimensionalProjectionNestsOnce) {
    GLint depth = 0;
    Core_Set2DFrustum(true);
    Core_Set2DFrustum(true);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 2);
    Core_Set2DFrustum(false);
    Core_Set2DFrustum(false);
    Core_Set2DFrustum(false);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

TEST_F(CoreGLTest, RegistryIgnoresCaseKeepsTheFirstAndGrowsBySixteen) {
    using moregames_data::TextureSpec;
    const moregames_data::Bytes pixels(4 * 4 * 4, 0xFF);
    std::vector<TextureSpec> specs = {{"Glow", 0, 0x4 | 0x8, 4, 4, pixels},
                                      {"glow", 0, 0, 4, 4, pixels}};
    const moregames_data::Bytes pack = moregames_data::WriteTexturePack(specs);
    ASSERT_TRUE(Core_LoadTexturePackBytes(pack.data(), static_cast<uint32_t>(pack.size())));
    EXPECT_EQ(Core_GetTextureCount(), 1);
    _Core_Texture* glow = Core_GetTexture("GLOW");
    ASSERT_NE(glow, nullptr);
    EXPECT_STREQ(glow->name, "Glow");
    EXPECT_EQ(glow->flags & (kCoreTexNearest | kCoreTexClamp), kCoreTexNearest);
    EXPECT_TRUE(glIsTexture(glow->glName));
    // The duplicate's texture went with it: only the first one's and the white one exist.
    EXPECT_FALSE(glIsTexture(glow->glName + 1) &&
                 glow->glName + 1 != Core_GetWhiteTexture()->glName);
    for (int i = 1; i < 17; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "t%d", i);
        Core_AddTexture(Core_CreateTexture(name, 1, 1, 0));
    }
    EXPECT_EQ(Core_GetTextureCount(), 17);
    EXPECT_EQ(Core_GetTextureCapacity(), 32);
    EXPECT_EQ(Core_ReleaseTexture("nothing"), 0);
    EXPECT_EQ(Core_ReleaseTexture("t5"), 1);
    EXPECT_EQ(Core_GetTexture("t5"), nullptr);
    Core_ReleaseAllTextures();
    EXPECT_EQ(Core_GetTextureCount(), 0);
}

TEST_F(CoreGLTest, AnEntryWhoseTextureRecordWouldPassTheBudgetIsLeftOut) {
    // A compressed entry whose pixels fit the budget with 8 bytes to spare: the texture's
    // record, allocated while the pixels are held, would pass it. The entry is left out and
    // the session goes on; any fatal alert fails the test instead of ending the process.
    Core_SetFatalHandler([](const char* message) { throw std::runtime_error(message); });
    using moregames_data::TextureSpec;
    const Core_MemoryMgr* memory = Core_GetMemoryMgr();
    ASSERT_NE(memory, nullptr);
    const uint32_t usedBefore = memory->GetUsed();
    // Used while the pixels are decoded: the entry table and the pixels, each with a header.
    const uint32_t table = 2 * sizeof(_Core_TexturePackEntry) + Core_MemoryMgr::kHeaderSize;
    const uint32_t pixels =
        memory->GetLimit() - usedBefore - table - Core_MemoryMgr::kHeaderSize - 8;
    TextureSpec big{"Huge", 0, 0, 1, 1, moregames_data::Bytes(pixels, 0x5A)};
    big.compress = true;
    TextureSpec small{"Small", 0, 0, 1, 1, moregames_data::Bytes(4, 0xFF)};
    const moregames_data::Bytes pack = moregames_data::WriteTexturePack({big, small});
    bool loaded = false;
    EXPECT_NO_THROW(loaded =
                        Core_LoadTexturePackBytes(pack.data(), static_cast<uint32_t>(pack.size())));
    Core_SetFatalHandler(nullptr);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(Core_GetTexture("Huge"), nullptr);
    EXPECT_NE(Core_GetTexture("Small"), nullptr);
    Core_ReleaseAllTextures();
    EXPECT_EQ(memory->GetUsed(), usedBefore);
}

TEST_F(CoreGLTest, LabelsFollowTheirStringViews) {
    // The labels are placed over the screen's view (landscape left: untransformed).
    MoreGames_Window_Setup({0, 0, 320, 480}, 3);
    Context().MakeCurrent();
    Core_Fonts_Setup();
    Core_StringViewSetup();
    const char16_t title[] = u"Title";
    const char16_t second[] = u"Second";
    const char16_t third[] = u"Third";
    const char16_t* texts[] = {title, second, third};
    auto frame = [&](int count, uint8_t green) {
        for (int i = 0; i < count; ++i) {
            Core_SetFontColor(255, green, 255);
            Core_MoveFontPenTo(240.0f, 100.0f + 40.0f * i);
            const float box[2] = {200.0f, 20.0f};
            Core_DrawStringUTF16(texts[i], 0xFFFF, box);
        }
        Core_StringViewUpdate(MoreGames_Window_GetView());
    };
    frame(3, 255);
    const Core_StringView* slot0 = Core_GetStringViewSlot(0);
    ASSERT_NE(slot0->label, nullptr);
    MoreGames_Label* label0 = slot0->label;
    const float centreX = label0->GetCenterX();
    // The pen (240, 100) is the view point (320 x (320 - 100) / 320, 480 x 240 / 480), less
    // half the text's height across.
    EXPECT_NEAR(centreX, 220.0f - 8.0f, 2.0f);
    EXPECT_FLOAT_EQ(label0->GetCenterY(), 240.0f);
    EXPECT_FLOAT_EQ(label0->GetRotation(), static_cast<float>(M_PI) / 2.0f);
    EXPECT_EQ(MoreGames_Window_GetView()->GetSubviews().size(), 3u);
    // The same text again: the same label, the same place, only the colour changes.
    frame(2, 0);
    EXPECT_EQ(slot0->label, label0);
    EXPECT_FLOAT_EQ(label0->GetCenterX(), centreX);
    EXPECT_FLOAT_EQ(slot0->g, 0.0f);
    // The third label keeps its old text.
    const Core_StringView* slot2 = Core_GetStringViewSlot(2);
    EXPECT_EQ(std::u16string(slot2->string), u"Third");
    // An eleventh text in one frame is dropped.
    for (int i = 0; i < 11; ++i) {
        Core_DrawStringUTF16(texts[i % 3], 0xFFFF, nullptr);
    }
    EXPECT_EQ(Core_GetStringViewCount(), kCoreStringViewSlots);
    Core_StringViewCleanup();
    Core_Fonts_Cleanup();
    Core_ResetFontState();
    MoreGames_Window_Cleanup();
    Context().MakeCurrent();
}

TEST_F(CoreGLTest, LabelsDrawTheirTextInTheFont) {
    MoreGames_Label label;
    label.SetText(u"Hello", 5);
    label.SetFont(1, 24.0f);
    label.SetTextColor(1, 1, 1, 1);
    label.SetBounds(200, 40);
    label.SetCenter(160, 240);
    float w = 0;
    float h = 0;
    label.SizeWithFont(200, 40, w, h);
    EXPECT_GT(w, 40.0f);
    EXPECT_GT(h, 20.0f);
    glViewport(0, 0, 320, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 320, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    label.Draw(1.0f);
    int lit = 0;
    for (const auto& p : Context().ReadPixels()) {
        lit += p.r > 128 ? 1 : 0;
    }
    EXPECT_GT(lit, 100);
    label.ReleaseTexture();
}

} // namespace
