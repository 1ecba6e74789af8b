/*
 * Keeps a tag as two strings: the text that is shown and stored, and a second copy that
 * TagComponent converts for matching. Both setters go through SetPair and then convert the copy,
 * so the two change together. Read ends in SetFromArchive, Write stores only the text, and
 * MatchesAnyComponent compares only the copy.
 */
#include "actions/SensingTag.h"

#include <string>

#include "actions/ActionArchive.h"
#include "components/TagComponent.h"
#include "core/Archive.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

void SetPair(SensingTag& tag, const char* value, int32_t pool)
{
    // An existing text object is rewritten in place, so other holders of its handle see the new
    // text, while the comparable copy is replaced by a new string.
    if (tag.text.Valid()) {
        tag.text->Set(value);
        tag.comparable = StringObject::CreateFromCString(value, pool);
    } else {
        tag.text = StringObject::CreateFromCString(value, pool);
        tag.comparable = StringObject::CreateFromCString(value, pool);
    }
}

} // namespace

void SensingTag::SetFromEditor(const char* value, int32_t pool)
{
    SetPair(*this, value != nullptr ? value : "", pool);
    text->Trim();
    TagComponent::MakeTagComparable(comparable);
}

void SensingTag::SetFromArchive(const char* value, int32_t pool)
{
    SetPair(*this, value, pool);
    TagComponent::MakeTagComparable(comparable);
}

void SensingTag::Write(Archive& archive, int32_t tag, int32_t entry) const
{
    if (text.Valid()) {
        ActionArchive::WriteText(archive, tag, entry, text->CString());
    }
}

bool SensingTag::Read(const Archive& archive, int32_t tag, int32_t entry, int32_t pool)
{
    const int32_t child = archive.FindChildIDByType(tag, entry);
    // An empty text stored with its NUL has length 1 and is read back as an empty tag.
    if (child < 0 || archive.GetLength(child) == 0) {
        return false;
    }
    SetFromArchive(GetArchiveText(archive, child).c_str(), pool);
    return true;
}

bool SensingTag::IsEmpty() const
{
    return !text.Valid() || text->Length() == 0;
}

const char* SensingTag::CString() const
{
    return text.Valid() ? text->CString() : "";
}

bool SensingTag::MatchesAnyComponent(const GameObject& object) const
{
    for (const Handle<GameComponent>& component : object.GetComponentList()) {
        if (component.Valid() && component->GetTypeIdentifier() == TagComponent::kTypeIdentifier &&
            static_cast<const TagComponent*>(component.Get())->TagsMatch(comparable)) {
            return true;
        }
    }
    return false;
}

} // namespace KS
