#pragma once

#include <functional>

#include "tools/packwriter/PackageWriter.h"

namespace packwriter {

// Writes one reference field of an object: an inline object, a reference to an object read
// earlier or to a dependency's entry, or null. `typeByte` tells whether the field reads an
// explicit type byte after an inline reference (each reader says so per field); an inline
// object writes PackageWriter::Inline(type, typeByte) and then its body.
using ObjectRef = std::function<void(PackageWriter& w, bool typeByte)>;

// The null reference.
inline ObjectRef NullRef() {
    return [](PackageWriter& w, bool) { w.Null(); };
}
// A reference to index k of the package's reference list (dependency entries first, then
// the package's own inline objects in reading order).
inline ObjectRef IndexRef(int32_t k) {
    return [k](PackageWriter& w, bool) { w.Ref(k); };
}

} // namespace packwriter
