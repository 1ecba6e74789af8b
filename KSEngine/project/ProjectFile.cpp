/*
 * Saves a project's settings as one tagged binary archive and loads them back. Save builds the
 * whole archive in memory through the Write functions, encodes it and hands the bytes to the
 * storage; Load decodes the bytes and runs the matching Read functions into the same project
 * fields. The two halves share the tags, widths and word order below, so a change to one side
 * needs the same change on the other. An export identifier of 0 means the editor's own copy, while
 * another value writes a copy reduced to that one export target. Parent -1 places an entry at the
 * root of the archive.
 */
#include "project/ProjectFile.h"

#include <bit>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "assets/AssetImportSettings.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/DebugManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/StorageInterface.h"
#include "core/StringObject.h"
#include "core/TimeManager.h"
#include "core/TypeMap.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "input/InputManager.h"
#include "project/AchievementManager.h"
#include "project/Project.h"
#include "project/SharedSessionData.h"

namespace KS {

namespace {

// Both the writer and the reader look entries up by these values. Changing one makes the entry in
// existing files unfindable, and the setting then silently keeps its default or current value.
constexpr int32_t kSystemVariablesTag = 'SYSV';
constexpr int32_t kScreenTag = 'SCRN';
constexpr int32_t kPlaytestPeerTag = 'EPEP';
constexpr int32_t kGridTag = 'GRID';
constexpr int32_t kAntiAliasingTag = 'ANTI';
constexpr int32_t kAnalyticsTag = 'AENA';
constexpr int32_t kMcpEnabledTag = 'MCPE';
constexpr int32_t kMcpPortTag = 'MCPP';
constexpr int32_t kImportSettingsTag = 'IMPT';
constexpr int32_t kImportPathTag = 'IPTH';
constexpr int32_t kClockListTag = 'TLST';
constexpr int32_t kClockTag = 'TMID';
constexpr int32_t kClockScaleTag = 'TSCL';
constexpr int32_t kClockNameTag = 'TNAM';
constexpr int32_t kButtonListTag = 'BTTN';
constexpr int32_t kButtonTag = 'BENT';
constexpr int32_t kAxisListTag = 'AXIS';
constexpr int32_t kAxisTag = 'AENT';
constexpr int32_t kChannelListTag = 'CHAL';
constexpr int32_t kChannelTag = 'CHAE';
constexpr int32_t kChannelIndexTag = 'CHNI';
constexpr int32_t kChannelColorTag = 'CHNC';
constexpr int32_t kChannelNameTag = 'CHNN';
constexpr int32_t kLastChannelTag = 'NIDX';
constexpr int32_t kExportTargetsTag = 'EPRT';
constexpr int32_t kExportTargetTag = 'EPKG';
constexpr int32_t kExportTypeTag = 'EPTY';
// Only read, never written: WriteExportTargets stores the type under kExportTypeTag, so a target
// moves to the current numbering the next time the project is saved.
constexpr int32_t kLegacyExportTypeTag = 'TYPE';
// Appears in two places: under each export target today, and once at the root in older files.
// ReadExportTargets picks the place by whether the target list exists.
constexpr int32_t kSteamAppTag = 'STID';
constexpr int32_t kClampTag = 'CLMP';
constexpr int32_t kMaxDimensionTag = 'IMAX';
constexpr int32_t kExportNameTag = 'EPNM';
constexpr int32_t kExportStartSceneTag = 'EPFS';
constexpr int32_t kDeploymentTag = 'EPAD';
constexpr int32_t kSignTag = 'EPSG';
constexpr int32_t kNotarizeTag = 'EPNZ';
constexpr int32_t kSigningIdentityTag = 'EPSI';
constexpr int32_t kNotarizationProfileTag = 'EPNP';
// Shared by button and axis entries, as is kControllerTag. Such repeated tags must be read through
// the Child helpers, because FirstPayload would return the first entry's value for all of them.
constexpr int32_t kIdentifierTag = 'IDEN';
constexpr int32_t kControllerTag = 'INDX';

// Older files numbered the export types from a "computer" type 0.
constexpr int32_t LEGACY_EXPORT_TYPE_COMPUTER = 0;

// The text settings and their entries, in the order the file holds them.
struct TextEntry {
    int32_t tag;
    // A pointer to member, so the same row serves WriteSettings for reading the field and
    // ReadSettings for replacing it.
    Handle<StringObject> Project::*field;
};
// A new row here is both saved and loaded without further code.
const TextEntry kTextEntries[] = {
    {'TITL', &Project::mTitle},
    {'CMPY', &Project::mCompany},
    {'COPY', &Project::mCopyright},
    {'STRT', &Project::mStartScenePath},
};

// Writing ---------------------------------------------------------------------

int32_t AddWords(Archive& archive, int32_t type, int32_t parent, std::initializer_list<uint32_t> words)
{
    // Room for four words and no more, with no check in the loop. The screen record and the
    // channel color use all four, so a longer list needs a larger buffer first.
    uint8_t bytes[16];
    size_t size = 0;
    for (uint32_t word : words) {
        // The byte order is fixed, so files move between machines: 1920 is 0x780 and is stored as
        // 80 07 00 00 on each of them.
        StoreLittleEndian32(bytes + size, word);
        size += 4;
    }
    return archive.Add(type, parent, bytes, size, true);
}

int32_t AddWide(Archive& archive, int32_t type, int32_t parent, uint64_t value)
{
    // Identifiers and input masks take this 8-byte form. ChildWide asks for the same width, so a
    // value written with AddWords could not be read back through it.
    uint8_t bytes[8];
    StoreLittleEndian64(bytes, value);
    return archive.Add(type, parent, bytes, sizeof bytes, true);
}

int32_t AddBool(Archive& archive, int32_t type, int32_t parent, bool value)
{
    // Stores an explicit 0 or 1 instead of copying the bool's own memory, which keeps the record
    // at one byte whatever the size of bool is.
    const uint8_t byte = value ? 1 : 0;
    return archive.Add(type, parent, &byte, 1, true);
}

// Nothing for a null or empty text.
void AddText(const Handle<Archive>& archive, int32_t type, int32_t parent, const Handle<StringObject>& text)
{
    // The handle must be tested before CString is called through it.
    if (text.Valid()) {
        CopyStringToArchive(archive, type, text->CString(), parent);
    }
}

// Reading: every record is checked against its width before it is read -------

// The first entry of the type anywhere in the archive.
const uint8_t* FirstPayload(const Archive& archive, int32_t type, size_t size)
{
    // A missing entry gives null just as one that fails the width check does, so callers need a
    // single null test and can leave the setting as it was.
    return GetArchivePayload(archive, archive.GetID(type, 0), size);
}

// Searches only below the given parent, which is what keeps the fields of neighbouring entries
// with the same tags apart.
const uint8_t* ChildPayload(const Archive& archive, int32_t parent, int32_t type, size_t size)
{
    return GetArchivePayload(archive, archive.FindChildIDByType(type, parent), size);
}

// The fallback stands in for a missing record, so a caller that must tell "missing" from a real
// value has to use ChildPayload or pass a value it will reject.
uint32_t ChildWord(const Archive& archive, int32_t parent, int32_t type, uint32_t fallback)
{
    const uint8_t* bytes = ChildPayload(archive, parent, type, 4);
    return bytes != nullptr ? LoadLittleEndian32(bytes) : fallback;
}

// A missing record reads as 0, which for a mask means no bits set.
uint64_t ChildWide(const Archive& archive, int32_t parent, int32_t type)
{
    const uint8_t* bytes = ChildPayload(archive, parent, type, 8);
    return bytes != nullptr ? LoadLittleEndian64(bytes) : 0;
}

// Any nonzero byte counts as true, and a missing record as false.
bool ChildBool(const Archive& archive, int32_t parent, int32_t type)
{
    const uint8_t* bytes = ChildPayload(archive, parent, type, 1);
    return bytes != nullptr && *bytes != 0;
}

// The pool is passed in because the text does not always belong to the project: ReadInput creates
// its names in the input manager's pool.
Handle<StringObject> ChildText(const Archive& archive, int32_t parent, int32_t type, int32_t pool)
{
    return StringObject::CreateFromStdString(GetArchiveText(archive, archive.FindChildIDByType(type, parent)), pool);
}

int32_t ConvertLegacyExportType(int32_t legacy)
{
    // For example a stored 1 becomes kWeb and 3 becomes kKestrineHub, while 0 and an unknown 9
    // both become kWindows.
    switch (legacy) {
    case 1:
        return ExportPackageList::kWeb;
    case 2:
        return ExportPackageList::kConsole;
    case 3:
        return ExportPackageList::kKestrineHub;
    default:  // LEGACY_EXPORT_TYPE_COMPUTER and anything unknown
        return ExportPackageList::kWindows;
    }
}

// Calls use(entry) for each child of the list entry that has the entry type.
template <typename Use>
void ForEachEntryOfType(const Archive& archive, int32_t list, int32_t entryType, Use use)
{
    // The test for a negative list sits in the loop condition, so callers can pass the result of
    // GetID directly and an absent list simply yields no calls.
    for (int32_t n = 0; list >= 0 && n < archive.GetChildCount(list); ++n) {
        if (archive.GetChildType(list, n) == entryType) {
            use(archive.GetChildID(list, n));
        }
    }
}

} // namespace

// Saving ----------------------------------------------------------------------

bool ProjectFile::Save(const Project& project, const char* path, const Handle<StorageInterface>& storage,
                       uint64_t exportIdentifier)
{
    // Checked before anything is built, since both the encode error and the storage call use the
    // path.
    if (path == nullptr || !storage.Valid()) {
        KS_ERROR("Project not saved: no path or no storage");
        return false;
    }
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(project.GetPool()));
    // Passed on to the variables and lists, which do their own writing for an export.
    const bool forExport = exportIdentifier != 0;
    project.mVariables->Serialize(archive, -1, forExport);
    // System variables go below their own marker because the project's variables are written at
    // the root. Load finds them again through this marker, so the two sets stay separate.
    project.mSystemVariables->Serialize(archive, archive->AddMarker(kSystemVariablesTag, -1), forExport);
    project.mLists->Serialize(archive, -1, forExport);
    // Session data is optional: a pool without it adds nothing here, and Load makes the same test
    // before reading.
    if (Handle<SharedSessionData> shared = SharedSessionData::OfPool(project.GetPool()); shared.Valid()) {
        shared->Serialize(archive, -1);
    }
    WriteSettings(project, archive, exportIdentifier);
    Handle<AchievementManager> achievements = RootServices::Of<AchievementManager>(project.GetPool());
    if (achievements.Valid()) {
        achievements->Serialize(archive, -1);
    } else {
        archive->AddMarker(AchievementManager::kListTag, -1);  // no achievements without a manager
    }
    WriteImportSettings(project, archive);
    WriteClocks(project, archive);
    WriteInput(project, archive);
    WriteChannels(project, archive);
    // Written even when there are no channels, so the position of the channel search survives on
    // its own.
    AddWords(*archive, kLastChannelTag, -1, {uint32_t(project.mLastChannelIndex)});
    WriteExportTargets(project, archive, exportIdentifier);

    ByteBuffer bytes;
    // Encoding is finished before the storage is touched, so a failure here leaves the file on
    // disk unchanged.
    if (!archive->EncodeBuffer(bytes)) {
        KS_ERROR("Project not saved: cannot encode %s", path);
        return false;
    }
    // The storage writes a new file beside the old one and renames it over.
    bool saved = storage->Save(path, bytes.Data(), bytes.Size());
    if (!saved) {
        // The storage has logged the full path; the designer knows the project file by its name.
        const char* slash = std::strrchr(path, '/');
        // With a path such as "games/demo/main.proj" the message shows "main.proj"; without a
        // slash the whole path is shown.
        DebugManager::ReportDesignerError(project.GetPool(),
                                          "** The project file \"%s\" could not be saved; the file on disk was left "
                                          "as it was.",
                                          slash != nullptr ? slash + 1 : path);
    }
    return saved;
}

void ProjectFile::WriteSettings(const Project& project, const Handle<Archive>& archive, uint64_t exportIdentifier)
{
    // ReadSettings takes these words by offset: width at 0, height at 4, origin at 8, resize
    // behavior at 12. A 1920 by 1080 stage starts with 80 07 00 00 38 04 00 00. Reordering them
    // would still load, but into the wrong fields.
    AddWords(*archive, kScreenTag, -1,
             {uint32_t(project.mStageWidth), uint32_t(project.mStageHeight), uint32_t(project.mOriginLocation),
              uint32_t(project.mResizeBehavior)});
    for (const TextEntry& text : kTextEntries) {
        AddText(archive, text.tag, -1, project.*text.field);
    }
    // Written whenever set, so a project without a start scene keeps its endpoint.
    if (exportIdentifier == 0) {
        // An export copy leaves the endpoint out; only the editor's own save carries it.
        AddText(archive, kPlaytestPeerTag, -1, project.mPlaytestPeerEndpoint);
    }
    AddWords(*archive, kGridTag, -1, {uint32_t(project.mRulerUnits), uint32_t(project.mGridUnits)});
    AddBool(*archive, kAntiAliasingTag, -1, project.mAntiAliasing);
    // Written as the raw byte, not through AddBool, so values other than 0 and 1 survive.
    // ReadSettings likewise assigns the byte without turning it into a flag.
    archive->Add(kAnalyticsTag, -1, &project.mAnalyticsEnabled, 1, true);
    AddBool(*archive, kMcpEnabledTag, -1, project.mMcpEnabled);
    AddWords(*archive, kMcpPortTag, -1, {uint32_t(project.mMcpPort)});
}

void ProjectFile::WriteImportSettings(const Project& project, const Handle<Archive>& archive)
{
    // Held until the function returns, so the map cannot change under this mutex between the empty
    // test and the end of the loop.
    ScopedObjectMutex lock(project.mImportSettingsMutex);
    if (project.mImportSettings.empty()) {
        return;
    }
    int32_t list = archive->AddMarker(kImportSettingsTag, -1);
    for (const auto& [path, settings] : project.mImportSettings) {
        // The length includes the terminating zero, hence the + 1: a path of 9 characters is
        // stored as 10 bytes.
        int32_t entry = archive->Add(kImportPathTag, list, path.c_str(), path.size() + 1, true);
        // The settings become a child of the path entry. ReadImportSettings takes the type of that
        // first child as the kind of object to create, so nothing else may be added to the entry
        // before it.
        settings->Serialize(archive, entry);
    }
}

void ProjectFile::WriteClocks(const Project& project, const Handle<Archive>& archive)
{
    int32_t list = archive->AddMarker(kClockListTag, -1);
    // Starts at 1 because slot 0 holds the default clock, which is not stored. ResetClocks runs
    // before the read on loading, and stored clocks are appended after it.
    for (size_t index = 1; index < project.mClocks.size(); ++index) {
        const Project::ClockRecord& clock = project.mClocks[index];
        int32_t entry = AddWide(*archive, kClockTag, list, clock.id);
        // Stores the exact bits of the float, so no rounding creeps in over repeated saves: a
        // scale of 1.0 is 0x3F800000 and comes back as exactly 1.0.
        AddWords(*archive, kClockScaleTag, entry, {std::bit_cast<uint32_t>(clock.timeScale)});
        if (clock.name.Valid()) {
            CopyStringToArchive(archive, kClockNameTag, clock.name, entry);
        }
    }
}

void ProjectFile::WriteInput(const Project& project, const Handle<Archive>& archive)
{
    // Buttons and axes live in the pool's input manager, not in the project. Without a manager
    // neither list is written, and ReadInput accepts their absence.
    Handle<InputManager> input = RootServices::Of<InputManager>(project.GetPool());
    if (!input.Valid()) {
        return;
    }
    if (input->GetVirtualButtonCount() > 0) {
        int32_t list = archive->AddMarker(kButtonListTag, -1);
        for (int index = 0; index < input->GetVirtualButtonCount(); ++index) {
            // The index only walks the registry. What identifies the button in the file is its id,
            // which is written below.
            const InputManager::VirtualButton& button =
                input->GetRegisteredVirtualButton(input->GetVirtualButtonIDByIndex(index));
            int32_t entry = archive->AddMarker(kButtonTag, list);
            AddWide(*archive, kIdentifierTag, entry, button.id);
            AddWords(*archive, kControllerTag, entry, {uint32_t(button.controller)});
            // The tags spelled out here and in the axis loop are repeated literally in ReadInput
            // and must be changed in both places.
            AddWide(*archive, 'BTNS', entry, button.buttons);
            AddWide(*archive, 'KEYS', entry, button.keys);
            AddWide(*archive, 'MOUS', entry, button.mouseButtons);
            // A full word, not a single byte, because ReadInput fetches it with ChildWord; the
            // axis invert flag below does use the one-byte form.
            AddWords(*archive, 'EXCL', entry, {uint32_t(button.requireAll)});
            CopyStringToArchive(archive, 'BNAM', button.name, entry);
        }
    }
    if (input->GetVirtualAxisCount() > 0) {
        int32_t list = archive->AddMarker(kAxisListTag, -1);
        for (int index = 0; index < input->GetVirtualAxisCount(); ++index) {
            const InputManager::VirtualAxis& axis =
                input->GetRegisteredVirtualAxis(input->GetVirtualAxisIDByIndex(index));
            int32_t entry = archive->AddMarker(kAxisTag, list);
            AddWide(*archive, kIdentifierTag, entry, axis.id);
            AddWords(*archive, kControllerTag, entry, {uint32_t(axis.controller)});
            AddWide(*archive, 'CAXS', entry, axis.axes);
            AddBool(*archive, 'INVT', entry, axis.invert);
            CopyStringToArchive(archive, 'ANAM', axis.name, entry);
        }
    }
}

void ProjectFile::WriteChannels(const Project& project, const Handle<Archive>& archive)
{
    // No list at all is written for an empty order. ReadChannels then returns early and keeps the
    // channels the project already has.
    if (project.mChannelOrder.empty()) {
        return;
    }
    int32_t list = archive->AddMarker(kChannelListTag, -1);
    // The order of the entries is the channel order, and the slot number is stored inside each
    // one. An order of 3, 0 writes slot 3 first and slot 0 second, and loading rebuilds both the
    // slots and that order.
    for (int32_t index : project.mChannelOrder) {
        const Project::ChannelDefinition& channel = project.mChannelSlots[size_t(index)];
        int32_t entry = archive->AddMarker(kChannelTag, list);
        AddWords(*archive, kChannelIndexTag, entry, {uint32_t(index)});
        // Red, green, blue and alpha as float bits, 16 bytes in all, which is the width
        // ReadChannels demands.
        AddWords(*archive, kChannelColorTag, entry,
                 {std::bit_cast<uint32_t>(channel.color.r), std::bit_cast<uint32_t>(channel.color.g),
                  std::bit_cast<uint32_t>(channel.color.b), std::bit_cast<uint32_t>(channel.color.a)});
        if (channel.name.Valid()) {
            CopyStringToArchive(archive, kChannelNameTag, channel.name, entry);
        }
    }
}

void ProjectFile::WriteExportTargets(const Project& project, const Handle<Archive>& archive,
                                     uint64_t exportIdentifier)
{
    // The list marker is written even if no target follows. ReadExportTargets takes a missing list
    // as the sign of an older file and would otherwise create Windows and Web targets that the
    // user had removed.
    int32_t list = archive->AddMarker(kExportTargetsTag, -1);
    for (const ExportPackageList::ExportPackage& target : project.mExportPackages.GetAll()) {
        // An export copy carries only the target being exported. With identifier 0 the test never
        // skips, so the editor's copy keeps them all.
        if (exportIdentifier != 0 && target.id != exportIdentifier) {
            continue;
        }
        // The identifier is the payload of the entry itself, not a child, so the reader can reject
        // an entry before looking at its fields.
        int32_t entry = AddWide(*archive, kExportTargetTag, list, target.id);
        AddWords(*archive, kExportTypeTag, entry, {uint32_t(target.type)});
        AddWords(*archive, kSteamAppTag, entry, {target.steamAppID});
        AddBool(*archive, kClampTag, entry, target.qualitySettings.clampImages);
        AddWords(*archive, kMaxDimensionTag, entry, {uint32_t(target.qualitySettings.maxImageDimension)});
        if (target.name.Valid()) {
            CopyStringToArchive(archive, kExportNameTag, target.name, entry);
        }
        // The scene a played export starts on, so an export copy needs it too.
        if (target.startScenePath.Valid() && target.startScenePath->Length() > 0) {
            AddText(archive, kExportStartSceneTag, entry, target.startScenePath);
        }
        // Signing and deployment stay in the editor's copy of the project.
        if (exportIdentifier == 0) {
            AddText(archive, kDeploymentTag, entry, target.externalDeploymentAddress);
            AddBool(*archive, kSignTag, entry, target.signEnabled);
            AddBool(*archive, kNotarizeTag, entry, target.notarizeEnabled);
            AddText(archive, kSigningIdentityTag, entry, target.signingIdentity);
            AddText(archive, kNotarizationProfileTag, entry, target.notarizationProfile);
        }
    }
}

// Loading ---------------------------------------------------------------------

bool ProjectFile::Load(Project& project, const char* path, const Handle<StorageInterface>& storage)
{
    // Together with the read, empty and decode tests below, these are the only ways to fail, and
    // they all come before the project is changed.
    if (path == nullptr || !storage.Valid()) {
        KS_ERROR("Project not loaded: no path or no storage");
        return false;
    }
    ByteBuffer bytes;
    if (!storage->Load(path, bytes)) {
        KS_ERROR("Project not loaded: cannot read %s", path);
        return false;
    }
    if (bytes.Empty()) {
        KS_ERROR("Project not loaded: %s is empty", path);
        return false;
    }
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(project.GetPool()));
    // Half a project is no project: a file that is no archive, or is cut
    // short, leaves every setting at its default and the load failed.
    if (!archive->DecodeBuffer(std::move(bytes))) {
        KS_ERROR("Project not loaded: %s is not a project file or is damaged", path);
        return false;
    }
    if (archive->GetCount(kSystemVariablesTag) > 0) {
        int32_t system = archive->FindChildIDByType(kSystemVariablesTag, -1);
        if (system >= 0) {
            project.mSystemVariables->Deserialize(archive, system, false);
        }
        // Runs after Deserialize so that the stored variables are in place first and only those
        // still absent need creating.
        project.CreateMissingSystemVariables();
    }
    if (archive->GetCount(VariableDatabase::kDatabaseTag) > 0) {
        project.mVariables->Deserialize(archive, -1, false);
    }
    // A file written before lists existed leaves the project without lists.
    project.mLists->Deserialize(archive, -1, Handle<GameObject>());
    if (Handle<SharedSessionData> shared = SharedSessionData::OfPool(project.GetPool()); shared.Valid()) {
        shared->Deserialize(archive, -1);
    }
    ReadSettings(project, *archive);
    Handle<AchievementManager> achievements = RootServices::Of<AchievementManager>(project.GetPool());
    if (achievements.Valid()) {
        achievements->Deserialize(*archive, -1);
    }
    ReadImportSettings(project, *archive);
    // Must come before ReadClocks, which only appends. Without the reset, clocks from before the
    // load would stay in the list beside the stored ones.
    project.ResetClocks();
    ReadClocks(project, *archive);
    ReadInput(project, *archive);
    ReadChannels(project, *archive);
    if (const uint8_t* last = FirstPayload(*archive, kLastChannelTag, 4)) {
        // The word is read back as signed, so a stored FF FF FF FF becomes -1, fails the range
        // test below and ends up as 0.
        int32_t index = int32_t(LoadLittleEndian32(last));
        // Out of range it would steer the next channel search outside the slots.
        project.mLastChannelIndex = index >= 0 && index < Project::kChannelCount ? index : 0;
    }
    ReadExportTargets(project, *archive);
    // Placed after ReadSettings, so it works from the loaded stage size and resize behavior.
    project.SyncViewportToDevice();
    // Missing or rejected single records do not fail the load; the Read functions skip them or use
    // a fallback.
    return true;
}

void ProjectFile::ReadSettings(Project& project, const Archive& archive)
{
    // All 16 bytes must be there before any field is set, so the four values change together or
    // not at all.
    if (const uint8_t* screen = FirstPayload(archive, kScreenTag, 16)) {
        project.mStageWidth = int32_t(LoadLittleEndian32(screen));
        project.mStageHeight = int32_t(LoadLittleEndian32(screen + 4));
        project.mOriginLocation = int32_t(LoadLittleEndian32(screen + 8));
        project.mResizeBehavior = int32_t(LoadLittleEndian32(screen + 12));
    }
    // New string objects: a play-mode copy of this project may share the old ones.
    for (const TextEntry& text : kTextEntries) {
        int32_t entry = archive.GetID(text.tag, 0);
        // Empty texts are not written by Save, so an absent tag leaves the field's current text in
        // place.
        if (entry >= 0) {
            project.*text.field = StringObject::CreateFromStdString(GetArchiveText(archive, entry), project.GetPool());
        }
    }
    if (int32_t entry = archive.GetID(kPlaytestPeerTag, 0); entry >= 0) {
        project.mPlaytestPeerEndpoint =
            StringObject::CreateFromStdString(GetArchiveText(archive, entry), project.GetPool());
    }
    if (const uint8_t* grid = FirstPayload(archive, kGridTag, 8)) {
        project.mRulerUnits = int32_t(LoadLittleEndian32(grid));
        project.mGridUnits = int32_t(LoadLittleEndian32(grid + 4));
    }
    // Both fields are bool members, which gives the pairs one common type and lets a single loop
    // handle them. An absent flag keeps its current value.
    for (const auto& [tag, field] : {std::pair{kAntiAliasingTag, &Project::mAntiAliasing},
                                     std::pair{kMcpEnabledTag, &Project::mMcpEnabled}}) {
        if (const uint8_t* flag = FirstPayload(archive, tag, 1)) {
            project.*field = *flag != 0;
        }
    }
    if (const uint8_t* flag = FirstPayload(archive, kAnalyticsTag, 1)) {
        project.mAnalyticsEnabled = *flag;
    }
    if (const uint8_t* port = FirstPayload(archive, kMcpPortTag, 4)) {
        project.mMcpPort = int32_t(LoadLittleEndian32(port));
    }
}

void ProjectFile::ReadImportSettings(Project& project, const Archive& archive)
{
    int32_t list = archive.GetID(kImportSettingsTag, 0);
    if (list < 0) {
        return;
    }
    for (int32_t n = 0; n < archive.GetChildCount(list); ++n) {
        int32_t entry = archive.GetChildID(list, n);
        // The first child names the settings kind, so an entry without children has nothing to
        // create.
        if (archive.GetChildCount(entry) == 0) {
            continue;
        }
        const std::string path = GetArchiveText(archive, entry);
        const int32_t type = archive.GetChildType(entry, 0);
        // Only settings kinds may be made here: any other registered type
        // would be created from the file and then used as settings.
        if (!AssetImportSettings::IsImportSettingsType(type)) {
            KS_ERROR("Import settings of %s refused: type %08x is not an import settings kind", path.c_str(),
                     unsigned(type));
            continue;
        }
        Handle<Object> created(TypeMap::CreateByType(type, project.GetPool()));
        // The cast gives null both for a failed creation and for an object of an unrelated class,
        // so one validity test covers the two.
        Handle<AssetImportSettings> settings(dynamic_cast<AssetImportSettings*>(created.Get()));
        if (!settings.Valid()) {
            continue;  // no class for the kind yet (logged by the type map), or a factory of another class
        }
        // Deserialize receives the settings entry itself, whereas Serialize was given its parent,
        // the path entry.
        settings->Deserialize(archive, archive.GetChildID(entry, 0));
        // Goes through the project's setter instead of touching mImportSettings directly, which
        // WriteImportSettings guards with a mutex.
        project.SetImportSettingsForFile(path.c_str(), settings);
    }
}

void ProjectFile::ReadClocks(Project& project, const Archive& archive)
{
    int32_t list = archive.GetID(kClockListTag, 0);
    if (list < 0) {
        return;
    }
    Handle<TimeManager> timeManager = RootServices::Of<TimeManager>(project.GetPool());
    for (int32_t n = 0; n < archive.GetChildCount(list); ++n) {
        int32_t entry = archive.GetChildID(list, n);
        const uint8_t* id = GetArchivePayload(archive, entry, 8);
        if (id == nullptr || LoadLittleEndian64(id) == 0) {
            continue;  // the default clock is never stored; a short id names no clock
        }
        Project::ClockRecord clock;
        clock.id = LoadLittleEndian64(id);
        clock.name = ChildText(archive, entry, kClockNameTag, project.GetPool());
        // Without a usable scale record the clock keeps the default scale of ClockRecord.
        if (const uint8_t* scale = ChildPayload(archive, entry, kClockScaleTag, 4)) {
            clock.timeScale = std::bit_cast<float>(LoadLittleEndian32(scale));
        }
        project.AppendClock(clock);
        // The project keeps its record even when no time manager exists. With one, the clock is
        // registered before its scale is set, since the scale is addressed by the clock's id.
        if (timeManager.Valid()) {
            timeManager->RegisterClock(clock.id);
            timeManager->SetTimeScale(clock.id, clock.timeScale);
        }
    }
}

void ProjectFile::ReadInput(const Project& project, const Archive& archive)
{
    Handle<InputManager> input = RootServices::Of<InputManager>(project.GetPool());
    if (!input.Valid()) {
        return;
    }
    // Entries of another type in the list are passed over, and a file without the list registers
    // nothing.
    ForEachEntryOfType(archive, archive.GetID(kButtonListTag, 0), kButtonTag, [&](int32_t entry) {
        InputManager::VirtualButton button;
        button.id = ChildWide(archive, entry, kIdentifierTag);
        button.controller = int32_t(ChildWord(archive, entry, kControllerTag, 0));
        button.buttons = ChildWide(archive, entry, 'BTNS');
        button.keys = ChildWide(archive, entry, 'KEYS');
        button.mouseButtons = ChildWide(archive, entry, 'MOUS');
        button.requireAll = int32_t(ChildWord(archive, entry, 'EXCL', 0));
        // Created in the input manager's pool because the manager, not the project, receives the
        // button.
        button.name = ChildText(archive, entry, 'BNAM', input->GetPool());
        input->RegisterVirtualButton(button);
    });
    ForEachEntryOfType(archive, archive.GetID(kAxisListTag, 0), kAxisTag, [&](int32_t entry) {
        InputManager::VirtualAxis axis;
        axis.id = ChildWide(archive, entry, kIdentifierTag);
        axis.controller = int32_t(ChildWord(archive, entry, kControllerTag, 0));
        axis.axes = ChildWide(archive, entry, 'CAXS');
        axis.invert = ChildBool(archive, entry, 'INVT');
        axis.name = ChildText(archive, entry, 'ANAM', input->GetPool());
        input->RegisterVirtualAxis(axis);
    });
}

void ProjectFile::ReadChannels(Project& project, const Archive& archive)
{
    int32_t list = archive.GetID(kChannelListTag, 0);
    if (list < 0) {
        return;
    }
    // Cleared only once a list is known to exist, then refilled in file order. Adding to the old
    // order would list channels the file does not name.
    project.mChannelOrder.clear();
    ForEachEntryOfType(archive, list, kChannelTag, [&](int32_t entry) {
        const uint8_t* indexBytes = ChildPayload(archive, entry, kChannelIndexTag, 4);
        // A missing index is replaced by kChannelCount, the first invalid slot, so the range test
        // rejects it as well. Comparing unsigned does the same for negative values: -1 turns into
        // 4294967295.
        const uint32_t index = indexBytes != nullptr ? LoadLittleEndian32(indexBytes) : uint32_t(Project::kChannelCount);
        if (index >= uint32_t(Project::kChannelCount)) {
            // Leaves only the callback for this entry; the walk goes on with the next channel.
            return;
        }
        Project::ChannelDefinition channel;
        // The file has no active flag: being listed is what makes a channel active.
        channel.active = true;
        if (const uint8_t* color = ChildPayload(archive, entry, kChannelColorTag, 16)) {
            channel.color = Color{std::bit_cast<float>(LoadLittleEndian32(color)),
                                  std::bit_cast<float>(LoadLittleEndian32(color + 4)),
                                  std::bit_cast<float>(LoadLittleEndian32(color + 8)),
                                  std::bit_cast<float>(LoadLittleEndian32(color + 12))};
        }
        channel.name = ChildText(archive, entry, kChannelNameTag, project.GetPool());
        project.mChannelSlots[index] = channel;
        project.mChannelOrder.push_back(int32_t(index));
    });
}

void ProjectFile::ReadExportTargets(Project& project, const Archive& archive)
{
    ExportPackageList& targets = project.mExportPackages;
    // Cleared before the list is looked up, so both the older layout and the current one start
    // from an empty list.
    targets.Clear();
    int32_t list = archive.GetID(kExportTargetsTag, 0);
    if (list < 0) {
        // Older files had a fixed Windows and Web export and one Steam id at the root.
        const uint8_t* steam = FirstPayload(archive, kSteamAppTag, 4);
        // These two targets get fresh identifiers, because the older layout stored none to reuse.
        uint64_t windows = targets.CreateNewExportPackage();
        targets.SetExportPackageType(windows, ExportPackageList::kWindows);
        targets.SetExportPackageName(windows, "Windows");
        targets.SetExportPackageSteamAppID(windows, steam != nullptr ? LoadLittleEndian32(steam) : 0);
        uint64_t web = targets.CreateNewExportPackage();
        targets.SetExportPackageType(web, ExportPackageList::kWeb);
        targets.SetExportPackageName(web, "Web");
        targets.SetExportPackageQualitySettings(web, ExportQualitySettings{true, 1024});
        return;
    }
    for (int32_t n = 0; n < archive.GetChildCount(list); ++n) {
        int32_t entry = archive.GetChildID(list, n);
        const uint8_t* id = GetArchivePayload(archive, entry, 8);
        // Identifier 0 is refused because Save uses it to mean "no single export", so a target
        // carrying it could never be selected. The null test must come before the bytes are
        // loaded.
        if (archive.GetChildType(list, n) != kExportTargetTag || id == nullptr || LoadLittleEndian64(id) == 0) {
            continue;
        }
        ExportPackageList::ExportPackage target;
        target.id = LoadLittleEndian64(id);
        // Tests for presence first, because the two tags number the types differently: a 1 under
        // the older tag means Web and has to be converted, while a value under the current tag is
        // taken as it is.
        if (archive.FindChildIDByType(kExportTypeTag, entry) >= 0) {
            target.type = int32_t(ChildWord(archive, entry, kExportTypeTag, ExportPackageList::kWindows));
        } else {
            target.type = ConvertLegacyExportType(
                int32_t(ChildWord(archive, entry, kLegacyExportTypeTag, LEGACY_EXPORT_TYPE_COMPUTER)));
        }
        target.steamAppID = ChildWord(archive, entry, kSteamAppTag, 0);
        target.qualitySettings.clampImages = ChildBool(archive, entry, kClampTag);
        target.qualitySettings.maxImageDimension = int32_t(ChildWord(archive, entry, kMaxDimensionTag, 0));
        // Export copies carry no signing or deployment records, so these flags read as false when
        // such a copy is loaded.
        target.signEnabled = ChildBool(archive, entry, kSignTag);
        target.notarizeEnabled = ChildBool(archive, entry, kNotarizeTag);
        const int32_t pool = project.GetPool();
        target.name = ChildText(archive, entry, kExportNameTag, pool);
        target.startScenePath = ChildText(archive, entry, kExportStartSceneTag, pool);
        target.externalDeploymentAddress = ChildText(archive, entry, kDeploymentTag, pool);
        target.signingIdentity = ChildText(archive, entry, kSigningIdentityTag, pool);
        target.notarizationProfile = ChildText(archive, entry, kNotarizationProfileTag, pool);
        // Appended with its stored identifier instead of a newly created one, so the identifier
        // passed to Save still selects the same target after a reload.
        targets.Append(target);
    }
}

} // namespace KS
