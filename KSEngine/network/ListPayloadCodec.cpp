/*
 * Turns list rows into bytes and back through a NetworkBuffer. WriteList sends its rows through
 * WriteRow and then adds the column names; ReadList follows the same order and passes one memory
 * budget down through ReadRow and ReadItem, so the rows of a message share a single limit. A read
 * stops at the first failure and may leave its output partly filled, so the result is usable only
 * when it returned true.
 */
#include "network/ListPayloadCodec.h"

#include <cstring>

#include "network/NetworkBuffer.h"

namespace KS {

namespace {

// The fewest bytes each thing can take, so a count can be checked before it is trusted.
constexpr uint64_t kMinItemBytes = 4;        // kind, empty text
constexpr uint64_t kMinRowBytes = 2;         // empty row
constexpr uint64_t kMinNameBytes = 3;        // empty text
// Wire values, mapped from ListDatabase's own kinds in WriteRow; both peers must agree on them.
constexpr uint8_t kKindNumber = 0;
constexpr uint8_t kKindText = 1;
constexpr uint8_t kKindAsset = 2;

const char* TextOf(const ListDatabase::ListItem& item)
{
    return item.text.Valid() ? item.text->CString() : "";
}

} // namespace

bool ListPayloadCodec::ListFits(const ListDatabase::List& list)
{
    if (list.columnNames.size() > kMaxCount) {
        return false;
    }
    for (const ListDatabase::Row& row : list.rows) {
        if (!RowFits(row)) {
            return false;
        }
    }
    return true;
}

void ListPayloadCodec::WriteRow(NetworkBuffer& buffer, const ListDatabase::Row& row)
{
    // RowFits must hold: a row of 65536 items would be written with a count of 0, and the reader
    // would take its items for whatever follows the row.
    buffer.WriteU16(uint16_t(row.size()));
    for (const ListDatabase::ListItem& item : row) {
        if (item.kind == ListDatabase::ListItem::kNumber) {
            const ValueReference::Info info = item.value.SerializeToInfo();
            buffer.WriteU8(kKindNumber);
            buffer.WriteU64(info.variableIdentifier);
            buffer.WriteU64(info.payload);
        } else {
            buffer.WriteU8(item.kind == ListDatabase::ListItem::kAsset ? kKindAsset : kKindText);
            buffer.WriteString(TextOf(item));
        }
    }
}

void ListPayloadCodec::WriteList(NetworkBuffer& buffer, ListDatabase& lists, uint64_t id)
{
    const ListDatabase::List* list = lists.GetList(id);
    if (list == nullptr) {
        // Both counts are still written, 6 bytes of zeros, so ReadList finds a complete, empty
        // list.
        buffer.WriteU32(0);
        buffer.WriteU16(0);
        return;
    }
    buffer.WriteU32(uint32_t(list->rows.size()));
    for (const ListDatabase::Row& row : list->rows) {
        WriteRow(buffer, row);
    }
    buffer.WriteU16(uint16_t(list->columnNames.size()));
    for (const Handle<StringObject>& name : list->columnNames) {
        buffer.WriteString(name.Valid() ? name->CString() : "");
    }
}

bool ListPayloadCodec::Spend(uint64_t& budget, uint64_t cost)
{
    // Compared before subtracting, because the unsigned budget would otherwise wrap to a huge
    // value.
    if (cost > budget) {
        return false;
    }
    budget -= cost;
    return true;
}

bool ListPayloadCodec::ReadItem(NetworkBuffer& buffer, int32_t pool, ListDatabase::ListItem& item, uint64_t& budget)
{
    uint8_t kind = 0;
    if (!buffer.ReadU8(kind)) {
        return false;
    }
    if (kind == kKindNumber) {
        ValueReference::Info info;
        if (!buffer.ReadU64(info.variableIdentifier) || !buffer.ReadU64(info.payload)) {
            return false;
        }
        item.kind = ListDatabase::ListItem::kNumber;
        item.value.UpdateIdentifierAndValue(info.variableIdentifier, 0, info.GetConstant(), pool);
        return true;
    }
    if (kind != kKindText && kind != kKindAsset) {
        return false;
    }
    const char* text = buffer.ReadString();
    // The cell itself was charged in ReadRow; this adds its text, so "abc" costs another 128 + 3 =
    // 131 bytes.
    if (text == nullptr || !Spend(budget, kTextCellBytes + std::strlen(text))) {
        return false;
    }
    item = ListDatabase::ListItem::Text(text, pool);
    return true;
}

bool ListPayloadCodec::ReadRow(NetworkBuffer& buffer, int32_t pool, ListDatabase::Row& row)
{
    uint64_t budget = kMaxDecodedBytes;
    return ReadRow(buffer, pool, row, budget);
}

bool ListPayloadCodec::ReadRow(NetworkBuffer& buffer, int32_t pool, ListDatabase::Row& row, uint64_t& budget)
{
    uint16_t count = 0;
    // With 36 bytes left at most 9 items can follow, so a count of 10 fails here, before the row
    // is allocated.
    if (!buffer.ReadU16(count) || count > buffer.BytesRemaining() / kMinItemBytes ||
        !Spend(budget, uint64_t(count) * sizeof(ListDatabase::ListItem))) {
        return false;
    }
    row.assign(count, ListDatabase::ListItem());
    for (ListDatabase::ListItem& item : row) {
        if (!ReadItem(buffer, pool, item, budget)) {
            return false;
        }
    }
    return true;
}

bool ListPayloadCodec::ReadList(NetworkBuffer& buffer, int32_t pool, std::vector<ListDatabase::Row>& rows,
                                std::vector<const char*>& names)
{
    uint32_t rowCount = 0;
    uint64_t budget = kMaxDecodedBytes;
    // Small rows grow in memory: if a Row takes 24 bytes, the 8 MiB budget admits 349525 of them,
    // though as empty rows they fill only 699050 bytes on the wire.
    if (!buffer.ReadU32(rowCount) || rowCount > buffer.BytesRemaining() / kMinRowBytes ||
        !Spend(budget, uint64_t(rowCount) * sizeof(ListDatabase::Row))) {
        return false;
    }
    rows.resize(rowCount);
    for (ListDatabase::Row& row : rows) {
        if (!ReadRow(buffer, pool, row, budget)) {
            return false;
        }
    }
    uint16_t nameCount = 0;
    if (!buffer.ReadU16(nameCount) || nameCount > buffer.BytesRemaining() / kMinNameBytes) {
        return false;
    }
    // Not charged to the budget: these are pointers into the buffer, at most 65535 of them, and
    // they are good only as long as its bytes.
    names.resize(nameCount);
    for (const char*& name : names) {
        name = buffer.ReadString();
        if (name == nullptr) {
            return false;
        }
    }
    return true;
}

} // namespace KS
