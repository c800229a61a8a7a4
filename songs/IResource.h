#pragma once

// A resource that loads and unloads itself (the solo tour's data, for one). The operations
// belong to the implementing class; HasLoadFailed tells one waiting on IsLoaded that the
// resource will never load.
class IResource {
public:
    IResource() = default;
    virtual ~IResource() = default;
    virtual bool IsLoaded() const = 0;
    virtual bool HasLoadFailed() const = 0;
    virtual void Load() = 0;
    virtual void Unload() = 0;
};
