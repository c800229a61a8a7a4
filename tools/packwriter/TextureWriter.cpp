/*
 * Writes a texture's body as its bitmap reference followed by eight bytes, and an appearance body
 * whose four state references are null and whose two texture references come from the caller, each
 * with a type byte.
 */
#include "tools/packwriter/TextureWriter.h"

namespace packwriter {

void WriteTexture(PackageWriter& w, const TextureForm& t) {
    t.image(w, true);
    for (uint8_t channel : t.blendColour) {
        w.Int8(static_cast<int8_t>(channel));
    }
    w.Int8(static_cast<int8_t>(t.environment));
    w.Int8(t.linear ? 1 : 0);
    w.Int8(static_cast<int8_t>(t.mipmap));
    w.Int8(t.repeatS ? 1 : 0);
    w.Int8(t.repeatT ? 1 : 0);
}

void WriteTexturedAppearance(PackageWriter& w, int8_t layer, const ObjectRef& texture0,
                             const ObjectRef& texture1) {
    // Nulls for material, geometry mode, fog and compositing mode.
    w.Int8(layer).Null().Null().Null().Null();
    texture0(w, true);
    texture1(w, true);
}

} // namespace packwriter
