#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "scene/TypedComponent.h"

namespace KS {

class StringObject;

// Gives its object one tag that sensing actions match against; the scene's
// tag processor lists the tagged objects. Matching compares the tag trimmed
// and with ASCII letters lower-cased.
class TagComponent : public TypedComponent<'TAGS'> {
public:
    static constexpr int32_t kTagTextTag = 'TGST';

    static Object* Factory(int32_t pool);

    const StructDescription* Describe() const override;

    // Keeps a trimmed copy and its comparable form; the same text as the
    // stored tag changes nothing. Null is ignored.
    void SetTag(const char* text);
    // Null until set.
    const Handle<StringObject>& GetTag() const { return mTag; }
    const Handle<StringObject>& GetNormalizedTag() const { return mNormalizedTag; }

    // False when no tag is set; otherwise the comparable tag equals the text,
    // which the caller made comparable already, byte for byte.
    bool TagsMatch(const Handle<StringObject>& comparable) const;
    // False when this component has no tag; otherwise both comparable tags are equal.
    bool TagsMatch(const Handle<TagComponent>& other) const;
    // Trims the string in place and lower-cases its ASCII letters.
    static void MakeTagComparable(const Handle<StringObject>& text);

    // The entry with a one-byte 0 payload and the tag's 'TGST' text child when set.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<StringObject> mTag;            // as entered, trimmed
    Handle<StringObject> mNormalizedTag;  // what matching compares
};

} // namespace KS
