#pragma once

#include <cstdint>

class Package;

class Appearance;
class Bitmap;
class BitmapMap;
struct Color888;
class Component;
class VnAnimation;
class VnNodeAnimation;
class Font;
class GroupNode;
class IndexedSprite;
class KeyFrameController;
class KeyFrameSequence;
class MeshNode;
class Palette;
class Scroller;
class Selection;
class Selector;
class Shape;
class SkinnedMeshNode;
class Sprite;
class String;
class Text;
class Texture;
class TimerSequence;
class TimeSystem;
class TranslationNode;
class Viewport;
class Viewport3D;

// The game's 32-bit package identifier, passed through unchanged.
using PackageId = int32_t;

// Where packages are found by identifier: the game's catalogue, which holds them loaded.
class PreLoadedPackageSource {
public:
    virtual ~PreLoadedPackageSource() = default;
    // The loaded package of the identifier in the current language, or null.
    virtual Package* GetPreLoadedPackage(PackageId id) = 0;
};

// Typed access to a package's entry points. Index -1 walks the entries in stream order
// (the walk restarts after every load). The getters only cast: the package author and the
// caller agree on each entry's type by index. An index outside the entries, a null package,
// or an identifier the catalogue does not hold gives null (0 for GetInt).
class EntryPoint {
public:
    // The catalogue the identifier overloads ask (not owned; null: none).
    static void SetPackageSource(PreLoadedPackageSource* source);
    static PreLoadedPackageSource* GetPackageSource();

    static void* GetEntry(Package* package, int index);
    static void* GetEntry(PackageId id, int index);

    static int32_t GetInt(Package* package, int index);
    static int32_t GetInt(PackageId id, int index);

#define TARNWICK_ENTRY_GETTER(Name, Type)                                                          \
    static Type* Get##Name(Package* package, int index) {                                          \
        return static_cast<Type*>(GetEntry(package, index));                                       \
    }                                                                                              \
    static Type* Get##Name(PackageId id, int index) {                                              \
        return static_cast<Type*>(GetEntry(id, index));                                            \
    }
#define TARNWICK_ENTRY_GETTER_BY_PACKAGE(Name, Type)                                               \
    static Type* Get##Name(Package* package, int index) {                                          \
        return static_cast<Type*>(GetEntry(package, index));                                       \
    }

    TARNWICK_ENTRY_GETTER(Appearance, Appearance)
    TARNWICK_ENTRY_GETTER(Bitmap, Bitmap)
    TARNWICK_ENTRY_GETTER(BitmapMap, BitmapMap)
    TARNWICK_ENTRY_GETTER_BY_PACKAGE(Color, Color888)
    TARNWICK_ENTRY_GETTER_BY_PACKAGE(Component, Component)
    TARNWICK_ENTRY_GETTER_BY_PACKAGE(VnAnimation, VnAnimation)
    TARNWICK_ENTRY_GETTER(VnNodeAnimation, VnNodeAnimation)
    TARNWICK_ENTRY_GETTER(Font, Font)
    TARNWICK_ENTRY_GETTER(GroupNode, GroupNode)
    TARNWICK_ENTRY_GETTER(IndexedSprite, IndexedSprite)
    TARNWICK_ENTRY_GETTER(KeyFrameController, KeyFrameController)
    TARNWICK_ENTRY_GETTER(KeyFrameSequence, KeyFrameSequence)
    TARNWICK_ENTRY_GETTER(MeshNode, MeshNode)
    TARNWICK_ENTRY_GETTER(Palette, Palette)
    TARNWICK_ENTRY_GETTER(Scroller, Scroller)
    TARNWICK_ENTRY_GETTER(Selection, Selection)
    TARNWICK_ENTRY_GETTER(Selector, Selector)
    TARNWICK_ENTRY_GETTER_BY_PACKAGE(Shape, Shape)
    TARNWICK_ENTRY_GETTER(SkinnedMeshNode, SkinnedMeshNode)
    TARNWICK_ENTRY_GETTER(Sprite, Sprite)
    TARNWICK_ENTRY_GETTER(String, String)
    TARNWICK_ENTRY_GETTER(Text, Text)
    TARNWICK_ENTRY_GETTER(Texture, Texture)
    TARNWICK_ENTRY_GETTER(TimerSequence, TimerSequence)
    TARNWICK_ENTRY_GETTER(TimeSystem, TimeSystem)
    TARNWICK_ENTRY_GETTER(TranslationNode, TranslationNode)
    TARNWICK_ENTRY_GETTER(Viewport, Viewport)
    TARNWICK_ENTRY_GETTER(Viewport3D, Viewport3D)

#undef TARNWICK_ENTRY_GETTER
#undef TARNWICK_ENTRY_GETTER_BY_PACKAGE
};
