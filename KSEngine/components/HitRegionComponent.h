#pragma once

#include <cstdint>

#include "core/Color.h"
#include "scene/TypedComponent.h"

namespace KS {

// Marks an object as an invisible area whose bounds polygon is the region;
// the editor fills it so it can be seen and picked. No reflected fields.
class HitRegionComponent : public TypedComponent<'HTRG'> {
public:
    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override { return nullptr; }
    // The base entry, except for export: then nothing.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;

    int32_t GetBuiltFrame() const { return mBuiltFrame; }
    void SetBuiltFrame(int32_t frame) { mBuiltFrame = frame; }
    const Color& GetFillColor() const { return mFillColor; }

private:
    int32_t mBuiltFrame = -1;                         // the editor's last rebuild of the fill
    Color mFillColor = Color{0.0f, 0.0f, 1.0f, 0.2f};  // translucent blue
};

} // namespace KS
