// Web-service reply bodies as the account and hub clients read them: one
// JSON object through the one reader both share, each member they use
// type-checked and read.
#include <string>

#include "online/JsonObjectReader.h"
#include "online/JsonReply.h"

namespace {

// The account sign-in's replies: device code, poll, token, error.
void ReadAccountReply(const uint8_t* data, size_t size)
{
    KS::JsonReply reply;
    if (!reply.Parse(data, size)) {
        return;
    }
    std::string text;
    for (const char* name : {"error", "device_code", "user_code", "verification_uri_complete", "token", "email"}) {
        reply.GetString(name, &text);
    }
    int32_t interval = 0;
    reply.GetInt32("interval", &interval);
}

// The hub's replies: upload offset, version, going live, address check.
void ReadHubReply(const uint8_t* data, size_t size)
{
    KS::JsonDocument document;
    if (!KS::JsonObjectReader::Read(reinterpret_cast<const char*>(data), size, document)) {
        return;
    }
    uint64_t sum = 0;
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member) {
        const rapidjson::Value& value = member->value;
        if (value.IsUint64()) {
            sum += value.GetUint64();
        } else if (value.IsString()) {
            sum += value.GetStringLength();
        } else if (value.IsBool()) {
            sum += value.GetBool() ? 1 : 0;
        }
    }
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadAccountReply(data, size);
    ReadHubReply(data, size);
    return 0;
}
