/*
 * Evaluates an expression and writes the number to a variable, keeping the compiled form between
 * runs. Run goes through Evaluate, which compares the running context and the bindings generation
 * with those noted at the last compile and calls PreParseExpression when one differs. The compiled
 * form points through mMap, so both must live and be dropped together. Loading and editing replace
 * the text through SetExpression, which discards the compiled form; an edit then compiles at once,
 * while a load leaves that to the first evaluation.
 */
#include "actions/SetVariableAction.h"

#include <cstdio>

#include "actions/ActionFields.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionOwner.h"
#include "actions/ExpressionUtils.h"
#include "core/Archive.h"
#include "core/ExpressionBindings.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = 'SVTV', .label = "Target Variable", .type = FieldType::kFloat},
    {.id = 'SVEP', .label = "Expression", .type = FieldType::kString},
};

} // namespace

const ActionDescription SetVariableAction::sDescription(
    'ATSV', "Evaluates a mathematical expression and stores the result in a variable.", kFields);

void SetVariableAction::Init()
{
    mTarget = ValueReference(0.0);
    mExpression = StringObject::CreateFromCString("", GetPool());
    DropCompiled();
}

void SetVariableAction::Shutdown()
{
    DropCompiled();
    TypedAction::Shutdown();
}

void SetVariableAction::DropCompiled()
{
    // Released before the map, since it points through the entries that clear() destroys. A null
    // mCompiled is by itself enough to make Evaluate compile again.
    mCompiled.reset();
    mMap.clear();
    mCompiledClock = 0;
    mCompiledOwner = 0;
    mCompiledGeneration = 0;
}

void SetVariableAction::SetExpression(const char* text)
{
    // The new string is built before the assignment lets the old one go, so text may point into
    // the current mExpression, which is what FillFields hands out.
    mExpression = StringObject::CreateFromCString(text != nullptr ? text : "", GetPool());
    DropCompiled();
}

void SetVariableAction::Run()
{
    mTarget.Set(Evaluate(), GetPool());
}

double SetVariableAction::Evaluate()
{
    const ActionContext* context = ActionMonitor::TopContextOf(GetPool());
    const uint64_t clock = context != nullptr ? context->clockID : 0;
    const uint64_t owner = context != nullptr ? context->ownerObjectID : 0;
    // One compiled form is kept, not one per object: compiled for owner 10, it is rebuilt when the
    // context's owner is 11, and again on going back to 10. A failed compile leaves mCompiled
    // null, so each evaluation tries again.
    if (mCompiled == nullptr || clock != mCompiledClock || owner != mCompiledOwner ||
        mCompiledGeneration != ExpressionBindings::GetGeneration()) {
        PreParseExpression();
    }
    return mCompiled != nullptr ? mCompiled->Evaluate() : 0.0;
}

void SetVariableAction::PreParseExpression()
{
    const Handle<GameObject> owner = FindOwnerObject(*this);
    mCompiledClock = GetClockID();
    mCompiledOwner = GetOwnerObjectID();
    // snprintf cuts a long object name to fit these 256 bytes, terminator included.
    char description[256];
    std::snprintf(description, sizeof(description), "the Set Variable action on object '%s'",
                  owner.Valid() && owner->GetName().Valid() ? owner->GetName()->CString() : "(none)");
    // The map comes first because the compile step resolves the expression's names through it.
    ExpressionUtils::SetupExpressionMap(mMap, owner, GetPool());
    // Building the map may make records (and so move the generation): note it after.
    ExpressionUtils::PreParseExpression(mExpression, mCompiled, mMap, description);
    mCompiledGeneration = ExpressionBindings::GetGeneration();
}

int32_t SetVariableAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    if (!archive.Valid()) {
        return -1;
    }
    uint8_t record[ValueReference::Info::kStoredSize];
    mTarget.SerializeToInfo().Store(record);
    const int32_t entry = archive->Add(kTypeIdentifier, parent, record, sizeof(record), true);
    // Empty text is stored as no child at all, which Deserialize reads back as an empty
    // expression.
    if (entry >= 0 && mExpression.Valid() && mExpression->Length() > 0) {
        CopyStringToArchive(archive, kExpressionTag, mExpression, entry);
    }
    return entry;
}

void SetVariableAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const uint8_t* record = GetArchivePayload(*archive, entry, ValueReference::Info::kStoredSize);
    if (record != nullptr) {
        const ValueReference::Info info = ValueReference::Info::Load(record);
        mTarget.DeserializeFromInfo(&info, GetPool());
    } else {
        mTarget.DeserializeFromInfo(nullptr, GetPool());
    }
    const int32_t text = entry >= 0 ? archive->FindChildIDByType(kExpressionTag, entry) : -1;
    SetExpression(text >= 0 ? GetArchiveText(*archive, text).c_str() : "");
}

Handle<StringObject> SetVariableAction::GetSummary()
{
    // Checked first because a null name must not reach the %s formats below.
    if (mTarget.GetName(GetPool()) == nullptr) {
        return FormatSummary("Attempt to set empty or invalid variable!");
    }
    const char* text = mExpression.Valid() ? mExpression->CString() : "";
    // In the player the summary shows the current value too, so asking for it does an evaluation's
    // work and may compile. Elsewhere just the text is shown.
    if (RootServices(GetPool()).IsPlayer()) {
        // Evaluated first: compiling may give variables records, and so new name strings.
        const double value = Evaluate();
        return FormatSummary("'%s' = %s (%g)", mTarget.GetName(GetPool()), text, value);
    }
    return FormatSummary("'%s' = %s", mTarget.GetName(GetPool()), text);
}

void SetVariableAction::FillFields(FieldInstance* cells)
{
    FillVariableOnlyCell(mTarget, cells[0], kFields[0]);
    cells[1].value.text = mExpression.Valid() ? mExpression->CString() : "";
}

void SetVariableAction::ApplyFields(const FieldInstance* cells)
{
    mTarget.UpdateByFieldInstance(cells[0], kFields[0], GetPool());
    SetExpression(cells[1].value.text);
    // What is compiled here serves a later run only while clock, owner and generation still match.
    PreParseExpression();
}

} // namespace KS
