// The component tools' bodies on the editor's main thread, each beside the
// same work done plainly through the command interface:
// - add_components of 100 and 1,000 Text Boxes with two fields each onto one
//   object, beside AddComponentByType, GetComponentFields, the same two cell
//   writes and UpdateComponentFields in a loop. Goal 1.5x, and a per-item
//   time flat from 100 to 1,000 items.
// - get_game_object_components_list of 1,000 objects with a Text Box each in
//   one batch, beside reading the same cells and printing the same keys with
//   snprintf, unescaped. Goal 2x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ConstructionCommands.h"
#include "api/ObjectCommands.h"
#include "api/SelectionCommands.h"
#include "core/FieldInstance.h"
#include "mcp/json.h"
#include "mcpserver/ComponentTools.h"
#include "mcpserver/ServerThread.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"

namespace {

// A four-character literal is an int whose value the compiler chooses; the usual ones pack the
// first character highest, so 'TEXT' is 0x54455854. The tool's typeID and AddComponentByType both
// take this constant, so the two sides of each comparison name the same component.
constexpr int32_t kTextBox = 'TEXT';
constexpr uint32_t kSizeField = 'TCSZ';
constexpr uint32_t kJustificationField = 'TJST';
constexpr int32_t kObjects = 1000;

// An editor root on an empty scene, its shell recorded as the tools' main thread.
class ComponentBench {
public:
    // The scene is selected before any benchmark creates an object. Recording the shell lets the
    // benchmarks call the tool handlers directly on this thread, with no server or dispatch
    // between.
    ComponentBench()
    {
        mRoot.SelectEmptyScene();
        KS::ServerThread::Record(&mEditor);
    }
    // The body of the destructor runs before the members go, so the record is dropped while the
    // editor it points to still exists.
    ~ComponentBench() { KS::ServerThread::Forget(&mEditor); }

private:
    // Declared before mEditor, so the root is built first and destroyed last.
    EditorTestRoot mRoot;
    KS::EditorUI mEditor;
};

// The tools take an object by its persistent ID in decimal text, not by the ID
// CreateEmptyGameObject returns. BM_ComponentsListPlain makes the way back with strtoull and
// GetGameObjectUniqueID.
std::string Identifier(uint64_t objectID)
{
    return std::to_string(GetGameObjectPersistentID(objectID));
}

int32_t IndexOf(const KS::StructDescription* description, uint32_t field)
{
    return KS::GetFieldIndex(description, field);
}

void BM_AddComponentsTool(benchmark::State& state)
{
    ComponentBench bench;
    const int32_t items = int32_t(state.range(0));
    mcp::json list = mcp::json::array();
    for (int32_t item = 0; item < items; ++item) {
        // Values go in as text, "40" and "Center", so the tool's time includes turning them into
        // cell values. The plain loop writes the integers 40 and 1 straight away.
        list.push_back(
            {{"typeID", kTextBox},
             {"fields",
              {{{"fieldID", kSizeField}, {"value", "40"}}, {{"fieldID", kJustificationField}, {"value", "Center"}}}}});
    }
    // The items are built once, outside the timed loop; only persistentIdentifier is replaced from
    // one iteration to the next.
    mcp::json arguments = {{"components", {{"items", std::move(list)}}}};
    for (auto _ : state) {
        // Each iteration gets a fresh object, and making and deleting it are not timed. On a
        // shared object the components would pile up, and the tenth pass of 1,000 would start with
        // 9,000 already there.
        state.PauseTiming();
        const uint64_t object = CreateEmptyGameObject();
        arguments["persistentIdentifier"] = Identifier(object);
        state.ResumeTiming();
        const mcp::json reply = KS::add_components_tool_handler(arguments, "");
        benchmark::DoNotOptimize(reply);
        state.PauseTiming();
        DeleteGameObject(object);
        state.ResumeTiming();
    }
    // Counting items rather than calls gives a rate that can be compared between the runs of 100
    // and 1,000: 50 iterations of 1,000 count as 50,000 items.
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_AddComponentsTool)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The floor: the same components made and written through the commands.
void BM_AddComponentsPlain(benchmark::State& state)
{
    ComponentBench bench;
    const int32_t items = int32_t(state.range(0));
    const KS::StructDescription* description = GetComponentDescriptionByType(kTextBox);
    // Both indices are looked up once, before timing, since they depend on the component's
    // description and not on the object.
    const int32_t size = IndexOf(description, kSizeField), justification = IndexOf(description, kJustificationField);
    for (auto _ : state) {
        state.PauseTiming();
        const uint64_t object = CreateEmptyGameObject();
        state.ResumeTiming();
        for (int32_t item = 0; item < items; ++item) {
            AddComponentByType(object, kTextBox);
            ::ObjectInfo info = {};
            // The component just added is taken to be the last one: with five on the object its
            // index is 4. Using the count instead of item keeps this right even if a new object
            // starts with components of its own.
            const int32_t index = DescribeObject(&info, object)->componentCount - 1;
            KS::FieldInstance* cells = GetComponentFields(object, index);
            cells[size].value.intValue = 40;
            // Set beside each value written: UpdateComponentFields receives the whole array of
            // cells and no separate list of what changed.
            cells[size].modified = 1;
            cells[justification].value.intValue = 1;
            cells[justification].modified = 1;
            UpdateComponentFields(object, index, cells);
        }
        state.PauseTiming();
        DeleteGameObject(object);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_AddComponentsPlain)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// 1,000 objects with a Text Box each.
std::vector<uint64_t> ObjectsWithTextBoxes()
{
    std::vector<uint64_t> objects;
    for (int32_t object = 0; object < kObjects; ++object) {
        // Needs a ComponentBench alive in the caller, because the objects are created in the scene
        // that it selects.
        objects.push_back(CreateEmptyGameObject());
        AddComponentByType(objects.back(), kTextBox);
    }
    return objects;
}

void BM_ComponentsListTool(benchmark::State& state)
{
    ComponentBench bench;
    mcp::json identifiers = mcp::json::array();
    for (const uint64_t object : ObjectsWithTextBoxes()) {
        identifiers.push_back(Identifier(object));
    }
    const mcp::json arguments = {{"persistentIdentifiers", identifiers}};
    size_t bytes = 0;
    for (auto _ : state) {
        const mcp::json reply = KS::get_game_object_components_handler(arguments, "");
        // The handler returns an array of content items, the first of which holds the listing as
        // text. Its size is read through a reference, so the string is not copied within the timed
        // loop.
        bytes = reply[0]["text"].get_ref<const std::string&>().size();
    }
    state.counters["reply_bytes"] = double(bytes);
}
BENCHMARK(BM_ComponentsListTool)->Unit(benchmark::kMillisecond);

// Appends what snprintf writes into a line of the floor's own.
template <typename... Values> void Print(std::string& out, const char* format, Values... values)
{
    char line[256];
    // snprintf returns the length it wanted, not what fitted. A result of 300 is cut to the 255
    // characters that line holds before its terminator, and a negative result, an error, appends
    // nothing.
    const int written = std::snprintf(line, sizeof(line), format, values...);
    out.append(line, size_t(written > 0 ? std::min(written, int(sizeof(line)) - 1) : 0));
}

// A field's value as the tool shows it, for the kinds a Text Box has.
void PrintValue(std::string& out, const KS::FieldInfo& info, const KS::FieldInstance& cell)
{
    switch (info.type) {
    case KS::FieldType::kFloat:
        // Seventeen significant digits are enough to bring back any double exactly; a float of 0.1
        // comes out as 0.10000000149011612.
        Print(out, "%.17g", double(cell.value.floatValue));
        break;
    case KS::FieldType::kBoolean:
        out += cell.value.boolValue != 0 ? "true" : "false";
        break;
    case KS::FieldType::kColor:
        // A colour becomes one quoted string, not an array: opaque white is "(1, 1, 1, 1)".
        Print(out, "\"(%g, %g, %g, %g)\"", double(cell.value.color[0]), double(cell.value.color[1]),
              double(cell.value.color[2]), double(cell.value.color[3]));
        break;
    case KS::FieldType::kObjectReference:
        Print(out, "%lld", static_cast<long long>(cell.value.objectID));
        break;
    case KS::FieldType::kAssetReference:
    case KS::FieldType::kMultilineString:
        // A null text is printed as an empty string, since passing null to %s is undefined.
        Print(out, "\"%s\"", cell.value.text != nullptr ? cell.value.text : "");
        break;
    default:
        // The remaining kinds print as a plain integer. A justification therefore shows as its
        // number, and the caller adds the names of the options after it.
        Print(out, "%d", cell.value.intValue);
        break;
    }
}

// The floor: the same objects resolved, their cells read and every key the
// tool writes printed with snprintf, no escaping.
void BM_ComponentsListPlain(benchmark::State& state)
{
    ComponentBench bench;
    std::vector<std::string> identifiers;
    for (const uint64_t object : ObjectsWithTextBoxes()) {
        identifiers.push_back(Identifier(object));
    }
    std::string out;
    for (auto _ : state) {
        // Cleared at the start of an iteration, so the last one's text is still there for
        // reply_bytes after the loop. The capacity normally stays, which spares later iterations
        // the growth of the buffer.
        out.clear();
        for (const std::string& identifier : identifiers) {
            // Resolved from text in each iteration, because the tool is also handed identifiers as
            // strings and has to look the objects up.
            const uint64_t object = GetGameObjectUniqueID(std::strtoull(identifier.c_str(), nullptr, 10));
            Print(out, "{\"persistentIdentifier\":\"%s\",\"components\":[", identifier.c_str());
            ::ObjectInfo info = {};
            const int32_t count = DescribeObject(&info, object)->componentCount;
            for (int32_t index = 0; index < count; ++index) {
                const KS::StructDescription* description = GetComponentDescription(object, index);
                const KS::FieldInstance* cells = GetComponentFields(object, index);
                // A component without a description or cells is left out, before either pointer is
                // read.
                if (description == nullptr || cells == nullptr) {
                    continue;
                }
                Print(out, "{\"name\":\"%s\",\"typeID\":%u,\"index\":%d,\"description\":\"\",\"fields\":[",
                      description->name, description->typeIdentifier, index);
                for (int32_t field = 0; field < description->fieldCount; ++field) {
                    // Hides the ObjectInfo of the same name inside this loop; the component count
                    // was already taken from that one.
                    const KS::FieldInfo& info = description->fields[field];
                    Print(out, "{\"name\":\"%s\",\"id\":%u,\"type\":\"%s\",\"value\":",
                          info.label != nullptr ? info.label : "", info.id, KS::FieldTypeToString(info.type));
                    PrintValue(out, info, cells[field]);
                    for (int32_t option = 0; option < info.optionCount; ++option) {
                        // The first option also opens the array and later ones only add a comma,
                        // so options A and B give ,"valueNames":["A","B" and the line after the
                        // loop closes the bracket. With no options neither part is written.
                        Print(out, option == 0 ? ",\"valueNames\":[\"%s\"" : ",\"%s\"", info.options[option]);
                    }
                    out += info.optionCount > 0 ? "]" : "";
                    if (info.type == KS::FieldType::kObjectReference) {
                        out += ",\"requires64BitString\":true";
                    }
                    // A showIfField of zero means that the field has no condition. Otherwise the
                    // first of its values is printed.
                    if (info.showIfField != 0) {
                        Print(out, ",\"appliesWhen\":{\"fieldID\":%u,\"hasValue\":[%d]}", info.showIfField,
                              info.showIfValues[0]);
                    }
                    out += "}";
                }
                out += "]}";
            }
            out += "]}";
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["reply_bytes"] = double(out.size());
}
BENCHMARK(BM_ComponentsListPlain)->Unit(benchmark::kMillisecond);

} // namespace
