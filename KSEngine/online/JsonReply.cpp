/*
 * Holds one parsed reply and hands out its members by name. Until a Parse succeeds, every member
 * counts as missing.
 */
#include "online/JsonReply.h"

#include "online/JsonObjectReader.h"

namespace KS {

struct JsonReply::Document {
    JsonDocument value;
};

JsonReply::JsonReply() : mDocument(std::make_unique<Document>()) {}

// Defined here because the unique_ptr can delete a Document only where the type is complete.
JsonReply::~JsonReply() = default;

bool JsonReply::Parse(const uint8_t* data, size_t size)
{
    // A failed Parse clears the flag, which also hides the members of an earlier good one.
    mIsObject = JsonObjectReader::Read(reinterpret_cast<const char*>(data), size, mDocument->value);
    return mIsObject;
}

bool JsonReply::HasMember(const char* name) const
{
    return mIsObject && mDocument->value.HasMember(name);
}

bool JsonReply::GetString(const char* name, std::string* outText) const
{
    if (!HasMember(name)) {
        return false;
    }
    const rapidjson::Value& member = mDocument->value[name];
    if (!member.IsString()) {
        return false;
    }
    // The length is passed along so that a text holding an escaped null character is not cut
    // short.
    outText->assign(member.GetString(), member.GetStringLength());
    return true;
}

bool JsonReply::GetInt32(const char* name, int32_t* outValue) const
{
    if (!HasMember(name)) {
        return false;
    }
    const rapidjson::Value& member = mDocument->value[name];
    if (!member.IsInt()) {
        return false;
    }
    *outValue = member.GetInt();
    return true;
}

} // namespace KS
