/*
 * Keeps an obsolete action displayable while ignoring whatever its archive entry holds; the
 * summary and the editor cell both point to the Camera component.
 */
#include "actions/CameraAction.h"

#include "core/StringObject.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = 'CMWS', .label = "Deprecated", .type = FieldType::kLabel},
};

} // namespace

const ActionDescription CameraAction::sDescription('ATCM', "Deprecated: Use the Camera component instead.", kFields);

void CameraAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    (void)archive;
    (void)entry;
}

Handle<StringObject> CameraAction::GetSummary()
{
    // The text never changes, so later calls return the same string object.
    if (!mSummary.Valid()) {
        mSummary = StringObject::CreateFromCString("Does nothing. Use Camera component instead.", GetPool());
    }
    return mSummary;
}

void CameraAction::FillFields(FieldInstance* cells)
{
    cells[0].value.text = "This action is no longer used.  Use the Camera component to animate the camera instead.";
}

} // namespace KS
