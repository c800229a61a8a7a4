#pragma once

#include <cstdint>

#include "graphics/Component.h"
#include "graphics/PixelFormat.h"

// A component that fills its rectangle with a colour (package type 76).
class Shape : public Component {
public:
    static constexpr int kTypeId = 76;
    // Passed to the rectangle drawing with the opacity when the extra flag is set.
    static constexpr int kExtraFlagBit = 0x100;

    Shape() = default;
    ~Shape() override = default;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void ControlValue(int channel, bool set, Controller* controller) override;
    void OnDraw(DisplayContext& context) const override;

    // Stores a different colour and redraws.
    void SetColor(Color888 color);
    const Color888& GetColor() const { return mColor; }
    void SetOpacity(int16_t opacity);
    int16_t GetOpacity() const { return mOpacity; }
    void SetExtraFlag(bool extra) { mExtraFlag = extra; }
    bool GetExtraFlag() const { return mExtraFlag; }

    // Package form after the Component fields: opacity (unsigned byte), extra flag, red,
    // green, blue.
    void OnSerialize(Package& package);

private:
    Color888 mColor;
    int16_t mOpacity = 255;
    bool mExtraFlag = false;
};

// Adds the row of Shape (76) to the object reader's type table and links its class record.
void RegisterShapeTypes();
