#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/Resource.h"

namespace KS {

// A registry of resources found by name, case-insensitively, in creation
// order. It owns its resources. Main thread only.
class ResourceManager {
public:
    virtual ~ResourceManager() = default;

    // The resource of that name, else a new one that has loaded itself. Never null.
    virtual Resource* LoadResource(const char* name);
    // Null when there is none.
    virtual Resource* FindResourceByName(const char* name) const;
    // The resource of that name, else a new one, not loaded. Never null.
    virtual Resource* CreateResource(const char* name);

    void AddResource(Resource* resource);
    // Deletes every listed resource this manager holds and empties the list.
    void FreeResources(std::vector<Resource*>& resources);
    void FreeResource(Resource* resource);
    void FreeAllResources();

    size_t Count() const { return mResources.size(); }
    Resource* At(size_t index) const { return mResources[index].get(); }

    static std::string LowerCase(const char* name);

protected:
    virtual std::unique_ptr<Resource> AllocateResource(const std::string& name) = 0;

private:
    std::vector<std::unique_ptr<Resource>> mResources;
};

// The registry of one resource class.
template <typename T>
class TypedResourceManager : public ResourceManager {
protected:
    std::unique_ptr<Resource> AllocateResource(const std::string& name) override { return std::make_unique<T>(name); }
};

} // namespace KS
