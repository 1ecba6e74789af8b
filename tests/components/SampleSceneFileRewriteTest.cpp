/*
 * Loads each .sne file of the sample folder, writes it back, and loads the result again to show
 * that nothing is lost on the way. Rewriter decodes bytes into linked objects and encodes them
 * anew, while Describe turns the objects it holds into one long text covering fields, variables
 * and components. Comparing two such texts compares two object sets without needing equality on
 * any engine type. The text must be taken before the next Rewrite, which replaces the objects.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "components/ComponentScene.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "core/FieldInstance.h"
#include "core/StringObject.h"
#include "core/StructDescription.h"
#include "data/VariableDatabase.h"
#include "data/VariableRecord.h"
#include "scene/GameComponent.h"
#include "scene/ListGameObjectFinder.h"
#include "scene/SceneFile.h"

namespace {

using KS::Archive;
using KS::GameObject;
using KS::Handle;
using KS::SceneFile;

std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps line-end translation from altering the bytes on platforms that do it. A
    // file that cannot be opened yields an empty vector.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void Append(std::string& out, const char* format, auto... values)
{
    char line[160];
    // At most 159 characters of a formatted line are kept, so names and other text of open length
    // are added to the string directly instead of passing through here.
    std::snprintf(line, sizeof(line), format, values...);
    out += line;
}

std::string Text(const Handle<KS::StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}

// One cell's value; a list cell's elements one by one.
void AppendCell(std::string& out, KS::FieldType type, const KS::FieldInstance& cell)
{
    // A capacity above zero is what marks a cell as a list; the type then describes its elements.
    if (cell.elementCapacity > 0) {
        Append(out, "  %08x list of %d\n", cell.id, cell.elementCount);
        for (int32_t i = 0; cell.value.elements != nullptr && i < cell.elementCount; ++i) {
            KS::FieldInstance element = cell.value.elements[i];
            // The element is a copy, so clearing its capacity leaves the component's data alone.
            // With zero capacity the recursive call prints it as a single value and cannot take
            // the list branch again.
            element.elementCapacity = 0;
            AppendCell(out, type, element);
        }
        return;
    }
    const KS::FieldInstance::Value& value = cell.value;
    switch (type) {
    case KS::FieldType::kFloat:
        // Hexadecimal floats are exact, so even a difference in the last bit shows up in the
        // comparison, where a rounded decimal could hide it.
        Append(out, "  %08x %a %llu\n", cell.id, double(value.floatValue), (unsigned long long)cell.variableID);
        break;
    case KS::FieldType::kColor:
    case KS::FieldType::kColorHSV:
        Append(out, "  %08x %a %a %a %a\n", cell.id, double(value.color[0]), double(value.color[1]),
               double(value.color[2]), double(value.color[3]));
        break;
    case KS::FieldType::kBoolean: Append(out, "  %08x %d\n", cell.id, int(value.boolValue)); break;
    case KS::FieldType::kLabel:
    case KS::FieldType::kString:
    case KS::FieldType::kAutocompleteString:
    case KS::FieldType::kMultilineString:
    case KS::FieldType::kAssetReference:
        // A null text prints as "(none)" and an empty one as nothing, so the two stay
        // distinguishable.
        out += "  " + std::to_string(cell.id) + " " + (value.text != nullptr ? value.text : "(none)") + "\n";
        break;
    case KS::FieldType::kObjectReference:
    case KS::FieldType::kActionObject:
    case KS::FieldType::kListReference:
        // Ids of objects made at load time differ from load to load: only whether one is named.
        Append(out, "  %08x %d %u\n", cell.id, int(value.id != 0 && value.objectID != -1), cell.nameFlag);
        break;
    case KS::FieldType::kHorizontalRule:
    case KS::FieldType::kSameLine: break;
    default: Append(out, "  %08x %d %llu\n", cell.id, value.intValue, (unsigned long long)cell.variableID); break;
    }
}

// A component as its inspector sees it: every field's value.
void AppendFields(std::string& out, KS::GameComponent& component)
{
    const KS::StructDescription* description = component.Describe();
    // The cells run parallel to the description's fields, which supply each cell's type. They are
    // released with the same description at the end, after their text and list pointers have been
    // read.
    KS::FieldInstance* cells = component.GetInfo(true);
    Append(out, " component %08x\n", unsigned(component.GetTypeIdentifier()));
    for (int32_t i = 0; cells != nullptr && i < description->fieldCount; ++i) {
        AppendCell(out, description->fields[i].type, cells[i]);
    }
    KS::DestroyFields(cells, description);
}

// Every object's fixed fields, name, variables and components.
std::string Describe(const std::vector<Handle<GameObject>>& objects)
{
    std::string out;
    for (const Handle<GameObject>& object : objects) {
        const KS::Vector2 position = object->GetLocalPosition();
        const KS::Vector2 scale = object->GetLocalScale();
        const KS::Vector2 pivot = object->GetPivotOffset();
        // Objects are printed in list order with their own and their parent's identifier, so a
        // changed order or a lost parent link makes the texts differ as surely as a changed value.
        Append(out, "object %llu in %llu at %a %a %a scale %a %a pivot %a %a layer %d flags %llx %d%d%d\n",
               (unsigned long long)object->GetIdentifier(), (unsigned long long)object->GetParentIdentifier(),
               double(position.x), double(position.y), double(object->GetLocalRotation()), double(scale.x),
               double(scale.y), double(pivot.x), double(pivot.y), object->GetLayer(),
               (unsigned long long)object->GetFlags(), int(object->GetEnabledFlag()), int(object->GetInheritRotation()),
               int(object->GetLocked()));
        out += " " + Text(object->GetName()) + " in " + Text(object->GetLayerPath()) + "\n";
        Append(out, " bounds %zu\n", object->GetBounds().points.size());
        // An object may have no variable database, and then adds no variable lines.
        if (object->GetVariables().Valid()) {
            std::vector<KS::VariableRecord> variables;
            object->GetVariables()->GetNamesAndEmptyFolders(variables);
            for (const KS::VariableRecord& variable : variables) {
                Append(out, " variable %llu %a ", (unsigned long long)variable.id,
                       object->GetVariables()->Get(variable.id));
                out += std::string(variable.name != nullptr ? variable.name : "") + "\n";
            }
        }
        for (const Handle<KS::GameComponent>& component : object->GetComponentList()) {
            AppendFields(out, *component);
        }
    }
    return out;
}

// Reads the objects of a file's bytes, linked, and writes them again.
class Rewriter {
public:
    // Only a reference is kept, so the scene has to outlive the rewriter. The test declares the
    // scene first, which makes it the later one to be destroyed.
    explicit Rewriter(const ComponentScene& scene) : mScene(scene) {}
    ~Rewriter() { Release(); }

    std::vector<uint8_t> Rewrite(const uint8_t* bytes, size_t size)
    {
        // The objects of the previous call are let go before new ones are read, so the two sets,
        // which carry the same content, are not held together.
        Release();
        Handle<Archive> archive = SceneFile::Decode(bytes, size, mScene.Pool());
        EXPECT_TRUE(archive.Valid());
        // The expectation above only records a failure, and a fatal one cannot be used in a
        // function that returns a value, hence the explicit exit with no bytes.
        if (!archive.Valid()) {
            return {};
        }
        mObjects = SceneFile::ReadObjects(archive, mScene.Pool());
        // Parents are linked in a second pass because the finder searches the complete list, so a
        // child may come before its parent in the file.
        SceneFile::ConnectParents(mObjects, KS::ListGameObjectFinder(mObjects));
        Handle<Archive> written = mScene.Make<Archive>();
        SceneFile::WriteObjects(written, mObjects, false);
        KS::ByteBuffer encoded;
        EXPECT_TRUE(written->EncodeBuffer(encoded));
        // Copies the bytes out, as the buffer ends with this function.
        return {encoded.Data(), encoded.Data() + encoded.Size()};
    }

    std::string Objects() const { return Describe(mObjects); }

private:
    void Release()
    {
        // The links between objects are cut first; clearing the list alone would drop only the
        // handles held here.
        for (const Handle<GameObject>& object : mObjects) {
            object->BreakFromHierarchy();
        }
        mObjects.clear();
    }

    const ComponentScene& mScene;
    std::vector<Handle<GameObject>> mObjects;
};

// The sample's files were written with every field, those at their defaults
// too; a save now leaves the defaults out. Both must read to the same
// objects (every field as the inspector shows it), and what the rewrite's
// objects write is the rewrite again, byte for byte.
TEST(SampleSceneFileRewriteTest, StoredFilesAndTheirRewritesReadToTheSameObjects)
{
    ComponentScene scene(KS::AppRoot::kModePlayer, KS_SAMPLE_SOURCE_FOLDER);
    Rewriter rewriter(scene);
    size_t files = 0;
    for (const auto& item : std::filesystem::directory_iterator(KS_SAMPLE_SOURCE_FOLDER)) {
        if (item.path().extension() != ".sne") {
            continue;
        }
        SCOPED_TRACE(item.path().filename().string());
        ++files;
        const std::vector<uint8_t> stored = FileBytes(item.path());
        const std::vector<uint8_t> rewritten = rewriter.Rewrite(stored.data(), stored.size());
        // Taken now because the second Rewrite below discards these objects; the text is what
        // remains of the first read.
        const std::string objects = rewriter.Objects();
        EXPECT_NE(objects, "");
        EXPECT_LT(rewritten.size(), stored.size());
        // The second pass starts from the rewritten bytes, so equal output means that writing has
        // settled after one round.
        const std::vector<uint8_t> again = rewriter.Rewrite(rewritten.data(), rewritten.size());
        EXPECT_EQ(rewriter.Objects(), objects);
        EXPECT_TRUE(again == rewritten) << "the rewrite writes other bytes again";
    }
    // Without this the test would pass on a folder that holds no .sne file, having compared
    // nothing.
    EXPECT_GT(files, 0u);
}

} // namespace
