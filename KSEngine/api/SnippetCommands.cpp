#include "api/SnippetCommands.h"

#include <string>
#include <vector>

#include "api/CommandContext.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetPathGuard.h"
#include "core/DebugManager.h"
#include "core/PosixPath.h"
#include "core/RootServices.h"
#include "scene/GameObject.h"
#include "scene/SnippetAsset.h"
#include "scene/SnippetComponent.h"

namespace {

using KS::AssetDatabase;
using KS::GameObject;
using KS::Handle;
using KS::SnippetAsset;
using KS::SnippetComponent;

constexpr const char* kExtension = ".snip";

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::char_traits<char>::length(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The snippet an object is part of; null when none or its asset is gone.
Handle<SnippetAsset> SnippetOf(const GameObject& object)
{
    Handle<SnippetComponent> component = object.GetComponent<SnippetComponent>();
    return component.Valid() ? component->GetAsset() : Handle<SnippetAsset>();
}

// The object's name as one file-name part: separators and control bytes
// become '_', so a name cannot climb out of the folder asked for. Empty for
// a name that still makes no file ("", ".", "..").
std::string FileNamePart(const Handle<KS::StringObject>& name)
{
    std::string part = name.Valid() ? name->CString() : "";
    for (char& c : part) {
        if (IsSeparator(c) || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '_';
        }
    }
    return part == "." || part == ".." ? std::string() : part;
}

// Where a snippet asked for at path is written, project-relative; empty,
// with why, when it may not be: a path that leads outside the project folder
// once links are followed, or into the engine's own assets.
std::string SnippetPath(const AssetDatabase& assets, const char* path, const GameObject& object, std::string& why)
{
    const char* asked = path != nullptr ? path : "";
    std::string relative = assets.ConvertToRelativePath(asked);
    // An outside path would be looked for (and reported) before it is refused.
    if (assets.mRootFolder.empty() || !assets.IsPathPermitted(asked)) {
        why = "it is outside the project folder";
        return std::string();
    }
    if (!EndsWith(relative, kExtension)) {
        if (!relative.empty() && !IsSeparator(relative.back())) {
            // Beside an existing asset; anything else names a folder.
            if (assets.AssetExists(asked)) {
                const size_t slash = relative.find_last_of("/\\");
                relative = slash == std::string::npos ? std::string() : relative.substr(0, slash);
            }
            if (!relative.empty()) {
                relative += '/';
            }
        }
        const std::string name = FileNamePart(object.GetName());
        if (name.empty()) {
            why = "the object's name makes no file name";
            return std::string();
        }
        relative += name + kExtension;
    }
    const std::string normalized = KS::AssetPathGuard::Normalize(relative);
    const KS::AssetPathGuard guard;
    if (AssetDatabase::IsAbsolutePath(normalized.c_str()) || normalized == ".." || normalized.starts_with("../") ||
        !guard.IsPermitted(assets.ConvertToAbsolutePath(normalized.c_str()), assets.mRootFolder, std::string())) {
        why = "it is outside the project folder";
        return std::string();
    }
    if (AssetDatabase::IsInternalPath(normalized.c_str())) {
        why = "the engine's own assets cannot be written";
        return std::string();
    }
    return normalized;
}

// Removes every snippet component of the object, from the last one.
void RemoveSnippetComponents(GameObject& object)
{
    for (int32_t i = object.GetComponentCount() - 1; i >= 0; --i) {
        const Handle<KS::GameComponent>& component = object.GetComponentList()[size_t(i)];
        if (component.Valid() && component->GetTypeIdentifier() == SnippetComponent::kTypeIdentifier) {
            object.DestroyComponent(i);
        }
    }
}

} // namespace

extern "C" {

const char* GetSnippetPath(uint64_t objectID)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    Handle<SnippetAsset> snippet = object.Valid() ? SnippetOf(*object) : Handle<SnippetAsset>();
    return snippet.Valid() ? snippet->GetPath() : nullptr;
}

void BreakSnippetConnection(uint64_t objectID)
{
    KS::Command::Event("Object_break_snippet_connection");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    if (!object.Valid()) {
        return;
    }
    // A stack of our own: hierarchies can be far deeper than the thread's.
    std::vector<Handle<GameObject>> pending{object};
    while (!pending.empty()) {
        Handle<GameObject> next = std::move(pending.back());
        pending.pop_back();
        RemoveSnippetComponents(*next);
        const std::vector<Handle<GameObject>>& children = next->GetChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (child->Valid()) {
                pending.push_back(*child);
            }
        }
    }
}

bool IsSnippetRoot(uint64_t objectID)
{
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    Handle<SnippetAsset> snippet = object.Valid() ? SnippetOf(*object) : Handle<SnippetAsset>();
    if (!snippet.Valid()) {
        return false;
    }
    const Handle<GameObject>& parent = object->GetParent();
    if (!parent.Valid()) {
        return true;
    }
    Handle<SnippetComponent> parentComponent = parent->GetComponent<SnippetComponent>();
    return parentComponent.Valid() && !parentComponent->GetAsset().Equal(snippet);
}

bool SaveObjectToSnippet(uint64_t objectID, const char* path)
{
    KS::Command::Event("Object_save_to_snippet");
    Handle<GameObject> object = KS::Command::Resolve<GameObject>(objectID);
    Handle<AssetDatabase> assets = KS::RootServices::Current().Get<AssetDatabase>();
    if (!object.Valid() || !assets.Valid()) {
        return false;
    }
    std::string why;
    const std::string target = SnippetPath(*assets, path, *object, why);
    Handle<SnippetAsset> snippet;
    if (!target.empty()) {
        if (Handle<KS::Asset> present = assets->GetAsset(target.c_str());
            present.Valid() && dynamic_cast<SnippetAsset*>(present.Get()) == nullptr) {
            why = "another kind of asset has that path";
        } else {
            snippet = assets->GetOrCreateAsset<SnippetAsset>(target.c_str());
        }
    }
    if (!snippet.Valid()) {
        KS::DebugManager::ReportDesignerError(assets->GetPool(), "** Snippet \"%s\" was not saved: %s.",
                                              path != nullptr ? path : "", why.empty() ? "no asset" : why.c_str());
        return false;
    }
    snippet->ArchiveObjectHierarchy(object);
    // A folder named in the path that is not there yet is made, inside the project.
    const std::string absolute = assets->ConvertToAbsolutePath(target.c_str());
    KS::PosixPath::MakeFolders(absolute.substr(0, absolute.find_last_of('/')).c_str());
    return assets->SaveAsset(snippet);
}

} // extern "C"
