/*
 * Supplies tests with a minimal component whose single float travels through the field-description
 * interface, and a processor that does no work but reports the same type identifier, so the two
 * can be matched. The description table, the fill and the apply all treat cell 0 as that float, so
 * they have to change together.
 */
#pragma once

#include <cstdint>

#include "core/FieldInstance.h"
#include "core/StructDescription.h"
#include "scene/ComponentProcessor.h"
#include "scene/GameComponent.h"

// A component with one float field, and the processor that serves its type.
class MarkerComponent : public KS::GameComponent {
public:
    static constexpr int32_t kType = 'MARK';

    int32_t GetTypeIdentifier() const override { return kType; }
    const KS::StructDescription* Describe() const override
    {
        // Both tables are static, so the returned pointer stays good after the call and is the
        // same for every instance.
        static const KS::FieldInfo sFields[] = {{.id = 'SPED', .label = "Speed", .type = KS::FieldType::kFloat}};
        static const KS::StructDescription sDescription = {kType, "Marker", "A test component.", 1, sFields};
        return &sDescription;
    }

    float mSpeed = 0.0f;

protected:
    // The cell index follows the position in sFields: a second field there would be cells[1] here
    // and in ApplyFields.
    void FillFields(KS::FieldInstance* cells) override { cells[0].value.floatValue = mSpeed; }
    void ApplyFields(const KS::FieldInstance* cells) override { mSpeed = cells[0].value.floatValue; }
};

class MarkerProcessor : public KS::ComponentProcessor {
public:
    void Process() override {}
    int32_t GetTypeIdentifier() const override { return MarkerComponent::kType; }
    const char* GetName() const override { return "MarkerProcessor"; }
};
