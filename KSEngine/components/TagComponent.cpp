/*
 * Holds a tag as two separate strings, the entered text for display and storage and a comparable
 * form for matching. Both are made in SetTag, which loading and the inspector go through as well,
 * so the two stay in step.
 */
#include "components/TagComponent.h"

#include <string>

#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/StringObject.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = 'TAGS', .label = "Tag Name", .type = FieldType::kString},
};

const StructDescription kDescription{'TAGS', "Tag", nullptr, 1, kFields};

} // namespace

Object* TagComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<TagComponent>(pool);
}

const StructDescription* TagComponent::Describe() const
{
    return &kDescription;
}

void TagComponent::SetTag(const char* text)
{
    // The stored tag is already trimmed, so " Enemy " does not equal a stored "Enemy" and is set
    // again, with the same result.
    if (text == nullptr || (mTag.Valid() && mTag->Equals(text))) {
        return;
    }
    mTag = StringObject::CreateFromCString(text, GetPool());
    mTag->Trim();
    // Built from the text a second time because MakeTagComparable edits in place; sharing one
    // object would lower-case the tag as entered as well.
    mNormalizedTag = StringObject::CreateFromCString(text, GetPool());
    MakeTagComparable(mNormalizedTag);
}

bool TagComponent::TagsMatch(const Handle<StringObject>& comparable) const
{
    return mNormalizedTag.Valid() && comparable.Valid() && mNormalizedTag->Equals(comparable);
}

bool TagComponent::TagsMatch(const Handle<TagComponent>& other) const
{
    return other.Valid() && TagsMatch(other->mNormalizedTag);
}

void TagComponent::MakeTagComparable(const Handle<StringObject>& text)
{
    if (text.Valid()) {
        text->Trim();
        text->ToLower();
    }
}

int32_t TagComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry >= 0 && mTag.Valid()) {
        CopyStringToArchive(archive, kTagTextTag, mTag, entry);
    }
    return entry;
}

void TagComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    const int32_t child = archive.Valid() ? archive->FindChildIDByType(kTagTextTag, entry) : -1;
    // An entry without the text child leaves the current tag as it was.
    if (child >= 0) {
        SetTag(GetArchiveText(*archive, child).c_str());
    }
}

void TagComponent::FillFields(FieldInstance* cells)
{
    cells[0].value.text = mTag.Valid() ? mTag->CString() : "";
}

void TagComponent::ApplyFields(const FieldInstance* cells)
{
    // An empty cell leaves the tag alone.
    if (cells[0].value.text != nullptr && cells[0].value.text[0] != '\0') {
        SetTag(cells[0].value.text);
    }
}

} // namespace KS
