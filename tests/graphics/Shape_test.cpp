/*
 * Checks that a Shape fills its own rectangle with its color and opacity, and skips drawing at
 * zero opacity. It also checks that the shape feeds its color and opacity to a Controller, redraws
 * only when an animated value changes, and reads its fields from a package. A CountingHost
 * installed as the component host counts the redraw requests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/Controller.h"
#include "framework/MemoryStream.h"
#include "framework/Package.h"
#include "graphics/ComponentHost.h"
#include "graphics/DisplayContext.h"
#include "graphics/Messages.h"
#include "graphics/Shape.h"
#include "tests/graphics/TestHosts.h"
#include "tests/support/PackageWriter.h"
#include "tests/support/RecordingContext.h"

namespace {

using test::RecordingContext;

using test::CountingHost;

TEST(Shape, FillsItsRectangle) {
    struct Case {
        int16_t opacity;
        bool extra;
        int drawnOpacity; // -1: nothing drawn
    };
    // Opacity 0 draws nothing. With the extra flag set, opacity 128 reaches the context as 0x180,
    // so the flag changes the opacity passed on.
    for (const Case& c : std::vector<Case>{{255, false, 255}, {128, true, 0x180}, {0, false, -1}}) {
        Shape shape;
        shape.SetRect(3, 4, 50, 60);
        shape.SetColor(Color888{10, 20, 30});
        shape.SetOpacity(c.opacity);
        shape.SetExtraFlag(c.extra);
        RecordingContext context;
        shape.OnDraw(context);
        if (c.drawnOpacity < 0) {
            EXPECT_TRUE(context.rectangles.empty());
            continue;
        }
        ASSERT_EQ(context.rectangles.size(), 1u);
        const auto& r = context.rectangles[0];
        EXPECT_TRUE(r.filled);
        EXPECT_EQ(r.x, 3);
        EXPECT_EQ(r.y, 4);
        EXPECT_EQ(r.w, 50);
        EXPECT_EQ(r.h, 60);
        EXPECT_EQ(r.r, 10);
        EXPECT_EQ(r.g, 20);
        EXPECT_EQ(r.b, 30);
        EXPECT_EQ(r.opacity, c.drawnOpacity);
    }
}

TEST(Shape, ChannelsRedrawOnlyOnChange) {
    CountingHost host;
    // The component host is global, so the previous one is saved here and put back at the end.
    ComponentHost* previous = SetComponentHost(&host);
    Shape shape;
    shape.SetColor(Color888{1, 2, 3});
    Controller controller;
    controller.SetIsAbsolute(true);

    // With false, the shape writes its current value into the controller: three components for the
    // color, and one for the opacity, which starts at 255.
    shape.ControlValue(Channel::kColor, false, &controller);
    EXPECT_EQ(controller.GetCurrentValue()[0], 1);
    EXPECT_EQ(controller.GetCurrentValue()[2], 3);
    shape.ControlValue(Channel::kOpacity, false, &controller);
    EXPECT_EQ(controller.GetCurrentValue()[0], 255);

    host.redraws = 0;
    int32_t* value = controller.GetAnimatedValue();
    // The animated buffer is shared by both channels, so each apply reads the same slots; writing
    // back the current values causes no redraw.
    value[0] = 1;
    value[1] = 2;
    value[2] = 3;
    shape.ControlValue(Channel::kColor, true, &controller);
    value[0] = 255;
    shape.ControlValue(Channel::kOpacity, true, &controller);
    EXPECT_EQ(host.redraws, 0);
    value[0] = 9;
    shape.ControlValue(Channel::kColor, true, &controller);
    EXPECT_EQ(host.redraws, 1);
    EXPECT_EQ(shape.GetColor(), (Color888{9, 2, 3}));
    // The opacity channel now reads the 9 left in slot 0, a second change and so a second redraw.
    shape.ControlValue(Channel::kOpacity, true, &controller);
    EXPECT_EQ(host.redraws, 2);
    EXPECT_EQ(shape.GetOpacity(), 9);
    SetComponentHost(previous);
}

TEST(Shape, ReadFromPackage) {
    RegisterShapeTypes();
    PackageWriter w;
    w.Entry().Inline(Shape::kTypeId);
    w.Int16(1).Int16(2).Int16(3).Int16(4).Int8(1);
    // 200 is written as the signed byte -56 and read back as 200, so the reader treats this byte
    // as unsigned.
    w.Int8(static_cast<int8_t>(200)).Int8(1).Int8(7).Int8(8).Int8(9);
    std::vector<uint8_t> bytes = w.Finish();
    MemoryStream stream(reinterpret_cast<signed char*>(bytes.data()),
                        static_cast<int32_t>(bytes.size()));
    Package package;
    package.SyncLoad(stream);
    ASSERT_TRUE(package.IsLoaded());
    auto* shape = static_cast<Shape*>(package.GetEntryPoint(0));
    EXPECT_EQ(shape->GetOpacity(), 200);
    EXPECT_TRUE(shape->GetExtraFlag());
    EXPECT_EQ(shape->GetColor(), (Color888{7, 8, 9}));
    EXPECT_EQ(shape->GetWidth(), 3);
    package.Unload();
}

} // namespace
