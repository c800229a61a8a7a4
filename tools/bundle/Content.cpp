/*
 * Implements the content model: language codes with English fallbacks, the reference writer,
 * WriteContext numbering, the Description entry list and a registry of description sources. RefTo
 * decides, for each object, between a null reference, a reference into a dependency, a
 * back-reference to an object already inlined, or writing the object inline. The registry is
 * filled by TARNWICK_PACKAGE during static initialisation and is read by AllPackages.
 */
#include "tools/bundle/Content.h"

#include <algorithm>
#include <map>

namespace bundle {

// Any value outside 0 to 4 yields "en".
const char* LanguageCode(Language language) {
    static const char* const kCodes[kLanguageCount] = {"de", "en", "es", "fr", "it"};
    return language >= 0 && language < kLanguageCount ? kCodes[language] : "en";
}

const std::string& Text5::In(Language language) const {
    const std::string* texts[kLanguageCount] = {&de, &en, &es, &fr, &it};
    // Index 1 is English, used for out-of-range values.
    const std::string& text = *texts[language >= 0 && language < kLanguageCount ? language : 1];
    // A text not yet translated shows the English one.
    return text.empty() ? en : text;
}

packwriter::ObjectRef RefTo(const Obj& object, WriteContext& context) {
    // The object is captured as a shared_ptr copy and the context by reference, so the context
    // must outlive the returned reference.
    return [object, &context](PackageWriter& w, bool typeByte) {
        if (object == nullptr) {
            w.Null();
            return;
        }
        if (object->Type() == 0) {
            const int32_t k =
                context.DependencyIndex(object->DependencyId(), object->DependencyEntry());
            // An unresolvable reference is recorded and written as null, so writing goes on and
            // the build fails later from the error list.
            if (k < 0) {
                context.Errors().push_back("no entry " + std::to_string(object->DependencyEntry()) +
                                           " in dependency " +
                                           std::to_string(object->DependencyId()));
                w.Null();
                return;
            }
            w.Ref(k);
            return;
        }
        const int32_t own = context.OwnIndex(object.get());
        if (own >= 0) {
            w.OwnRef(own);
            return;
        }
        // The object is numbered before its body is written. A reference back to it from inside
        // its own body then becomes an own reference instead of a second inline copy.
        context.Remember(object, w.GetObjectCount());
        w.Inline(object->Type(), typeByte);
        object->WriteBody(w, context);
    };
}

// Example: with dependencies [(7,3),(9,2)], id 9 entry 1 gives 3 + 1 = 4, and id 9 entry 2 gives
// -1.
int32_t WriteContext::DependencyIndex(uint32_t id, int entry) const {
    int32_t base = 0;
    for (const auto& [dependency, entries] : mDependencies) {
        if (dependency == id) {
            return entry >= 0 && entry < entries ? base + entry : -1;
        }
        base += entries;
    }
    return -1;
}

int32_t WriteContext::DependencyEntries() const {
    int32_t total = 0;
    for (const auto& dependency : mDependencies) {
        total += dependency.second;
    }
    return total;
}

int32_t WriteContext::OwnIndex(const Node* node) const {
    for (const auto& [written, index] : mWritten) {
        if (written.get() == node) {
            return index;
        }
    }
    return -1;
}

void WriteContext::Remember(Obj node, int32_t objectIndex) {
    mWritten.emplace_back(std::move(node), objectIndex);
}

int Description::Add(Obj entry) {
    mEntries.push_back(std::move(entry));
    return static_cast<int>(mEntries.size()) - 1;
}

// Example: Set(5, x) on two entries resizes to six; entries 2 to 4 are null and are written as
// null references.
Description& Description::Set(int index, Obj entry) {
    if (index >= static_cast<int>(mEntries.size())) {
        mEntries.resize(static_cast<size_t>(index) + 1);
    }
    mEntries[static_cast<size_t>(index)] = std::move(entry);
    return *this;
}

Description& Description::DependsOn(std::vector<uint32_t> ids) {
    mDependencies = std::move(ids);
    return *this;
}

namespace {
// This is a function-local static, so it exists before the first static registration from any
// translation unit uses it.
std::map<std::string, DescriptionSource>& Registry() {
    static std::map<std::string, DescriptionSource> registry;
    return registry;
}
} // namespace

void RegisterPackage(const char* name, DescriptionSource source) {
    // Registering a name again replaces the earlier source.
    Registry()[name] = source;
}

std::vector<Description> AllPackages() {
    std::vector<Description> packages;
    for (const auto& [name, source] : Registry()) {
        // Each source is called again on every AllPackages call, so each call returns freshly
        // built descriptions sorted by name.
        packages.push_back(source());
    }
    return packages;
}

} // namespace bundle
