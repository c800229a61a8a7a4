/*
 * Fills the package type table through each graphics module's registration function plus two
 * size-only entries, and runs the whole sequence just once however often it is called.
 */
#include "graphics/GraphicsTypes.h"

#include "framework/FrameworkTypes.h"
#include "framework/ObjectReader.h"
#include "graphics/Bitmap.h"
#include "graphics/Component.h"
#include "graphics/Font.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/RenderState.h"
#include "graphics/Scroller.h"
#include "graphics/Shape.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/TransformViewport.h"
#include "graphics/Viewport.h"
#include "graphics/Viewport3D.h"

void RegisterGraphicsTypes() {
    // A function-local static is initialised on the first call only, and concurrent first callers
    // wait for it, so the registrations below never run twice.
    static const bool done = [] {
        RegisterFrameworkTypes();
        RegisterComponentTypes();
        RegisterScrollerTypes();
        RegisterBitmapTypes();
        RegisterFontTypes();
        RegisterTextTypes();
        RegisterShapeTypes();
        RegisterSpriteTypes();
        RegisterRenderStateTypes();
        RegisterSceneGraphTypes();
        RegisterViewport3DTypes();
        // Classes a package only counts in its size block; never read inline.
        TypeTable::RegisterSizeOnly<VnTransformViewport>(VnTransformViewport::kTypeId,
                                                         Viewport::kTypeId);
        TypeTable::RegisterSizeOnly<PtrArray<VnNodeAnimation>>(108);
        return true;
    }();
    (void)done;
}
