/*
 * Keeps a project's export targets in one vector of records and looks each of them up by
 * identifier with a linear search. The public getters and setters are thin layers over Find: plain
 * values are read or written in the record, while texts go through Text and SetText, which take a
 * pointer to the member they work on. Texts are shared handles into a pool, so copying a list
 * takes Duplicate rather than a plain copy. A separate static part translates between type
 * numbers, display names and platform keys through one table.
 */
#include "project/ExportPackageList.h"

#include <algorithm>
#include <strings.h>

#include "core/EngineUtilities.h"

namespace KS {

namespace {

// One row of the type table; the row's index is the type number, so rows must stay in the order of
// ExportPackageType.
struct TypeNames {
    const char* name;
    const char* platform;
};
// Type 0 is this build's native desktop game, at the index stored project files give it.
const TypeNames kTypeNames[] = {
    {"Linux", "linux"}, {"Windows", "windows"}, {"Web", "web"}, {"Console", "console"}, {"KestrineHub", "kestrinehub"},
};

// Checks both ends before indexing: with five rows, 4 gives the KestrineHub row, while 5 and -1
// give null.
const TypeNames* NamesOf(int32_t type)
{
    return type >= 0 && type < int32_t(std::size(kTypeNames)) ? &kTypeNames[type] : nullptr;
}

} // namespace

// Returns the identifier instead of the index, since deleting an earlier target shifts the indices
// of those after it. The text handles start null; SetText makes each string on its first write.
uint64_t ExportPackageList::CreateNewExportPackage()
{
    ExportPackage package;
    package.id = CreatePersistentIdentifier();
    // Growing the vector may move the records, so a pointer obtained from Find must not be kept
    // across this call.
    mPackages.push_back(package);
    return package.id;
}

// The vector copy first duplicates the handles, which still point at this list's strings; the loop
// then swaps each for a string in the new pool. A text field added to ExportPackage must join the
// list of members here, or SetText on one list would change the text of the other.
ExportPackageList ExportPackageList::Duplicate(int32_t pool) const
{
    ExportPackageList copy(pool);
    copy.mPackages = mPackages;
    for (ExportPackage& package : copy.mPackages) {
        for (Handle<StringObject> ExportPackage::*field :
             {&ExportPackage::signingIdentity, &ExportPackage::notarizationProfile, &ExportPackage::name,
              &ExportPackage::startScenePath, &ExportPackage::externalDeploymentAddress}) {
            package.*field = StringObject::CopyInto(package.*field, pool);
        }
    }
    return copy;
}

// Append accepts a record without comparing identifiers, so if two share one, the first in the
// vector is the one found. The pointer goes stale once a target is added or deleted.
ExportPackageList::ExportPackage* ExportPackageList::Find(uint64_t id)
{
    auto found = std::find_if(mPackages.begin(), mPackages.end(), [id](const ExportPackage& p) { return p.id == id; });
    return found != mPackages.end() ? &*found : nullptr;
}

const ExportPackageList::ExportPackage* ExportPackageList::Find(uint64_t id) const
{
    // The cast is sound because the other overload modifies nothing, and the result is handed on
    // as const.
    return const_cast<ExportPackageList*>(this)->Find(id);
}

// Find points into the vector's storage, so subtracting its start yields the index: the third
// target gives 2.
int32_t ExportPackageList::FindExportPackage(uint64_t id) const
{
    const ExportPackage* package = Find(id);
    return package != nullptr ? int32_t(package - mPackages.data()) : -1;
}

void ExportPackageList::DeleteExportPackage(uint64_t id)
{
    int32_t index = FindExportPackage(id);
    // An unknown identifier gives -1, which would form an iterator before the start of the vector.
    if (index >= 0) {
        mPackages.erase(mPackages.begin() + index);
    }
}

// The pointer is borrowed from the string object. A string that was set to empty still counts as
// set, so it is returned instead of the fallback.
const char* ExportPackageList::Text(uint64_t id, Handle<StringObject> ExportPackage::*field,
                                    const char* fallback) const
{
    const ExportPackage* package = Find(id);
    return package != nullptr && (package->*field).Valid() ? (package->*field)->CString() : fallback;
}

// An existing string is changed in place, which shows through each handle to the same object; a
// null handle gets a new string in the list's pool.
void ExportPackageList::SetText(uint64_t id, Handle<StringObject> ExportPackage::*field, const char* text)
{
    ExportPackage* package = Find(id);
    if (package == nullptr) {
        return;
    }
    Handle<StringObject>& value = package->*field;
    if (value.Valid()) {
        value->Set(text);
    } else {
        value = StringObject::CreateFromCString(text, mPool);
    }
}

int32_t ExportPackageList::GetExportPackageType(uint64_t id) const
{
    const ExportPackage* package = Find(id);
    // The fallback equals the type a new record starts with.
    return package != nullptr ? package->type : kWindows;
}

void ExportPackageList::SetExportPackageType(uint64_t id, int32_t type)
{
    if (ExportPackage* package = Find(id)) {
        package->type = type;
    }
}

// The null fallback lets a caller tell a target without a name from one whose name was set to
// empty text.
const char* ExportPackageList::GetExportPackageName(uint64_t id) const
{
    return Text(id, &ExportPackage::name, nullptr);
}

void ExportPackageList::SetExportPackageName(uint64_t id, const char* name)
{
    SetText(id, &ExportPackage::name, name);
}

ExportQualitySettings ExportPackageList::GetExportPackageQualitySettings(uint64_t id) const
{
    const ExportPackage* package = Find(id);
    // An unknown identifier answers default settings: no clamping and a maximum dimension of 0.
    return package != nullptr ? package->qualitySettings : ExportQualitySettings();
}

void ExportPackageList::SetExportPackageQualitySettings(uint64_t id, const ExportQualitySettings& settings)
{
    if (ExportPackage* package = Find(id)) {
        package->qualitySettings = settings;
    }
}

bool ExportPackageList::GetExportPackageSignEnabled(uint64_t id) const
{
    const ExportPackage* package = Find(id);
    return package != nullptr && package->signEnabled;
}

void ExportPackageList::SetExportPackageSignEnabled(uint64_t id, bool enabled)
{
    if (ExportPackage* package = Find(id)) {
        package->signEnabled = enabled;
    }
}

const char* ExportPackageList::GetExportPackageSigningIdentity(uint64_t id) const
{
    return Text(id, &ExportPackage::signingIdentity, "");
}

void ExportPackageList::SetExportPackageSigningIdentity(uint64_t id, const char* identity)
{
    SetText(id, &ExportPackage::signingIdentity, identity);
}

bool ExportPackageList::GetExportPackageNotarizeEnabled(uint64_t id) const
{
    const ExportPackage* package = Find(id);
    return package != nullptr && package->notarizeEnabled;
}

void ExportPackageList::SetExportPackageNotarizeEnabled(uint64_t id, bool enabled)
{
    if (ExportPackage* package = Find(id)) {
        package->notarizeEnabled = enabled;
    }
}

const char* ExportPackageList::GetExportPackageNotarizationProfile(uint64_t id) const
{
    return Text(id, &ExportPackage::notarizationProfile, "");
}

void ExportPackageList::SetExportPackageNotarizationProfile(uint64_t id, const char* profile)
{
    SetText(id, &ExportPackage::notarizationProfile, profile);
}

uint32_t ExportPackageList::GetExportPackageSteamAppID(uint64_t id) const
{
    const ExportPackage* package = Find(id);
    return package != nullptr ? package->steamAppID : 0;
}

void ExportPackageList::SetExportPackageSteamAppID(uint64_t id, uint32_t steamAppID)
{
    if (ExportPackage* package = Find(id)) {
        package->steamAppID = steamAppID;
    }
}

const char* ExportPackageList::GetExportPackageStartScenePath(uint64_t id) const
{
    // Null means no override was set. Project::GetStartScenePath reads the same field from the
    // first record and treats empty text as no override too.
    return Text(id, &ExportPackage::startScenePath, nullptr);
}

void ExportPackageList::SetExportPackageStartScenePath(uint64_t id, const char* path)
{
    SetText(id, &ExportPackage::startScenePath, path);
}

const char* ExportPackageList::GetExternalDeploymentAddress(uint64_t id) const
{
    return Text(id, &ExportPackage::externalDeploymentAddress, "");
}

void ExportPackageList::SetExternalDeploymentAddress(uint64_t id, const char* address)
{
    SetText(id, &ExportPackage::externalDeploymentAddress, address);
}

const char* ExportPackageList::GetExportPackagePlatform(int32_t type)
{
    const TypeNames* names = NamesOf(type);
    return names != nullptr ? names->platform : "";
}

const char* ExportPackageList::GetExportPackageTypeName(int32_t type)
{
    const TypeNames* names = NamesOf(type);
    return names != nullptr ? names->name : "";
}

// Reverses the two lookups above by comparing against both columns of each row, so "Web" and "WEB"
// both give 2.
int32_t ExportPackageList::FindExportPackageType(const char* nameOrPlatform)
{
    // strcasecmp must not be given a null pointer.
    if (nameOrPlatform == nullptr) {
        return -1;
    }
    // The native type was called by the desktop it first ran on.
    if (strcasecmp(nameOrPlatform, "macos") == 0) {
        return kLinux;
    }
    for (int32_t type = 0; type < int32_t(std::size(kTypeNames)); ++type) {
        if (strcasecmp(nameOrPlatform, kTypeNames[type].name) == 0 ||
            strcasecmp(nameOrPlatform, kTypeNames[type].platform) == 0) {
            return type;
        }
    }
    return -1;
}

} // namespace KS
