/*
 * Answers five tool calls that list component types, read an object's components, and add, update
 * or remove them. The changing calls share one path: require edit mode, resolve the object, check
 * the items in a first pass that throws on a fault, apply them in a second pass, and end in
 * Finished. In add and update the second pass rereads the same JSON and relies on what the first
 * one established, so both loops must be changed together. Components are addressed by type and an
 * optional position through ComponentPositions, and the reported totals come from observed
 * results: a changed component count, or a write that returned true.
 */
#include "mcpserver/ComponentTools.h"

#include <utility>
#include <vector>

#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ObjectCommands.h"
#include "api/UndoCommands.h"
#include "core/StructDescription.h"
#include "mcpserver/CheckedNumbers.h"
#include "mcpserver/ComponentPositions.h"
#include "mcpserver/FieldBridge.h"
#include "mcpserver/ObjectIdentifiers.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/SpecialCases.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"
#include "mcpserver/TypeCatalogue.h"
#include "mcpserver/Utf8Text.h"

namespace KS {

namespace {

// A number argument, truncated and held in the int32 range; false, value
// untouched, when it is no JSON number.
bool NumberFilter(const mcp::json& arguments, const char* key, int32_t& value)
{
    // A number in quotes is not a JSON number, so "5" leaves the caller's default in place and the
    // argument is treated as absent.
    const mcp::json& member = ToolArguments::Member(arguments, key);
    if (!member.is_number()) {
        return false;
    }
    value = CheckedNumbers::ClampedInt(member);
    return true;
}

// The descriptions of the types one call names, each looked up once: the
// lookup makes a component of the type and frees it again.
class CallDescriptions {
public:
    // Checks the fields against the type's description when the registry gives one of that type.
    void Validate(int32_t componentType, const mcp::json& fields, const FieldInstance* cells = nullptr)
    {
        if (const StructDescription* description = Of(componentType)) {
            ValidateFields(description, fields, cells);
        }
    }

private:
    // Searches the types already seen before asking the registry. A description that carries a
    // different identifier from the type asked for is turned into null, so fields are not checked
    // against another type's layout.
    const StructDescription* Of(int32_t componentType)
    {
        for (const auto& [type, description] : mSeen) {
            if (type == componentType) {
                return description;
            }
        }
        const StructDescription* description = GetComponentDescriptionByType(componentType);
        if (description != nullptr && description->typeIdentifier != uint32_t(componentType)) {
            description = nullptr;
        }
        // A null is stored too, so a type without a usable description is not looked up again for
        // the next item.
        mSeen.emplace_back(componentType, description);
        return description;
    }

    // Type and description pairs in the order first met. The descriptions are borrowed, not freed
    // here, and the list lasts as long as the one tool call that declares it.
    std::vector<std::pair<int32_t, const StructDescription*>> mSeen;
};

// Scans the registry's parallel arrays of types and names. Null means the type is not listed, so
// callers need a fallback: the number itself in add's error text, the description's own name when
// reading an object.
const char* ComponentRegistryName(int32_t componentType)
{
    const TypeRegistryList types = GetComponentNames();
    for (int32_t index = 0; index < types.count; ++index) {
        if (types.types[index] == componentType) {
            return types.names[index];
        }
    }
    return nullptr;
}

// Builds the entry inside a one-element array because SerializeDescription fills in the last
// object of the array it is given. Null cells and object 0 make it describe the fields without
// values.
mcp::json CatalogueEntry(const char* name, int32_t componentType)
{
    mcp::json entries = mcp::json::array({{{"name", Utf8Text(name)}, {"typeID", componentType}}});
    SerializeDescription(GetComponentDescriptionByType(componentType), nullptr, 0, entries);
    AppendSpecialCaseInfo(entries.back(), componentType);
    // back() yields a reference, so without the move the whole entry would be copied on return.
    return std::move(entries.back());
}

// Both filters must hold when both are given: typeID T with index 2 yields the component at
// position 2 only if it has type T, otherwise an empty array. A negative index matches nothing
// here, whereas Position turns it into "first of the type".
mcp::json SerializeObjectComponents(uint64_t objectID, const mcp::json& arguments)
{
    int32_t typeFilter = 0, indexFilter = 0;
    const bool byType = NumberFilter(arguments, "typeID", typeFilter);
    const bool byIndex = NumberFilter(arguments, "index", indexFilter);
    mcp::json components = mcp::json::array();
    const int32_t count = ComponentPositions::Count(objectID);
    for (int32_t index = 0; index < count; ++index) {
        const StructDescription* description = GetComponentDescription(objectID, index);
        // The null test stands before the type comparison, which dereferences the description.
        // Skipped components still use up their position, so the reported index is the real one on
        // the object.
        if ((byIndex && index != indexFilter) || description == nullptr ||
            (byType && description->typeIdentifier != uint32_t(typeFilter))) {
            continue;
        }
        const int32_t type = int32_t(description->typeIdentifier);
        const char* name = ComponentRegistryName(type);
        // The object has to be pushed before SerializeDescription runs, since that call adds the
        // description and fields to the last element.
        components.push_back(
            {{"name", Utf8Text(name != nullptr ? name : description->name)}, {"typeID", type}, {"index", index}});
        SerializeDescription(description, GetComponentFields(objectID, index), objectID, components);
    }
    return components;
}

std::string ObjectName(uint64_t objectID)
{
    return Utf8Text(GetObjectName(objectID));
}

// The type an item names, which must be registered.
int32_t RegisteredType(const mcp::json& typeID)
{
    const int32_t type = CheckedNumbers::ClampedInt(typeID);
    if (!IsValidComponentType(type)) {
        ThrowUserError("'" + std::to_string(type) + "' is not a valid component type ID.");
    }
    return type;
}

// Returns a reference into the item, not a copy. An empty array passes.
const mcp::json& FieldList(const mcp::json& item)
{
    const mcp::json& fields = ToolArguments::Member(item, "fields");
    if (!fields.is_array()) {
        ThrowUserError("Invalid 'fields' parameter: expected array.");
    }
    return fields;
}

// An item's or entry's component position; -1 (the first of its type) without one.
int32_t Position(const mcp::json& item)
{
    // NumberFilter leaves -1 in place when it fails, and a negative number is folded into -1 as
    // well: index 4 gives 4, 2.7 gives 2, and -3 or "2" gives -1.
    int32_t position = -1;
    return NumberFilter(item, "index", position) && position >= 0 ? position : -1;
}

// The message names a position only when one was asked for. The caller supplies the reason and the
// remedy, because update and remove read their entries differently.
[[noreturn]] void RefuseMissingComponent(uint64_t objectID, int32_t type, int32_t position, const std::string& why,
                                         const std::string& fix)
{
    ThrowMcpError(McpErrorCategory::kUserError,
                  "'" + ObjectName(objectID) + "' has no component with typeID " + std::to_string(type) +
                      (position >= 0 ? " at index " + std::to_string(position) : std::string()) + ".",
                  why, fix);
}

const mcp::json& Items(const mcp::json& arguments)
{
    // A missing argument is replaced by an empty object, so RequireItemsArray reports it in the
    // same way as one without "items". Both arms of the conditional below are const lvalues, so
    // nothing is copied; a temporary there would leave the returned reference dangling.
    static const mcp::json kNoItems = mcp::json::object();
    const mcp::json& components = ToolArguments::Member(arguments, "components");
    const mcp::json& container = components.is_null() ? kNoItems : components;
    // Must precede the subscript: indexing a const JSON object does not create a missing key.
    RequireItemsArray(container, "components");
    return container["items"];
}

// The undo checkpoint is closed before the text check may throw, so the changes already made end
// up as finished undo steps even when the call reports unstored text.
mcp::json Finished(const std::string& text, const std::vector<std::string>& unstored)
{
    CloseUndoCheckpoint();
    ThrowIfTextUnstored(unstored);
    return JsonTextResult(mcp::json::array({text}));
}

} // namespace

mcp::json get_component_list_handler(const mcp::json& arguments, const std::string&)
{
    return JsonTextResult(TypeCatalogue::Page(GetComponentNames(), arguments, CatalogueEntry));
}

// The reply has two shapes. A single identifier gives the bare component array; a batch gives an
// array of objects pairing each identifier with its components. The typeID and index filters apply
// to each object of a batch.
mcp::json get_game_object_components_handler(const mcp::json& arguments, const std::string&)
{
    const mcp::json& batch = ToolArguments::Member(arguments, "persistentIdentifiers");
    if (batch.is_null()) {
        const uint64_t objectID = ObjectIdentifiers::Required(arguments);
        return JsonTextResult(SerializeObjectComponents(objectID, arguments));
    }
    if (arguments.contains("persistentIdentifier")) {
        ThrowMcpError(McpErrorCategory::kUserError,
                      "Pass either 'persistentIdentifiers' or a single 'persistentIdentifier', not both.",
                      "'persistentIdentifiers' already names every object to read.",
                      "Drop the top-level 'persistentIdentifier' when using 'persistentIdentifiers'.");
    }
    if (!batch.is_array() || batch.empty()) {
        ThrowUserError("'persistentIdentifiers' must be a non-empty array.");
    }
    std::vector<uint64_t> objects;
    objects.reserve(batch.size());
    // Element types are checked in a loop of their own, so get_ref in the next loop cannot meet a
    // non-string.
    for (const mcp::json& identifier : batch) {
        if (!identifier.is_string()) {
            ThrowMcpError(McpErrorCategory::kUserError, "'persistentIdentifiers' elements must be strings.",
                          "Object identifiers are 64-bit; a JSON number loses precision above 2^53.",
                          "Pass each ID as a string.");
        }
    }
    // All identifiers are resolved before anything is serialized, so one unknown object fails the
    // call instead of giving a partial reply.
    for (const mcp::json& identifier : batch) {
        const std::string& text = identifier.get_ref<const std::string&>();
        const uint64_t objectID = ObjectIdentifiers::Read(text);
        if (!ObjectIdentifiers::Exists(objectID)) {
            ThrowUserError("Game object not found: " + Utf8Text(text));
        }
        objects.push_back(objectID);
    }
    mcp::json result = mcp::json::array();
    for (size_t index = 0; index < objects.size(); ++index) {
        // The loop above pushed one object per element or threw, so both lists share an index. The
        // caller's own text is echoed, and a repeated identifier gets a repeated entry.
        result.push_back({{"persistentIdentifier", batch[index]},
                          {"components", SerializeObjectComponents(objects[index], arguments)}});
    }
    return JsonTextResult(result);
}

mcp::json add_components_tool_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("add_components");
    const uint64_t objectID = ObjectIdentifiers::Required(arguments);
    const mcp::json& items = Items(arguments);
    CallDescriptions descriptions;
    for (const mcp::json& item : items) {
        if (!item.is_object() || !item.contains("typeID")) {
            continue;
        }
        const int32_t type = RegisteredType(item["typeID"]);
        // Only types with a special-case row marked not directly insertable are refused. A row
        // without insertVia leaves the remedy text empty.
        const SpecialCase* row = FindSpecialCase(uint32_t(type));
        if (row != nullptr && !row->directlyInsertable) {
            const char* name = ComponentRegistryName(type);
            ThrowMcpError(McpErrorCategory::kUserError,
                          "Component '" + (name != nullptr ? Utf8Text(name) : std::to_string(type)) +
                              "' cannot be added directly.",
                          "It is built as a whole configured game object by an editor Add-menu builder; attaching "
                          "it as a bare component silently no-ops.",
                          row->insertVia != nullptr ? std::string("Create it via ") + row->insertVia + "."
                                                    : std::string());
        }
        // Fields are optional when adding. No cells are passed because the component does not
        // exist yet, so sub-sequence elements can only be "0".
        if (item.contains("fields")) {
            descriptions.Validate(type, FieldList(item));
        }
    }
    std::vector<std::string> unstored;
    int32_t added = 0;
    // The skip condition has to match the first pass; an item skipped there has had neither its
    // type nor its fields checked.
    for (const mcp::json& item : items) {
        if (!item.is_object() || !item.contains("typeID")) {
            continue;
        }
        const int32_t type = CheckedNumbers::ClampedInt(item["typeID"]);
        const int32_t before = ComponentPositions::Count(objectID);
        AddComponentByType(objectID, type);
        // The command answers true for a live object even when it made nothing: only a longer list counts.
        const int32_t after = ComponentPositions::Count(objectID);
        if (after <= before) {
            continue;
        }
        ++added;
        if (ToolArguments::Member(item, "fields").is_array()) {
            // The new component is taken to be the last one: with 3 before and 4 after, the write
            // goes to position 3. Passing -1 would instead pick the first of the type, which may
            // be an older component.
            WriteFieldsToComponent(objectID, type, item["fields"], after - 1, unstored);
        }
    }
    return Finished("Added " + std::to_string(added) + " components.", unstored);
}

mcp::json update_components_tool_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("update_components");
    const uint64_t objectID = ObjectIdentifiers::Required(arguments);
    const mcp::json& items = Items(arguments);
    CallDescriptions descriptions;
    for (size_t index = 0; index < items.size(); ++index) {
        const mcp::json& item = items[index];
        if (!item.is_object() || !item.contains("typeID") || !item.contains("fields")) {
            ThrowMcpError(McpErrorCategory::kUserError,
                          "components.items[" + std::to_string(index) + "] needs both 'typeID' and 'fields'.",
                          "Components are matched by typeID here; 'index' alone only picks between several "
                          "instances of the same type, so an item without a typeID matches nothing and would be "
                          "silently skipped.",
                          "Add the component's 'typeID' from get_game_object_components_list alongside 'index'.");
        }
        const int32_t type = RegisteredType(item["typeID"]);
        const mcp::json& fields = FieldList(item);
        const int32_t position = Position(item);
        // A missing component is not refused until after validation, so a fault in the item's
        // fields is reported first. Until then a negative result must not reach
        // GetComponentFields, hence the null cells.
        const int32_t found = ComponentPositions::Find(objectID, type, position);
        // The component's present cells, so its sub-sequences may be kept or reordered.
        descriptions.Validate(type, fields, found >= 0 ? GetComponentFields(objectID, found) : nullptr);
        if (found < 0) {
            RefuseMissingComponent(objectID, type, position,
                                   "Nothing on the object matches, so this item would be skipped while the call "
                                   "still reported success.",
                                   "Call get_game_object_components_list on this object to see the components it "
                                   "actually has, with their typeIDs and indexes.");
        }
    }
    std::vector<std::string> unstored;
    int32_t updated = 0;
    // The casts and subscripts need no checks because the first pass proved both keys present. Two
    // items naming the same component are written in list order and counted twice.
    for (const mcp::json& item : items) {
        if (WriteFieldsToComponent(objectID, CheckedNumbers::ClampedInt(item["typeID"]), item["fields"], Position(item),
                                   unstored)) {
            ++updated;
        }
    }
    return Finished("Updated " + std::to_string(updated) + " components.", unstored);
}

mcp::json remove_components_tool_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("remove_components");
    const uint64_t objectID = ObjectIdentifiers::Required(arguments);
    const mcp::json& entries = ToolArguments::Member(arguments, "components");
    if (!entries.is_array() || entries.empty()) {
        ThrowMcpError(McpErrorCategory::kUserError, "'components' must be a non-empty array of component typeIDs.",
                      "Without it there is nothing to remove, and the call would report success having done "
                      "nothing.",
                      "Pass typeIDs from get_game_object_components_list, e.g. components: [1129531467], or "
                      "{\"typeID\": n, \"index\": n} to target one instance.");
    }
    // One checked entry; a position of -1 stands for the first component of the type, as a bare
    // number in the list does.
    struct Removal {
        int32_t type;
        int32_t position;
    };
    std::vector<Removal> removals;
    removals.reserve(entries.size());
    for (const mcp::json& entry : entries) {
        if (entry.is_number()) {
            removals.push_back({CheckedNumbers::ClampedInt(entry), -1});
        } else if (entry.is_object() && entry.contains("typeID")) {
            removals.push_back({CheckedNumbers::ClampedInt(entry["typeID"]), Position(entry)});
        } else {
            ThrowUserError("Each entry must be a typeID or an object with 'typeID' and optional 'index'.");
        }
        const Removal& removal = removals.back();
        if (ComponentPositions::Find(objectID, removal.type, removal.position) < 0) {
            RefuseMissingComponent(
                objectID, removal.type, removal.position,
                "Entries here are component typeIDs -- unlike update_components, a bare number is a typeID and NOT "
                "the 'index' of a component. Nothing would be removed.",
                "Call get_game_object_components_list and use a 'typeID' from it; add {\"typeID\": n, \"index\": n} "
                "only to pick one instance when the object has several of that type.");
        }
    }
    int32_t removed = 0;
    // Bare typeIDs are looked up again for each removal because a deletion shifts the components
    // behind it. With components A, B, A and entries [A, A], the first deletes position 0, leaving
    // B, A, and the second then finds position 1.
    for (const Removal& removal : removals) {
        const int32_t position = ComponentPositions::Find(objectID, removal.type, removal.position);
        // The first pass checked entries against the unchanged object, so [A, A] passes with a
        // single A present; the second entry finds nothing here and the total is 1.
        if (position < 0) {
            continue;
        }
        const int32_t before = ComponentPositions::Count(objectID);
        DeleteComponent(objectID, position);
        if (ComponentPositions::Count(objectID) < before) {
            ++removed;
        }
    }
    return Finished("Removed " + std::to_string(removed) + " components.", std::vector<std::string>());
}

} // namespace KS
