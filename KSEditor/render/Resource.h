#pragma once

#include <string>

namespace gfx {
class GraphicsDevice;
}

namespace KS {

// A named GPU object kept by a ResourceManager. Names are stored in lower case.
class Resource {
public:
    explicit Resource(std::string name) : mName(std::move(name)) {}
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Fills the resource from its name; the base has nothing to load.
    virtual void LoadResource() {}
    // Called once the manager has registered the new resource.
    virtual void OnCreated() {}

    const std::string& GetName() const { return mName; }

    // The device every resource is made on; set while the render system runs.
    static gfx::GraphicsDevice* sDevice;

private:
    std::string mName;
};

} // namespace KS
