/*
 * Turns one list into child entries of an archive entry and builds it again from them. Cells carry
 * no coordinates: their order and the row marker after each row are the whole grid, so WriteList
 * and ReadList must agree on both. ReadList only reports the path of a linked text asset, and
 * ListDatabase makes the link once the list is stored.
 */
#include "data/ListArchive.h"

#include <utility>

#include "core/Log.h"
#include "core/StringObject.h"
#include "data/TextAsset.h"
#include "data/ValueReference.h"

namespace KS {

namespace {

using List = ListDatabase::List;
using ListItem = ListDatabase::ListItem;
using Row = ListDatabase::Row;

} // namespace

void ListArchive::WriteList(const Handle<Archive>& archive, const List& list, int32_t entry)
{
    if (list.name.Valid()) {
        CopyStringToArchive(archive, ListDatabase::kNameTag, list.name, entry);
    }
    for (const Row& row : list.rows) {
        for (const ListItem& item : row) {
            if (item.kind == ListItem::kNumber) {
                uint8_t payload[ListDatabase::kValueInfoSize];
                item.value.SerializeToInfo().Store(payload);
                archive->Add(ListDatabase::kValueTag, entry, payload, sizeof(payload), true);
            } else if ((item.kind == ListItem::kText || item.kind == ListItem::kAsset) && item.text.Valid()) {
                // Asset cells are written as plain text too; ReadList finds the asset again from
                // the string.
                CopyStringToArchive(archive, ListDatabase::kStringTag, item.text, entry);
            }
        }
        // Two rows of two cells become cell, cell, marker, cell, cell, marker. An empty row is a
        // marker alone.
        archive->AddMarker(ListDatabase::kRowTag, entry);
    }
    uint8_t header = list.firstRowIsHeader ? 1 : 0;
    archive->Add(ListDatabase::kHeaderFlagTag, entry, &header, sizeof(header), true);
    if (list.linkedTextAsset.Valid() && list.linkedTextAsset->GetPath()[0] != '\0') {
        CopyStringToArchive(archive, ListDatabase::kAssetTag, list.linkedTextAsset->GetPath(), entry);
    }
    for (const Handle<StringObject>& name : list.columnNames) {
        if (name.Valid() && name->Length() > 0) {
            CopyStringToArchive(archive, ListDatabase::kColumnNameTag, name, entry);
        } else {
            // An unnamed column still gets an entry, so the names after it keep their index.
            archive->AddMarker(ListDatabase::kColumnNameTag, entry);
        }
    }
}

List ListArchive::ReadList(const Archive& archive, int32_t entry, uint64_t id, const ListDatabase& database,
                           std::string& linkedPath)
{
    linkedPath.clear();
    List list;
    list.id = id;
    // Collects cells until a row marker moves them into the list.
    Row pending;
    int32_t children = archive.GetChildCount(entry);
    for (int32_t n = 0; n < children; ++n) {
        int32_t child = archive.GetChildID(entry, n);
        switch (archive.GetChildType(entry, n)) {
        case ListDatabase::kNameTag:
            list.name = StringObject::CreateFromStdString(GetArchiveText(archive, child), database.GetPool());
            break;
        case ListDatabase::kValueTag:
            if (const uint8_t* payload = GetArchivePayload(archive, child, ListDatabase::kValueInfoSize)) {
                const ValueReference::Info info = ValueReference::Info::Load(payload);
                // No kind is set, so the cell relies on a default ListItem being a number cell.
                ListItem item;
                item.value.DeserializeFromInfo(&info, database.GetPool());
                pending.push_back(item);
            } else {
                KS_LOG("List %llu: a number cell of %zu bytes, not 16, is skipped",
                       static_cast<unsigned long long>(id), archive.GetLength(child));
            }
            break;
        case ListDatabase::kStringTag: {
            ListItem item = ListItem::Text(GetArchiveText(archive, child).c_str(), database.GetPool());
            database.CheckItemForAssetString(item);
            pending.push_back(item);
            break;
        }
        case ListDatabase::kRowTag:
            // A marker without cells before it adds no row, so empty rows are gone after a round
            // trip.
            if (!pending.empty()) {
                list.rows.push_back(std::move(pending));
                // A moved-from vector is valid but its content is unspecified, so it is emptied
                // before the next row.
                pending.clear();
            }
            break;
        case ListDatabase::kColumnNameTag:
            list.columnNames.push_back(
                StringObject::CreateFromStdString(GetArchiveText(archive, child), database.GetPool()));
            break;
        case ListDatabase::kHeaderFlagTag:
            // Without a readable byte the flag keeps the default of a new list.
            if (const uint8_t* flag = GetArchivePayload(archive, child, 1)) {
                list.firstRowIsHeader = *flag != 0;
            }
            break;
        case ListDatabase::kAssetTag:
            if (linkedPath.empty()) {
                linkedPath = GetArchiveText(archive, child);
            }
            break;
        default:
            break;
        }
    }
    return list;
}

int32_t ListArchive::FindFolderPath(const Archive& archive, int32_t entry)
{
    int32_t path = -1;
    for (int32_t n = 0; n < archive.GetChildCount(entry); ++n) {
        if (archive.GetChildType(entry, n) == ListDatabase::kNameTag) {
            // No break at a match, so the last name wins, as it does for the name in ReadList.
            path = archive.GetChildID(entry, n);
        }
    }
    return path;
}

} // namespace KS
