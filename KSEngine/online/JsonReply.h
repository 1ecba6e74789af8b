#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace KS {

// A service's reply body read as one JSON object (JsonObjectReader), every
// member type-checked before it is read.
class JsonReply {
public:
    JsonReply();
    ~JsonReply();
    JsonReply(const JsonReply&) = delete;
    JsonReply& operator=(const JsonReply&) = delete;

    // True when the bytes are JSON whose top level is an object.
    bool Parse(const uint8_t* data, size_t size);

    // False, output untouched, when the member is missing or of another type.
    bool GetString(const char* name, std::string* outText) const;
    // An integer that fits int32; false for fractions, strings and wider numbers.
    bool GetInt32(const char* name, int32_t* outValue) const;
    bool HasMember(const char* name) const;

private:
    struct Document;
    std::unique_ptr<Document> mDocument;
    bool mIsObject = false;
};

} // namespace KS
