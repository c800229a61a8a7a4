#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/packwriter/ObjectRef.h"

// The content model of the bundle: what a package description (content/packages/*.cpp) says.
// A description names its package id, its dependencies (in the game library's order) and its
// entries; each entry is an object built from the helpers below (components, bitmaps, fonts,
// sounds, texts, animations) or a reference into a dependency. The bundle builder writes each
// description once per language when the id marks it language-dependent, and an empty
// package in every library entry no description fills.
//
//   TARNWICK_PACKAGE(hourglass) {
//       Description p("hourglass", 0);
//       p.Add(Viewport(look::kScreen).Add(Panel(...)));
//       return p;
//   }
namespace bundle {

class WriteContext;

// The five languages of the game, in the library's variant order.
enum Language : int { kGerman = 0, kEnglish, kSpanish, kFrench, kItalian, kLanguageCount };
const char* LanguageCode(Language language);

// A text in the five languages (UTF-8 in the source).
struct Text5 {
    std::string de, en, es, fr, it;
    const std::string& In(Language language) const;
};

// One object of a package.
class Node : public std::enable_shared_from_this<Node> {
public:
    virtual ~Node() = default;
    // The package type id of the object (its class), or 0 for a reference into a dependency.
    virtual int Type() const = 0;
    // The object's body, after its inline reference.
    virtual void WriteBody(PackageWriter& w, WriteContext& context) const = 0;
    // For a reference into a dependency: the package id and entry (else -1).
    virtual uint32_t DependencyId() const { return 0; }
    virtual int DependencyEntry() const { return -1; }
};
using Obj = std::shared_ptr<const Node>;

// The reference of an object in a field: inline the first time it is written, a reference to
// its own inline object afterwards (so one object may be shared by several entries), or a
// reference into a dependency. A null Obj writes the null reference.
packwriter::ObjectRef RefTo(const Obj& object, WriteContext& context);

// What a package description writes into: the language being written and the numbering of
// references (dependency entries first, then the package's own inline objects).
class WriteContext {
public:
    WriteContext(Language language, std::vector<std::pair<uint32_t, int>> dependencies)
        : mLanguage(language), mDependencies(std::move(dependencies)) {}
    Language GetLanguage() const { return mLanguage; }
    // Reference index of entry `entry` of dependency `id`; -1 when the id is not a
    // dependency or the entry is beyond its entries.
    int32_t DependencyIndex(uint32_t id, int entry) const;
    int32_t DependencyEntries() const;
    // Own inline object index of an object written before, or -1.
    int32_t OwnIndex(const Node* node) const;
    // Numbers an object written inline. The context holds the object until it is done, so
    // that an object made for one field and dropped afterwards cannot free its address for
    // another object, which would then be taken for the first one and written as a
    // reference to it.
    void Remember(Obj node, int32_t objectIndex);
    // Errors met while writing (an unresolvable reference); the build fails on any.
    std::vector<std::string>& Errors() { return mErrors; }

private:
    Language mLanguage;
    // Dependency ids in order with their entry counts.
    std::vector<std::pair<uint32_t, int>> mDependencies;
    std::vector<std::pair<Obj, int32_t>> mWritten;
    std::vector<std::string> mErrors;
};

// A package description.
class Description {
public:
    // `name` names the description in messages and in the bundle's manifest.
    Description(std::string name, uint32_t id) : mName(std::move(name)), mId(id) {}

    // Appends an entry; returns its index.
    int Add(Obj entry);
    // Places an entry at an index; the entries before it that are not set are null.
    Description& Set(int index, Obj entry);
    // Dependency ids in order (the game library's dependency table).
    Description& DependsOn(std::vector<uint32_t> ids);

    const std::string& GetName() const { return mName; }
    uint32_t GetId() const { return mId; }
    bool IsLanguageDependent() const { return (mId & 0x80000000u) != 0; }
    int GetSlot() const { return static_cast<int>(mId & 0x7fff); }
    // First library entry: (id & 0x3fffffff) >> 15, and the slot for package 0.
    int GetLibraryEntry() const { return static_cast<int>((mId & 0x3fffffffu) >> 15); }
    const std::vector<uint32_t>& GetDependencies() const { return mDependencies; }
    const std::vector<Obj>& GetEntries() const { return mEntries; }

private:
    std::string mName;
    uint32_t mId;
    std::vector<uint32_t> mDependencies;
    std::vector<Obj> mEntries;
};

// Every package description linked into the program, in the order of their names.
using DescriptionSource = Description (*)();
void RegisterPackage(const char* name, DescriptionSource source);
std::vector<Description> AllPackages();

#define TARNWICK_PACKAGE(name)                                                                     \
    static bundle::Description name##_package();                                                   \
    static const bool name##_registered = (bundle::RegisterPackage(#name, &name##_package), true); \
    static bundle::Description name##_package()

} // namespace bundle
