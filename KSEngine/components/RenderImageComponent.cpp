#include "components/RenderImageComponent.h"

#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "scene/ComponentFieldTable.h"

namespace KS {

namespace {

const ComponentFieldTable<RenderImageComponent, 2> sFields(
    'RDIM', "Image",
    {{
        {FieldInfo{.id = 'RDCL', .label = "Tint", .type = FieldType::kColor}, 'COLR',
         FieldInstance::Value{.color = {1.0f, 1.0f, 1.0f, 1.0f}},
         [](const RenderImageComponent& c, FieldInstance::Value& out) {
             const Color& tint = c.GetTint();
             out.color[0] = tint.r;
             out.color[1] = tint.g;
             out.color[2] = tint.b;
             out.color[3] = tint.a;
         },
         [](RenderImageComponent& c, const FieldInstance::Value& value) {
             c.SetTint(Color{value.color[0], value.color[1], value.color[2], value.color[3]});
         }},
        {FieldInfo{.id = 'RDOP', .label = "Opacity", .type = FieldType::kFloat, .minimum = 0.0f, .maximum = 1.0f,
                   .step = 0.01f},
         'OPCY', FieldInstance::Value{.floatValue = 1.0f},
         [](const RenderImageComponent& c, FieldInstance::Value& out) { out.floatValue = c.GetOpacity(); },
         [](RenderImageComponent& c, const FieldInstance::Value& value) { c.SetOpacity(value.floatValue); }},
    }});

} // namespace

Object* RenderImageComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<RenderImageComponent>(pool);
}

void RenderImageComponent::Init()
{
    sFields.ApplyDefaults(*this);
}

const StructDescription* RenderImageComponent::Describe() const
{
    return sFields.Describe();
}

int32_t RenderImageComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    int32_t entry = GameComponent::Serialize(archive, parent, exportFlag);
    if (entry >= 0) {
        sFields.Serialize(*this, *archive, entry);
    }
    return entry;
}

void RenderImageComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (archive.Valid()) {
        sFields.Deserialize(*this, *archive, entry);
    }
}

void RenderImageComponent::FillFields(FieldInstance* cells)
{
    sFields.Fill(*this, cells);
}

void RenderImageComponent::ApplyFields(const FieldInstance* cells)
{
    sFields.Apply(*this, cells);
}

} // namespace KS
