#include "network/ActionRPCManager.h"

#include <cstring>
#include <string>

#include "core/ByteOrder.h"
#include "network/SessionManager.h"
#include "scene/GameObject.h"
#include "scene/ObjectFamily.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

ActionRPCManager::CommandRunner sCommandRunner = nullptr;

// Reads a peer's bytes front to back; every read fails once the bytes run out.
class RecordReader {
public:
    RecordReader(const uint8_t* data, size_t length) : mData(data), mLength(length) {}

    bool AtEnd() const { return mOffset >= mLength; }
    bool Read(void* out, size_t size)
    {
        if (mLength - mOffset < size) {
            return false;
        }
        std::memcpy(out, mData + mOffset, size);
        mOffset += size;
        return true;
    }
    bool ReadU8(uint8_t& value) { return Read(&value, 1); }
    bool ReadU64(uint64_t& value)
    {
        uint8_t bytes[8];
        if (!Read(bytes, sizeof(bytes))) {
            return false;
        }
        value = LoadLittleEndian64(bytes);
        return true;
    }
    bool ReadF64(double& value)
    {
        uint64_t bits = 0;
        if (!ReadU64(bits)) {
            return false;
        }
        std::memcpy(&value, &bits, sizeof(value));
        return true;
    }
    // A u16 length, the bytes and a zero.
    bool ReadString(std::string& text)
    {
        uint8_t bytes[2];
        if (!Read(bytes, sizeof(bytes))) {
            return false;
        }
        const size_t length = size_t(bytes[0]) | (size_t(bytes[1]) << 8);
        if (mLength - mOffset < length + 1 || mData[mOffset + length] != 0) {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(mData + mOffset), length);
        mOffset += length + 1;
        return true;
    }

private:
    const uint8_t* mData;
    size_t mLength;
    size_t mOffset = 0;
};

void AppendU64(std::vector<uint8_t>& out, uint64_t value)
{
    uint8_t bytes[8];
    StoreLittleEndian64(bytes, value);
    out.insert(out.end(), bytes, bytes + sizeof(bytes));
}

} // namespace

void ActionRPCManager::InstallCommandRunner(CommandRunner runner)
{
    sCommandRunner = runner;
}

void ActionRPCManager::Shutdown()
{
    SetSessionManager(Handle<SessionManager>());
    mBatch.clear();
    mBatch.shrink_to_fit();
}

void ActionRPCManager::SetSessionManager(const Handle<SessionManager>& sessionManager)
{
    if (mSessionManager.Equal(sessionManager)) {
        return;
    }
    mSessionManager = sessionManager;
    mBatch.clear();
}

bool ActionRPCManager::QueueTriggerForNextUpdate(uint64_t objectIdentifier, const char* name, const double* values,
                                                 int32_t count, TriggerScope scope)
{
    if (!mSessionManager.Valid() || !mSessionManager->IsInSession() || name == nullptr) {
        return false;
    }
    EncodeNamedTrigger(objectIdentifier, name, values, count, scope);
    return true;
}

void ActionRPCManager::EncodeNamedTrigger(uint64_t objectIdentifier, const char* name, const double* values,
                                          int32_t count, TriggerScope scope)
{
    const int32_t n = count < 0 ? 0 : (count > kMaxValues ? kMaxValues : count);
    mBatch.push_back(kNamedTriggerOp);
    AppendU64(mBatch, objectIdentifier);
    mBatch.push_back(uint8_t(int32_t(scope) & 0xFF));
    mBatch.push_back(uint8_t(n));
    for (int32_t i = 0; i < n; ++i) {
        uint64_t bits = 0;
        const double value = values != nullptr ? values[i] : 0.0;
        std::memcpy(&bits, &value, sizeof(bits));
        AppendU64(mBatch, bits);
    }
    // A name longer than the u16 length can say is cut, so the record stays readable.
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    const size_t kept = length < 0xFFFF ? length : 0xFFFF;
    mBatch.push_back(uint8_t(kept & 0xFF));
    mBatch.push_back(uint8_t(kept >> 8));
    mBatch.insert(mBatch.end(), name, name + kept);
    mBatch.push_back(0);
}

void ActionRPCManager::Update()
{
    // Only a session in progress has peers to hear the batch; its sending belongs to the session's protocol.
    mBatch.clear();
}

void ActionRPCManager::HandleSystemMessage(uint32_t from, const uint8_t* data, size_t length)
{
    (void)from;
    if (data == nullptr || length == 0 || !mSessionManager.Valid()) {
        return;
    }
    RecordReader reader(data, length);
    while (!reader.AtEnd()) {
        uint8_t op = 0;
        if (!reader.ReadU8(op) || op != kNamedTriggerOp) {
            return;
        }
        uint64_t identifier = 0;
        uint8_t scope = 0;
        uint8_t count = 0;
        if (!reader.ReadU64(identifier) || !reader.ReadU8(scope) || !reader.ReadU8(count) || count > kMaxValues) {
            return;
        }
        double values[kMaxValues] = {};
        for (uint8_t i = 0; i < count; ++i) {
            if (!reader.ReadF64(values[i])) {
                return;
            }
        }
        std::string name;
        if (!reader.ReadString(name)) {
            return;
        }
        FireNamedTrigger(identifier, name.c_str(), values, count, TriggerScope(scope));
    }
}

void ActionRPCManager::FireNamedTrigger(uint64_t objectIdentifier, const char* name, const double* values,
                                        int32_t count, TriggerScope scope)
{
    const Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid() || name == nullptr || name[0] == '\0') {
        return;
    }
    const Handle<GameObject> target = scene->FindObjectByIdentifier(objectIdentifier);
    if (!target.Valid()) {
        return;
    }
    FireOnObject(target, name, values, count);
    std::vector<Handle<GameObject>> others;
    if (scope == TriggerScope::kParents || scope == TriggerScope::kParentsAndChildren) {
        CollectParents(target, others);
    }
    if (scope == TriggerScope::kChildren || scope == TriggerScope::kParentsAndChildren) {
        const size_t first = others.size();
        CollectChildrenRecursive(target, others);
        others.erase(others.begin() + std::ptrdiff_t(first));  // the target fired already
    }
    for (const Handle<GameObject>& object : others) {
        FireOnObject(object, name, values, count);
    }
}

void ActionRPCManager::FireOnObject(const Handle<GameObject>& object, const char* name, const double* values,
                                    int32_t count)
{
    if (object.Valid() && name != nullptr && name[0] != '\0' && sCommandRunner != nullptr) {
        sCommandRunner(object, name, values, count);
    }
}

} // namespace KS
