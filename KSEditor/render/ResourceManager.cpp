/*
 * Keeps resources in one vector and finds them by scanning it for the lower-cased name. Loading
 * and creating look the name up first, so only a miss allocates through the subclass. Every way of
 * freeing deletes the objects through the vector's unique_ptrs, so pointers handed out earlier
 * dangle afterwards.
 */
#include "render/ResourceManager.h"

#include <algorithm>

namespace KS {

std::string ResourceManager::LowerCase(const char* name)
{
    // A null name counts as the empty one, and bytes outside A to Z pass unchanged.
    std::string lower = name != nullptr ? name : "";
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return lower;
}

Resource* ResourceManager::LoadResource(const char* name)
{
    if (Resource* found = FindResourceByName(name)) {
        return found;
    }
    // The resource is registered before it loads. One that CreateResource made earlier is found
    // above and returned without loading.
    Resource* created = CreateResource(name);
    created->LoadResource();
    return created;
}

Resource* ResourceManager::FindResourceByName(const char* name) const
{
    std::string lower = LowerCase(name);
    for (const std::unique_ptr<Resource>& resource : mResources) {
        if (resource->GetName() == lower) {
            return resource.get();
        }
    }
    return nullptr;
}

Resource* ResourceManager::CreateResource(const char* name)
{
    if (Resource* found = FindResourceByName(name)) {
        return found;
    }
    mResources.push_back(AllocateResource(LowerCase(name)));
    Resource* created = mResources.back().get();
    created->OnCreated();
    return created;
}

// Takes ownership, so the pointer must not be owned elsewhere or already listed. The name is not
// checked: of two equal names, lookups give the earlier one.
void ResourceManager::AddResource(Resource* resource)
{
    if (resource != nullptr) {
        mResources.emplace_back(resource);
    }
}

void ResourceManager::FreeResources(std::vector<Resource*>& resources)
{
    // One pass over the registry, so freeing many at once stays linear in its size.
    std::sort(resources.begin(), resources.end());
    // Listed pointers this manager does not hold match nothing, and the survivors keep their
    // order.
    mResources.erase(std::remove_if(mResources.begin(), mResources.end(),
                                    [&](const std::unique_ptr<Resource>& resource) {
                                        return std::binary_search(resources.begin(), resources.end(), resource.get());
                                    }),
                     mResources.end());
    resources.clear();
}

void ResourceManager::FreeResource(Resource* resource)
{
    std::vector<Resource*> one{resource};
    FreeResources(one);
}

void ResourceManager::FreeAllResources()
{
    // Newest first, as they were made.
    while (!mResources.empty()) {
        mResources.pop_back();
    }
}

} // namespace KS
