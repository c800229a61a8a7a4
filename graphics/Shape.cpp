/*
 * Fills the component's rectangle with one colour at an opacity. The setters redraw only when the
 * value actually changes. ControlValue exposes opacity and colour to a controller for reading or
 * writing. The package stores opacity as one unsigned byte, so loaded values lie in 0..255.
 */
#include "graphics/Shape.h"

#include "framework/Controller.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "graphics/DisplayContext.h"
#include "graphics/Messages.h"

ClassRecord const* Shape::AsClass() {
    return LinkClass(kTypeId, Component::AsClass());
}

ClassRecord const* Shape::GetClass() const {
    return AsClass();
}

void Shape::SetColor(Color888 color) {
    if (!(color == mColor)) {
        mColor = color;
        Invalidate();
    }
}

void Shape::SetOpacity(int16_t opacity) {
    if (opacity != mOpacity) {
        mOpacity = opacity;
        Invalidate();
    }
}

void Shape::ControlValue(int channel, bool set, Controller* controller) {
    // Other channels go to Component. For these two channels a null controller is ignored.
    if (channel != Channel::kOpacity && channel != Channel::kColor) {
        Component::ControlValue(channel, set, controller);
        return;
    }
    if (controller == nullptr) {
        return;
    }
    if (channel == Channel::kOpacity) {
        if (set) {
            // The controller's long value is truncated to int16.
            SetOpacity(static_cast<int16_t>(controller->GetLongValue()));
        } else {
            controller->SetValue(static_cast<int32_t>(mOpacity));
        }
        return;
    }
    if (set) {
        SetColor(controller->GetColorValue<Color888>());
    } else {
        controller->SetValue(mColor);
    }
}

void Shape::OnDraw(DisplayContext& context) const {
    // Only the low 8 bits are the alpha: nothing to draw at 0.
    if ((mOpacity & 0xFF) == 0) {
        return;
    }
    // The extra flag ORs 0x100 into the drawn value: opacity 128 with the flag is passed as 0x180.
    const int opacity = mOpacity | (mExtraFlag ? kExtraFlagBit : 0);
    context.DrawRectangle(GetLeft(), GetTop(), GetWidth(), GetHeight(), true, mColor.red,
                          mColor.green, mColor.blue, opacity);
}

void Shape::OnSerialize(Package& package) {
    Component::OnSerialize(package);
    uint8_t opacity = 255;
    package.SerializeBytes(&opacity, 1);
    mOpacity = opacity;
    uint8_t extra = 0;
    package.SerializeBytes(&extra, 1);
    mExtraFlag = extra != 0;
    package.SerializeBytes(&mColor.red, 1);
    package.SerializeBytes(&mColor.green, 1);
    package.SerializeBytes(&mColor.blue, 1);
}

void RegisterShapeTypes() {
    // Shape is registered under Component's type id as parent, then its class record is linked.
    TypeTable::RegisterClass<Shape>(Shape::kTypeId, Component::kTypeId);
    Shape::AsClass();
}
