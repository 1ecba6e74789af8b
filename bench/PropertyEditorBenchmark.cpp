// One frame of the property editor drawing a record of 200 fields (numbers,
// a third of them linked among 1,000 visible variables, texts, lists,
// switches, colours, object and asset references, with 20 project channels)
// beside a floor of 200 plain ImGui widgets of the same kinds in one window of
// the same frame loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "api/ChannelCommands.h"
#include "core/FieldInstance.h"
#include "shell/Pane.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"
#include "widgets/VariableListCache.h"

namespace {

// Compares DisplayFieldInstances with hand-written ImGui calls, both run by a UITestDriver whose
// callback draws one window per frame. The editor side first selects an empty scene, adds
// channels, registers a source of variables and builds a record of cells, which the pane then
// draws in every frame. The source reads file-wide vectors, so these are filled before it is
// registered, and it is taken away again after the loop. The plain side needs none of this and
// keeps its values in local vectors.
constexpr int kFields = 200;
constexpr int kVariables = 1000;
constexpr int kChannels = 20;
const char* const kOptions[] = {"First", "Second", "Third", "Fourth"};

// These are file-wide because ListVariables has no parameter that could carry them. The records
// are built from pointers into the names, so the two are refilled together.
std::vector<std::string> sVariableNames;
std::vector<::VariableRecord> sVariables;

::VariableNames ListVariables(uint64_t, bool, bool)
{
    // A listing copies its records, as the engine's does.
    auto* records = new ::VariableRecord[sVariables.size()];
    std::copy(sVariables.begin(), sVariables.end(), records);
    return {records, int32_t(sVariables.size())};
}
// Frees the array that ListVariables made with new[], so the two must change together. The
// file-wide vectors are not touched by it.
void ReleaseVariables(::VariableNames names) { delete[] names.records; }

class BenchPane : public KS::Pane {
public:
    BenchPane() : Pane("Fields", 1, true) {}
};

// Field i is, by i % 7: a number, a float, a text, a list, a switch, a colour, an object or asset reference.
struct Record {
    std::vector<std::string> labels;
    std::vector<KS::FieldInfo> infos;
    KS::StructDescription description;
    KS::FieldInstance* cells = nullptr;

    Record()
    {
        static const KS::FieldType kTypes[] = {KS::FieldType::kInteger, KS::FieldType::kFloat,
                                               KS::FieldType::kString,  KS::FieldType::kStringList,
                                               KS::FieldType::kBoolean, KS::FieldType::kColor,
                                               KS::FieldType::kObjectReference};
        // All labels are made before any c_str() is taken. A growing vector moves its strings, and
        // a short one such as "Field 7" may hold its characters inside the string object, so a
        // pointer taken earlier could dangle.
        for (int i = 0; i < kFields; ++i)
            labels.push_back("Field " + std::to_string(i));
        for (int i = 0; i < kFields; ++i) {
            KS::FieldInfo info;
            info.id = uint32_t(i + 1);
            info.label = labels[size_t(i)].c_str();
            info.type = kTypes[i % 7];
            // The seventh kind takes turns between two types: field 6 is even and becomes an asset
            // reference, field 13 stays an object reference, field 20 is an asset reference again.
            if (info.type == KS::FieldType::kObjectReference && i % 2 == 0)
                info.type = KS::FieldType::kAssetReference;
            info.options = kOptions;
            info.optionCount = 4;
            infos.push_back(info);
        }
        // The description points into infos, so infos must not grow from here on.
        description = {1, "Bench", "", kFields, infos.data()};
        cells = KS::InitializeFields(&description);
        for (int i = 0; i < kFields; ++i) {
            KS::FieldInstance& cell = cells[i];
            if (infos[size_t(i)].type == KS::FieldType::kString)
                cell.value.text = "some text";
            if (infos[size_t(i)].type == KS::FieldType::kAssetReference)
                cell.value.text = "Images/hero.png";
            if (infos[size_t(i)].type == KS::FieldType::kObjectReference)
                cell.value.objectID = -2;
            if (infos[size_t(i)].type == KS::FieldType::kInteger || infos[size_t(i)].type == KS::FieldType::kFloat) {
                cell.numericMode = 0;
                // The result stays within 1 to 1,000, the ids that MakeVariables gives out, so
                // each link finds a variable. Field 21 gets 1 + 147 = 148; field 147 wraps round
                // to 1 + 1029 % 1000 = 30.
                if (i % 3 == 0)
                    cell.variableID = uint64_t(1 + (i * 7) % kVariables);
            }
        }
    }
    // The destructor's body runs before the members are destroyed, so the description and the
    // infos behind it are still valid here.
    ~Record() { KS::DestroyFields(cells, &description); }
};

void MakeVariables()
{
    // Names are completed before the records point at them, for the same reason as the labels in
    // Record. Fifty variables share a folder: index 147 is "Folder 2/var147" with id 148.
    sVariableNames.clear();
    sVariables.clear();
    for (int i = 0; i < kVariables; ++i)
        sVariableNames.push_back("Folder " + std::to_string(i / 50) + "/var" + std::to_string(i));
    for (int i = 0; i < kVariables; ++i)
        sVariables.push_back({sVariableNames[size_t(i)].c_str(), uint64_t(i + 1), 0, 0});
}

// Position and size are set before Begin in every frame, so both benchmarks draw into the same 600
// x 700 window. End is called whatever Begin returns, as ImGui requires.
void Window(const std::function<void()>& content)
{
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 700));
    ImGui::Begin("Fields");
    content();
    ImGui::End();
}

void BM_PropertyEditorFrame(benchmark::State& state)
{
    // The object and channel fields list the project's channels.
    EditorTestRoot root;
    if (!root.SelectEmptyScene()) {
        state.SkipWithError("no scene");
        return;
    }
    for (int i = 0; i < kChannels; ++i)
        AddCustomChannel();
    int* channels = nullptr;
    int channelCount = 0;
    GetCustomChannelIDs(&channels, &channelCount);
    // Both early returns come before SetSource, so a skipped run leaves no source registered.
    if (channelCount != kChannels) {
        state.SkipWithError("the channels were not added");
        return;
    }
    MakeVariables();
    KS::VariableListCache::SetSource(ListVariables, ReleaseVariables);
    UITestDriver driver;
    Record record;
    BenchPane pane;
    driver.SetUI([&] {
        Window([&] {
            pane.DisplayFieldInstances(KS::VariableField::Context{7, 0, nullptr, 2}, &record.description,
                                       record.cells, 0, 0, kFields - 1);
        });
    });
    // A few untimed frames keep the work of the window's first appearance out of the figure.
    driver.Frames(3);
    for (auto _ : state)
        driver.Frame();
    KS::VariableListCache::SetSource(nullptr, nullptr);
}
BENCHMARK(BM_PropertyEditorFrame)->Unit(benchmark::kMicrosecond);

// The floor: the same kinds as plain widgets, labels beside them.
void BM_PlainWidgetsFrame(benchmark::State& state)
{
    UITestDriver driver;
    std::vector<float> numbers(kFields, 1.5f);
    std::vector<std::string> texts(kFields, "some text");
    std::vector<int> choices(kFields, 1);
    std::vector<bool> flags(kFields, false);
    // Each vector has room for all fields, so i indexes it directly although a kind uses only
    // every fifth place. A colour takes four floats: field 4 owns 16 to 19.
    std::vector<float> colours(size_t(kFields) * 4, 0.5f);
    driver.SetUI([&] {
        Window([&] {
            for (int i = 0; i < kFields; ++i) {
                char label[32];
                std::snprintf(label, sizeof(label), "Field %d", i);
                ImGui::TextUnformatted(label);
                ImGui::SameLine();
                // Every widget below has the same label, "##v", so the pushed index is what gives
                // each its own ImGui id.
                ImGui::PushID(i);
                switch (i % 5) {
                case 0:
                    ImGui::DragFloat("##v", &numbers[size_t(i)]);
                    break;
                case 1: {
                    char buffer[256];
                    // InputText edits a character buffer, so the text is copied in anew each frame
                    // and nothing is written back.
                    std::snprintf(buffer, sizeof(buffer), "%s", texts[size_t(i)].c_str());
                    ImGui::InputText("##v", buffer, sizeof(buffer));
                    break;
                }
                case 2:
                    ImGui::Combo("##v", &choices[size_t(i)], kOptions, 4);
                    break;
                case 3: {
                    // A vector<bool> has no bool whose address could be passed to Checkbox, hence
                    // the local copy.
                    bool on = flags[size_t(i)];
                    ImGui::Checkbox("##v", &on);
                    break;
                }
                default:
                    ImGui::ColorEdit4("##v", &colours[size_t(i) * 4]);
                }
                ImGui::PopID();
            }
        });
    });
    driver.Frames(3);
    for (auto _ : state)
        driver.Frame();
}
BENCHMARK(BM_PlainWidgetsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
