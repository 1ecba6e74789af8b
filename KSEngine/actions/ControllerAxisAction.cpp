/*
 * Copies the present value of a virtual axis into a variable, once per Run. The axis is held and
 * archived as an ID, while the editor works with a position in a list of names; FillFields and
 * ApplyFields translate between the two through the input manager. GetActionInfo rebuilds that
 * list from the manager, in index order, so the positions in the cells match the names offered.
 * The field table and the names behind it are shared by all instances of the action.
 */
#include "actions/ControllerAxisAction.h"

#include <string>
#include <vector>

#include "actions/ActionArchive.h"
#include "components/ComponentArchive.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "input/InputManager.h"

namespace KS {

namespace {

// Serves both as the field's ID and as the archive child's tag, so changing it also makes existing
// entries unreadable.
constexpr int32_t kAxisTag = 'AXIS';
constexpr int32_t kValueTag = 'VALU';
// The variable-link mode of a field that names the variable an action writes.
constexpr uint32_t kWrittenVariableMode = 2;

// Must follow the order of the rows in kFields, since the same values index both the table and the
// cells.
enum Cell { kAxisCell, kValueCell, kCellCount };

// Not const: the axis row's options follow the project's virtual axes.
FieldInfo kFields[kCellCount] = {
    {.id = kAxisTag, .label = "Axis", .type = FieldType::kStringList},
    {.id = kValueTag, .label = "Store in variable", .type = FieldType::kFloat},
};

// The axis names the field table points at: they outlive the action that
// built them, until the next build. Null for an axis without a name.
struct AxisNames {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};
AxisNames& SharedAxisNames()
{
    static AxisNames names;
    return names;
}

const char* AxisName(InputManager* input, uint64_t axis)
{
    // The index test comes before the lookup below, so an ID the manager has no index for gets the
    // placeholder instead of being looked up.
    if (input == nullptr || axis == 0 || input->GetVirtualAxisIndexByID(axis) < 0) {
        return "????";
    }
    const Handle<StringObject>& name = input->GetRegisteredVirtualAxis(axis).name;
    return name.Valid() ? name->CString() : "????";
}

} // namespace

const ActionDescription ControllerAxisAction::sDescription('ACAX', "Reads a virtual axis into a variable", kFields);

void ControllerAxisAction::Init()
{
    mAxis = 0;
    mStore = ValueReference(0.0);
}

const ActionInfo* ControllerAxisAction::GetActionInfo() const
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    AxisNames& names = SharedAxisNames();
    // The field table still points at the old names until its options are replaced below, so
    // nothing in between may read it.
    names.texts.clear();
    names.pointers.clear();
    const int count = input.Valid() ? input->GetVirtualAxisCount() : 0;
    // Remembers which axes have a name, because texts holds an empty string both for a missing
    // name and for an empty one.
    std::vector<bool> named;
    for (int index = 0; index < count; ++index) {
        const Handle<StringObject>& name = input->GetRegisteredVirtualAxis(input->GetVirtualAxisIDByIndex(index)).name;
        names.texts.push_back(name.Valid() ? name->CString() : "");
        named.push_back(name.Valid());
    }
    // A second pass, because push_back can move the strings and leave earlier c_str() pointers
    // dangling. Pointers are taken once texts has its final size.
    for (size_t index = 0; index < names.texts.size(); ++index) {
        names.pointers.push_back(named[index] ? names.texts[index].c_str() : nullptr);
    }
    FieldInfo& axes = kFields[kAxisCell];
    axes.options = names.pointers.empty() ? nullptr : names.pointers.data();
    axes.optionCount = int32_t(names.pointers.size());
    return TypedAction::GetActionInfo();
}

void ControllerAxisAction::Run()
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    // Without an axis or an input manager the variable keeps its former value; it is not set to 0.
    if (mAxis != 0 && input.Valid()) {
        mStore.Set(double(input->GetVirtualAxis(mAxis)), GetPool());
    }
}

int32_t ControllerAxisAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    if (entry < 0) {
        return entry;
    }
    AddChildValue(*archive, kAxisTag, entry, mAxis);
    ActionArchive::WriteNumber(*archive, kValueTag, entry, mStore);
    return entry;
}

void ControllerAxisAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || archive->FindChildIDByType(kAxisTag, entry) < 0) {
        return;
    }
    // Cleared first, so the previous axis cannot survive if the read assigns nothing.
    mAxis = 0;
    ReadChildValue(*archive, kAxisTag, entry, mAxis);
    // A missing value record reads as the constant 0.
    ActionArchive::ReadNumber(*archive, kValueTag, entry, GetPool(), mStore);
}

Handle<StringObject> ControllerAxisAction::GetSummary()
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    const char* variable = mStore.IsConstant() ? nullptr : mStore.GetName(GetPool());
    return FormatSummary("Read %s into %s...", AxisName(input.Get(), mAxis), variable != nullptr ? variable : "????");
}

void ControllerAxisAction::FillFields(FieldInstance* cells)
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    cells[kAxisCell].value.intValue = mAxis == 0 || !input.Valid() ? 0 : input->GetVirtualAxisIndexByID(mAxis);
    mStore.InitFieldInstance(cells[kValueCell], kFields[kValueCell]);
    // Set after InitFieldInstance so that this mode is the one the cell ends up with, even while
    // the reference is still a constant.
    cells[kValueCell].numericMode = kWrittenVariableMode;
}

void ControllerAxisAction::ApplyFields(const FieldInstance* cells)
{
    Handle<InputManager> input = RootServices(GetPool()).Get<InputManager>();
    // Without an input manager the position cannot be turned into an ID, so the axis becomes none.
    mAxis = input.Valid() ? input->GetVirtualAxisIDByIndex(cells[kAxisCell].value.intValue) : 0;
    mStore.UpdateByFieldInstance(cells[kValueCell], kFields[kValueCell], GetPool());
}

} // namespace KS
