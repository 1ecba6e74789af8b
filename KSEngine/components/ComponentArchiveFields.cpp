/*
 * Stores component fields as little-endian bytes in child entries and reads them back, so the
 * stored form doesn't depend on the host's byte order. Each Write method has a Read counterpart
 * with the same size and layout, and the two have to change together. All readers fetch their
 * bytes through Payload and fall back when it gives null.
 */
#include "components/ComponentArchiveFields.h"

#include <cstring>

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "data/ValueReference.h"

namespace KS {

namespace {

const uint8_t* Payload(const Archive& archive, int32_t tag, int32_t parent, size_t size)
{
    // A negative ID means no such child. That case and a child that is too short both end as null,
    // so readers need a single test.
    int32_t child = archive.FindChildIDByType(tag, parent);
    return child >= 0 ? GetArchivePayload(archive, child, size) : nullptr;
}

} // namespace

int32_t ComponentArchiveFields::AddComponentEntry(Archive& archive, int32_t type, int32_t parent)
{
    const uint8_t zero = 0;
    // The returned ID is the parent to pass to the Write methods for this component's fields.
    return archive.Add(type, parent, &zero, 1, true);
}

void ComponentArchiveFields::WriteNumber(Archive& archive, int32_t tag, int32_t parent, const ValueReference& value)
{
    const ValueReference::Info info = value.SerializeToInfo();
    uint8_t bytes[16];
    // Bytes 0 to 7 hold the variable identifier, 8 to 15 the payload; ReadNumber depends on this
    // order.
    StoreLittleEndian64(bytes, info.variableIdentifier);
    StoreLittleEndian64(bytes + 8, info.payload);
    archive.Add(tag, parent, bytes, sizeof(bytes), true);
}

void ComponentArchiveFields::WriteFlag(Archive& archive, int32_t tag, int32_t parent, bool value)
{
    const uint8_t byte = value ? 1 : 0;
    archive.Add(tag, parent, &byte, 1, true);
}

void ComponentArchiveFields::WriteInteger(Archive& archive, int32_t tag, int32_t parent, int32_t value)
{
    uint8_t bytes[4];
    // The unsigned cast keeps the bit pattern: -1 is stored as four FF bytes and ReadInteger turns
    // it back into -1.
    StoreLittleEndian32(bytes, uint32_t(value));
    archive.Add(tag, parent, bytes, sizeof(bytes), true);
}

void ComponentArchiveFields::WriteColor(Archive& archive, int32_t tag, int32_t parent, const Color& value)
{
    uint8_t bytes[16];
    const float channels[4] = {value.r, value.g, value.b, value.a};
    for (int i = 0; i < 4; ++i) {
        uint32_t bits;
        // Copies the float's bits without converting the number: 1.0f becomes 0x3F800000, stored
        // as 00 00 80 3F. Channel i starts at byte 4 * i, so alpha is at 12.
        std::memcpy(&bits, &channels[i], 4);
        StoreLittleEndian32(bytes + 4 * i, bits);
    }
    archive.Add(tag, parent, bytes, sizeof(bytes), true);
}

void ComponentArchiveFields::ReadNumber(const Archive& archive, int32_t tag, int32_t parent, double fallback,
                                        int32_t pool, ValueReference& value)
{
    const uint8_t* bytes = Payload(archive, tag, parent, 16);
    const ValueReference::Info info = bytes != nullptr
                                          ? ValueReference::Info{LoadLittleEndian64(bytes), LoadLittleEndian64(bytes + 8)}
                                          : ValueReference::Info::Constant(fallback);
    // Runs for the fallback too, so value is overwritten in either case and never keeps its
    // earlier content.
    value.DeserializeFromInfo(&info, pool);
}

bool ComponentArchiveFields::ReadFlag(const Archive& archive, int32_t tag, int32_t parent, bool fallback)
{
    const uint8_t* bytes = Payload(archive, tag, parent, 1);
    // Any nonzero byte reads as true, not just the 1 that WriteFlag stores.
    return bytes != nullptr ? bytes[0] != 0 : fallback;
}

int32_t ComponentArchiveFields::ReadInteger(const Archive& archive, int32_t tag, int32_t parent, int32_t fallback)
{
    const uint8_t* bytes = Payload(archive, tag, parent, 4);
    return bytes != nullptr ? int32_t(LoadLittleEndian32(bytes)) : fallback;
}

Color ComponentArchiveFields::ReadColor(const Archive& archive, int32_t tag, int32_t parent, const Color& fallback)
{
    const uint8_t* bytes = Payload(archive, tag, parent, 16);
    // The fallback applies to the colour as a whole: a 12-byte child yields all four fallback
    // channels, not three stored ones and a default alpha.
    if (bytes == nullptr) {
        return fallback;
    }
    float channels[4];
    for (int i = 0; i < 4; ++i) {
        uint32_t bits = LoadLittleEndian32(bytes + 4 * i);
        std::memcpy(&channels[i], &bits, 4);
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

} // namespace KS
