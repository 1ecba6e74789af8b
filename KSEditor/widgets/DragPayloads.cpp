/*
 * Turns dragged files, objects, action rows and text into payload bytes and back. A source encodes
 * a record and hands it to Publish; the drop side decodes it into a local record and replaces the
 * caller's only when the bytes match exactly. Because a record holds paths and ids, Resolve and
 * Live look the things up again at the drop.
 */
#include "widgets/DragPayloads.h"

#include "api/ObjectCommands.h"
#include "platform/FolderDescription.h"
#include "widgets/DragPayload.h"

namespace KS {

namespace DragPayloads {

namespace {

std::string Bytes(const DragPayloadWriter& writer)
{
    return std::string(writer.Bytes().begin(), writer.Bytes().end());
}

} // namespace

FileRef FileRef::Of(const DirectoryItem& item)
{
    return {item.relativePath, item.kind == DirectoryItem::kFolder};
}

std::string FileRef::Encode() const
{
    DragPayloadWriter writer;
    writer.Text(relativePath).Int(folder ? 1 : 0);
    return Bytes(writer);
}

bool FileRef::Decode(const ImGuiPayload* payload, FileRef& out)
{
    if (payload == nullptr)
        return false;
    DragPayloadReader reader(payload->Data, payload->DataSize);
    FileRef ref;
    ref.relativePath = reader.Text();
    ref.folder = reader.Int() != 0;
    // Rejects both a payload that ended early and one with bytes left over.
    if (!reader.AtEnd())
        return false;
    out = std::move(ref);
    return true;
}

DirectoryItem* FileRef::Resolve(FolderDescription& listing) const
{
    std::string path = relativePath;
    // The lookup uses a folder's path without its final slash: "rooms/" is sought as "rooms", and
    // "/" becomes empty and resolves to null.
    if (folder && !path.empty() && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return nullptr;
    DirectoryItem* item = listing.FindItem(path.c_str());
    // A file that now stands where a folder was dragged from, or the reverse, does not count as
    // the same item.
    if (item == nullptr || (item->kind == DirectoryItem::kFolder) != folder)
        return nullptr;
    return item;
}

std::string ObjectList::Encode() const
{
    DragPayloadWriter writer;
    // The count leads, so Decode knows how many records to read.
    writer.Int(int32_t(objects.size()));
    for (const ObjectDNDRecord& record : objects)
        writer.Text(record.name).U64(record.id).Int(record.layer);
    return Bytes(writer);
}

bool ObjectList::Decode(const ImGuiPayload* payload, ObjectList& out)
{
    if (payload == nullptr)
        return false;
    DragPayloadReader reader(payload->Data, payload->DataSize);
    const int32_t count = reader.Int();
    // Each record takes at least 16 bytes: the count cannot claim more than the payload holds.
    if (!reader.Ok() || count < 0 || count > payload->DataSize / 16)
        return false;
    ObjectList list;
    // Sized only after the count check, so a bad count cannot cause a huge allocation. For 36
    // bytes the limit is 36 / 16 = 2, exactly two records with empty names plus the 4-byte count.
    list.objects.resize(size_t(count));
    for (ObjectDNDRecord& record : list.objects) {
        record.name = reader.Text();
        record.id = reader.U64();
        record.layer = reader.Int();
    }
    if (!reader.AtEnd())
        return false;
    out = std::move(list);
    return true;
}

std::vector<ObjectDNDRecord> ObjectList::Live() const
{
    std::vector<ObjectDNDRecord> live;
    // Objects are matched by id, so the name stored in the record plays no part.
    for (const ObjectDNDRecord& record : objects)
        if (GetObjectName(record.id) != nullptr)
            live.push_back(record);
    return live;
}

std::string EncodeText(const std::string& text)
{
    // No length prefix or terminator is added; DecodeText takes the length from DataSize.
    return text;
}

bool DecodeText(const ImGuiPayload* payload, std::string& out)
{
    // A null pointer is accepted only with size 0, which decodes to an empty text.
    if (payload == nullptr || payload->DataSize < 0 || (payload->Data == nullptr && payload->DataSize > 0))
        return false;
    out.assign(static_cast<const char*>(payload->Data), size_t(payload->DataSize));
    return true;
}

std::string ActionRow::Encode() const
{
    DragPayloadWriter writer;
    // Fixed at 20 bytes: two 8-byte ids and a 4-byte index.
    writer.U64(owner).U64(sequence).Int(index);
    return Bytes(writer);
}

bool ActionRow::Decode(const ImGuiPayload* payload, ActionRow& out)
{
    if (payload == nullptr)
        return false;
    DragPayloadReader reader(payload->Data, payload->DataSize);
    ActionRow row;
    row.owner = reader.U64();
    row.sequence = reader.U64();
    row.index = reader.Int();
    if (!reader.AtEnd())
        return false;
    out = row;
    return true;
}

void Publish(const char* type, const std::string& bytes)
{
    ImGui::SetDragDropPayload(type, bytes.data(), bytes.size());
}

} // namespace DragPayloads

} // namespace KS
