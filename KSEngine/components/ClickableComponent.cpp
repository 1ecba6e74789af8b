#include "components/ClickableComponent.h"

#include <cstring>

#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"

namespace KS {

namespace {

const char* const kTriggerNames[ClickableComponent::kTriggerCount] = {
    "Click", "Double Click", "Button Down", "Button Up", "Hover On", "Hover Off", "Drag",
};

constexpr uint32_t kTriggerTag = 'CLTP';

const FieldInfo kFields[] = {
    {.id = kTriggerTag, .label = "Type", .type = FieldType::kStringList, .options = kTriggerNames,
     .optionCount = ClickableComponent::kTriggerCount},
};
const StructDescription kDescription{'CLIK', "Clickable", nullptr, 1, kFields};

} // namespace

Object* ClickableComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<ClickableComponent>(pool);
}

void ClickableComponent::Init()
{
    mTrigger = kClick;
}

const StructDescription* ClickableComponent::Describe() const
{
    return &kDescription;
}

int32_t ClickableComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    if (!archive.Valid()) {
        return -1;
    }
    return archive->Add(GetTypeIdentifier(), parent, &mTrigger, sizeof(mTrigger), true);
}

void ClickableComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    if (const uint8_t* payload = GetArchivePayload(*archive, entry, sizeof(int32_t))) {
        std::memcpy(&mTrigger, payload, sizeof(int32_t));
    }
}

void ClickableComponent::FillFields(FieldInstance* cells)
{
    cells[0].value.intValue = mTrigger;
}

void ClickableComponent::ApplyFields(const FieldInstance* cells)
{
    mTrigger = cells[0].value.intValue;
}

} // namespace KS
