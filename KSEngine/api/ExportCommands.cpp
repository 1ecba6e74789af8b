/*
 * Puts plain C functions over the project's list of export targets, the deployment that carries an
 * export out, and the host's signing hooks. Target readings go through TargetsOrNone, so the
 * list's own defaults answer when there is no project; changes go through Targets or Change and
 * are dropped then. What a target supports is worked out from its type each time it is asked, not
 * stored. BeginExport uses the current root's deployment manager, while notices, notarization
 * reports and address checks go to the editor root's, so the two can differ while a game runs.
 */
#include "api/ExportCommands.h"

#include "app/AppRoot.h"
#include "core/RootServices.h"
#include "online/ExternalDeploymentManager.h"
#include "online/PackageBuilder.h"
#include "online/StandaloneBuildLoader.h"
#include "project/Project.h"

namespace {

using KS::ExportPackageList;
using KS::ExternalDeploymentManager;
using KS::Handle;

// Not derived from ExportPackageList, so a type added there must be counted here too, or a caller
// looping up to the count will miss it.
constexpr int32_t kTypeCount = 5;
// The terminating zero is not counted.
constexpr size_t kMaxAddressLength = 63;

// The current root's targets; null without a project.
ExportPackageList* Targets()
{
    // Looked up again on each call, since the current root changes between editor and game. The
    // list is a member of the project, so the pointer must not be kept beyond the project's life.
    Handle<KS::Project> project = KS::RootServices::Current().Get<KS::Project>();
    return project.Valid() ? &project->mExportPackages : nullptr;
}

// Without a project every id reads as one that names no target.
const ExportPackageList& TargetsOrNone()
{
    // Static because a reference to it is returned; a local list would be gone by the time the
    // caller reads it. It is const and shared, so no change can reach it.
    static const ExportPackageList kNone(0);
    const ExportPackageList* targets = Targets();
    return targets != nullptr ? *targets : kNone;
}

// The text setters pass their argument through here, so the list gets an empty text in place of
// null.
const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// A setter of the current root's targets; nothing without a project.
template <typename Value>
void Change(void (ExportPackageList::*setter)(uint64_t, Value), uint64_t targetID, Value value)
{
    // Value is deduced from both the setter and the argument, so the two types must match exactly:
    // a setter taking another integer type than the one passed will not compile.
    if (ExportPackageList* targets = Targets()) {
        (targets->*setter)(targetID, value);
    }
}

// The deployment manager of the current root (none while a game runs), for starting an export.
Handle<ExternalDeploymentManager> CurrentDeployment()
{
    return KS::RootServices::Current().Get<ExternalDeploymentManager>();
}

// The editor root's, which an export keeps running in while a game plays.
Handle<ExternalDeploymentManager> EditorDeployment()
{
    Handle<KS::AppRoot> editor = KS::GetEditorRoot(false);
    // An empty handle covers both a missing editor root and one without a manager, so callers need
    // only the one Valid() test.
    return editor.Valid() ? editor->Get<ExternalDeploymentManager>() : Handle<ExternalDeploymentManager>();
}

bool IsAddressCharacter(char c)
{
    // Plain range tests do not depend on the locale, and they refuse the bytes of non-ASCII
    // characters whether char is signed or not.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

extern "C" {

int GetExportTargetCount(void)
{
    return int(TargetsOrNone().GetAll().size());
}

uint64_t GetExportTargetID(int index)
{
    const auto& all = TargetsOrNone().GetAll();
    // The sign is tested before the cast, as a negative index would turn into a huge size_t. The
    // answer 0 stands for no target, the same value AddExportTarget gives on failure.
    return index >= 0 && size_t(index) < all.size() ? all[size_t(index)].id : 0;
}

const char* GetExportTargetNameByIndex(int index)
{
    const auto& all = TargetsOrNone().GetAll();
    // The index only finds the id; the name is then read by id, so this and GetExportTargetName
    // agree.
    return index >= 0 && size_t(index) < all.size() ? TargetsOrNone().GetExportPackageName(all[size_t(index)].id)
                                                   : nullptr;
}

uint64_t AddExportTarget(void)
{
    ExportPackageList* targets = Targets();
    return targets != nullptr ? targets->CreateNewExportPackage() : 0;
}

void DeleteExportTarget(uint64_t targetID)
{
    if (ExportPackageList* targets = Targets()) {
        targets->DeleteExportPackage(targetID);
    }
}

const char* GetExportTargetName(uint64_t targetID)
{
    return TargetsOrNone().GetExportPackageName(targetID);
}

void SetExportTargetName(uint64_t targetID, const char* name)
{
    Change(&ExportPackageList::SetExportPackageName, targetID, TextOrEmpty(name));
}

int GetExportTargetType(uint64_t targetID)
{
    return TargetsOrNone().GetExportPackageType(targetID);
}

void SetExportTargetType(uint64_t targetID, int type)
{
    Change(&ExportPackageList::SetExportPackageType, targetID, type);
}

int GetExportTargetTypeCount(void)
{
    return kTypeCount;
}

const char* GetExportTargetTypeName(int type)
{
    return ExportPackageList::GetExportPackageTypeName(type);
}

int FindExportTargetType(const char* nameOrPlatform)
{
    return ExportPackageList::FindExportPackageType(nameOrPlatform);
}

const char* GetExportTargetPlatform(uint64_t targetID)
{
    // The platform is looked up from the type rather than read from the target, so changing the
    // type changes the platform with it.
    return ExportPackageList::GetExportPackagePlatform(GetExportTargetType(targetID));
}

const char* GetExternalDeploymentAddress(uint64_t targetID)
{
    return TargetsOrNone().GetExternalDeploymentAddress(targetID);
}

void SetExternalDeploymentAddress(uint64_t targetID, const char* address)
{
    Change(&ExportPackageList::SetExternalDeploymentAddress, targetID, TextOrEmpty(address));
}

bool IsValidExternalDeploymentAddress(const char* address)
{
    // The first character has a rule of its own: '-' is accepted by IsAddressCharacter, so it has
    // to be refused here. Null and empty fail before the loop, which would otherwise accept an
    // empty address.
    if (address == nullptr || address[0] == '\0' || address[0] == '-') {
        return false;
    }
    size_t length = 0;
    for (; address[length] != '\0'; ++length) {
        // The length test runs only on a character that is not the terminator. With 63 characters
        // the loop ends at index 63 on the zero and accepts; with 64, index 63 still holds a
        // character and the address is refused. Reading stops there, however long the text is.
        if (length == kMaxAddressLength || !IsAddressCharacter(address[length])) {
            return false;
        }
    }
    return true;
}

uint32_t GetExportTargetSteamAppID(uint64_t targetID)
{
    return TargetsOrNone().GetExportPackageSteamAppID(targetID);
}

void SetExportTargetSteamAppID(uint64_t targetID, uint32_t steamAppID)
{
    Change(&ExportPackageList::SetExportPackageSteamAppID, targetID, steamAppID);
}

void GetExportTargetQualitySettings(uint64_t targetID, ExportQualitySettings* settings)
{
    if (settings == nullptr) {
        return;
    }
    // The engine's settings and the C record are two types of the same name, so the fields are
    // carried over one by one.
    const KS::ExportQualitySettings quality = TargetsOrNone().GetExportPackageQualitySettings(targetID);
    settings->clampImages = quality.clampImages ? 1 : 0;
    settings->maxImageDimension = quality.maxImageDimension;
}

void SetExportTargetQualitySettings(uint64_t targetID, const ExportQualitySettings* settings)
{
    ExportPackageList* targets = Targets();
    if (settings != nullptr && targets != nullptr) {
        // Any non-zero byte becomes true, so a record written with 255 reads back with 1. The
        // dimension is handed on as given, without a range check here.
        targets->SetExportPackageQualitySettings(targetID, {settings->clampImages != 0, settings->maxImageDimension});
    }
}

const char* GetExportTargetFirstScene(uint64_t targetID)
{
    return TargetsOrNone().GetExportPackageStartScenePath(targetID);
}

void SetExportTargetFirstScene(uint64_t targetID, const char* scenePath)
{
    Change(&ExportPackageList::SetExportPackageStartScenePath, targetID, TextOrEmpty(scenePath));
}

bool GetExportTargetSignEnabled(uint64_t targetID)
{
    return TargetsOrNone().GetExportPackageSignEnabled(targetID);
}

void SetExportTargetSignEnabled(uint64_t targetID, bool enabled)
{
    Change(&ExportPackageList::SetExportPackageSignEnabled, targetID, enabled);
}

const char* GetExportTargetSigningIdentity(uint64_t targetID)
{
    return TargetsOrNone().GetExportPackageSigningIdentity(targetID);
}

void SetExportTargetSigningIdentity(uint64_t targetID, const char* identity)
{
    Change(&ExportPackageList::SetExportPackageSigningIdentity, targetID, TextOrEmpty(identity));
}

bool GetExportTargetNotarizeEnabled(uint64_t targetID)
{
    return TargetsOrNone().GetExportPackageNotarizeEnabled(targetID);
}

void SetExportTargetNotarizeEnabled(uint64_t targetID, bool enabled)
{
    Change(&ExportPackageList::SetExportPackageNotarizeEnabled, targetID, enabled);
}

const char* GetExportTargetNotarizationProfile(uint64_t targetID)
{
    return TargetsOrNone().GetExportPackageNotarizationProfile(targetID);
}

void SetExportTargetNotarizationProfile(uint64_t targetID, const char* profile)
{
    Change(&ExportPackageList::SetExportPackageNotarizationProfile, targetID, TextOrEmpty(profile));
}

int GetExportDestinationType(uint64_t targetID)
{
    // Asked first because the type alone cannot tell: without a project it reads as Windows, which
    // would answer 2 below. An unknown id within a project does take that path and answers 2.
    if (Targets() == nullptr) {
        return 1;
    }
    switch (GetExportTargetType(targetID)) {
    case ExportPackageList::kLinux:
    case ExportPackageList::kWindows:
        return 2;
    case ExportPackageList::kKestrineHub:
        return 0;
    default:
        return 1;
    }
}

bool ExportTargetHasAddress(uint64_t targetID)
{
    return GetExportTargetType(targetID) == ExportPackageList::kKestrineHub;
}

bool ExportTargetSupportsSteamAppID(uint64_t targetID)
{
    const int type = GetExportTargetType(targetID);
    return type == ExportPackageList::kLinux || type == ExportPackageList::kWindows;
}

bool ExportTargetSupportsSigning(uint64_t targetID)
{
    // Both conditions can change while the editor is open, the first when the host sets its hooks
    // and the second when the target's type is set, so the answer should be asked for again rather
    // than kept.
    return KS::StandaloneBuildLoader::SigningAvailable() && GetExportTargetType(targetID) == ExportPackageList::kLinux;
}

bool CanExportTarget(uint64_t targetID)
{
    // A target that does not ask for signing passes at once. Example: a Linux target with signing
    // on is switched to Windows; the flag is kept, signing is not supported there, and the answer
    // is false until the flag is cleared.
    return !GetExportTargetSignEnabled(targetID) || ExportTargetSupportsSigning(targetID);
}

void BeginExport(const char* destination, uint64_t targetID)
{
    if (Handle<ExternalDeploymentManager> deployment = CurrentDeployment(); deployment.Valid()) {
        deployment->BeginExport(destination, targetID);
    }
}

bool IsExportWalkingScenes(void)
{
    Handle<KS::AppRoot> editor = KS::GetEditorRoot(false);
    // The question is put for the editor root's pool, so the answer does not depend on which root
    // is current.
    return editor.Valid() && KS::PackageBuilder::IsExportInProgressIn(editor->GetPool());
}

void NotarizationFinished(bool success, const char* message)
{
    // The editor's export, also when the host reports while a game runs.
    if (Handle<ExternalDeploymentManager> deployment = EditorDeployment(); deployment.Valid()) {
        deployment->NotarizationFinished(success, TextOrEmpty(message));
    }
}

int GetSigningIdentityCount(void)
{
    return KS::StandaloneBuildLoader::GetSigningIdentityCount();
}

const char* GetSigningIdentityName(int index)
{
    // The host is asked only about identities it has.
    return index >= 0 && index < GetSigningIdentityCount() ? KS::StandaloneBuildLoader::GetSigningIdentityName(index)
                                                          : "";
}

void SetStandaloneBuildCallback(KSStandaloneBuildCallback callback)
{
    // The hooks are set through static functions, so the host can install them without a root or a
    // project being there.
    ExternalDeploymentManager::SetStandaloneBuildCallback(callback);
}

void SetNotarizeCallback(KSNotarizeCallback callback)
{
    ExternalDeploymentManager::SetNotarizeCallback(callback);
}

void SetSigningIdentityCallbacks(KSSigningIdentityCountCallback count, KSSigningIdentityNameCallback name)
{
    KS::StandaloneBuildLoader::SetSigningIdentityCallbacks(count, name);
}

void UpdateExternalDeployment(void)
{
    if (Handle<ExternalDeploymentManager> deployment = EditorDeployment(); deployment.Valid()) {
        deployment->Update();
    }
}

bool ExternalDeploymentHasNotice(void)
{
    Handle<ExternalDeploymentManager> deployment = EditorDeployment();
    // False covers both no editor root and no waiting notice; GetExternalDeploymentNotice tells
    // these apart by null and the empty text.
    return deployment.Valid() && deployment->HasNotice();
}

const char* GetExternalDeploymentNotice(void)
{
    Handle<ExternalDeploymentManager> deployment = EditorDeployment();
    return deployment.Valid() ? deployment->GetNoticeText() : nullptr;
}

void AcknowledgeExternalDeployment(void)
{
    if (Handle<ExternalDeploymentManager> deployment = EditorDeployment(); deployment.Valid()) {
        deployment->Acknowledge();
    }
}

void CheckExternalDeploymentAddress(const char* address)
{
    if (Handle<ExternalDeploymentManager> deployment = EditorDeployment(); deployment.Valid()) {
        // Gives no answer itself. The caller goes on reading GetExternalDeploymentAddressMessage
        // and ExternalDeploymentAddressUnavailable, which ask the same manager.
        deployment->CheckAddress(address);
    }
}

const char* GetExternalDeploymentAddressMessage(void)
{
    Handle<ExternalDeploymentManager> deployment = EditorDeployment();
    return deployment.Valid() ? deployment->GetAddressMessage() : nullptr;
}

bool ExternalDeploymentAddressUnavailable(void)
{
    Handle<ExternalDeploymentManager> deployment = EditorDeployment();
    return deployment.Valid() && deployment->AddressUnavailable();
}

} // extern "C"
