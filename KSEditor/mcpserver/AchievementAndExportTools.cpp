/*
 * Creates, updates and deletes achievements and export targets from JSON arguments, answering with
 * the item as it now stands or a plain OK. Create and update share one writer for each kind of
 * item, and an ID of 0 tells the writer to add a new one. A writer reads and checks the given
 * values first, then calls the setters, then saves. Every handler requires edit mode before it
 * looks at an argument, and update and delete find their item from the arguments next.
 */
#include "mcpserver/AchievementAndExportTools.h"

#include <strings.h>

#include <vector>

#include "api/AchievementCommands.h"
#include "api/ExportCommands.h"
#include "mcpserver/CatalogueDescriptions.h"
#include "mcpserver/ProjectArguments.h"
#include "mcpserver/ProjectItemObjects.h"
#include "mcpserver/SceneFileTools.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"
#include "panes/AchievementsPane.h"

namespace KS {

namespace {

constexpr const char* kTargetTexts[] = {"name", "type", "firstScene"};

// Leaves the explanation and remedy empty, for errors whose one sentence already tells the caller
// what to change.
[[noreturn]] void ThrowPlain(const char* text)
{
    ThrowMcpError(McpErrorCategory::kUserError, text, "", "");
}

// A std::string cannot be built from a null pointer, so a null from a getter, or the null passed
// for a new item, becomes empty text.
std::string TextOf(const char* text)
{
    return text != nullptr ? text : "";
}

// Starts from the stored name and type, or from an empty name and type 0 for a new achievement,
// and lays the given arguments over them. An update that passes only 'type' therefore keeps its
// name.
uint64_t WriteAchievement(uint64_t achievementID, const mcp::json& arguments)
{
    RequireParamType(arguments, "name", "a string");
    RequireParamType(arguments, "type", "a string");
    const std::string name = HasArgument(arguments, "name")
                                 ? StoredTextArgument(arguments, "name")
                                 : TextOf(achievementID != 0 ? GetAchievementName(achievementID) : nullptr);
    int type = achievementID != 0 ? GetAchievementType(achievementID) : 0;
    if (HasArgument(arguments, "type")) {
        type = ProjectSettingChoice(arguments, "type", AchievementsPane::TYPE_NAMES, AchievementsPane::kTypeCount);
    }
    // Tests the merged name, which catches a create without 'name' as well as an update that
    // passes an empty one.
    if (name.empty()) {
        ThrowPlain("An achievement needs a non-empty 'name'.");
    }
    if (achievementID == 0) {
        // An achievement of the name in any case is reused, not doubled.
        achievementID = AddAchievement(name.c_str());
    }
    // Needed after AddAchievement too, because a reused achievement may be spelled differently:
    // creating "winner" where "Winner" exists gives that one the new spelling.
    SetAchievementName(achievementID, name.c_str());
    SetAchievementType(achievementID, type);
    SaveChangedProject();
    return achievementID;
}

uint64_t AchievementIdentifier(const mcp::json& arguments)
{
    return ProjectItemIdentifier(arguments, "an achievement", GetAchievementCount(), GetAchievementID);
}

// The listed identity equal to text ignoring case; -1 for none.
int FindIdentity(const std::vector<std::string>& identities, const std::string& text)
{
    for (size_t index = 0; index < identities.size(); ++index) {
        // strcasecmp stops at a null byte, so the size test keeps a text with an embedded null
        // from matching an identity that equals only its beginning.
        if (identities[index].size() == text.size() && strcasecmp(identities[index].c_str(), text.c_str()) == 0) {
            return int(index);
        }
    }
    return -1;
}

[[noreturn]] void ThrowUnknownIdentity(const std::vector<std::string>& identities, const std::string& identity)
{
    // JoinQuoted takes an array of C strings, so these are pointers into identities and stay valid
    // only while that vector does.
    std::vector<const char*> names;
    for (const std::string& name : identities) {
        names.push_back(name.c_str());
    }
    ThrowMcpError(McpErrorCategory::kUserError,
                  "'" + identity + "' is not a Developer ID certificate in this Mac's keychain.",
                  "Signing needs a Developer ID certificate from the keychain.",
                  identities.empty() ? "No Developer ID certificates were found. Install one, or leave signing off."
                                     : "Pass 'signingIdentity' as one of: " +
                                           JoinQuoted(names.data(), int(names.size())) + ".");
}

// Each given value is read into a local with a flag beside it, and the flags later decide which
// setters run. An absent argument so leaves the stored value, or whatever a new target starts
// with, untouched.
uint64_t WriteExportTarget(uint64_t targetID, const mcp::json& arguments)
{
    for (const char* key : kTargetTexts) {
        RequireParamType(arguments, key, "a string");
    }
    RequireParamType(arguments, "clampImages", "a boolean");
    RequireParamType(arguments, "maxImageDimension", "an integer");
    RequireParamType(arguments, "projectName", "a string");
    RequireParamType(arguments, "steamAppID", "an integer");
    RequireParamType(arguments, "signEnabled", "a boolean");
    RequireParamType(arguments, "signingIdentity", "a string");
    RequireParamType(arguments, "notarize", "a boolean");
    RequireParamType(arguments, "notarizationProfile", "a string");

    const std::vector<const char*> types = ExportTargetTypeNames();
    const std::vector<std::string> identities = ProjectItemObjects::SigningIdentityNames();
    const bool typed = HasArgument(arguments, "type");
    const int type = typed ? ProjectSettingChoice(arguments, "type", types.data(), int(types.size())) : 0;
    const bool named = HasArgument(arguments, "name");
    const std::string name = named ? StoredTextArgument(arguments, "name") : std::string();
    const bool sceneGiven = HasArgument(arguments, "firstScene");
    const std::string firstScene = sceneGiven ? StoredTextArgument(arguments, "firstScene") : std::string();
    // Only a non-empty scene is checked against the project. Empty text passes and is stored as
    // given.
    if (!firstScene.empty()) {
        RequireProjectScene(firstScene);
    }
    const bool dimensionGiven = HasArgument(arguments, "maxImageDimension");
    const int32_t dimension = dimensionGiven ? Int32Argument(arguments, "maxImageDimension") : 0;
    // The flag tells an absent dimension from a given 0: the first leaves the setting alone, the
    // second is refused.
    if (dimensionGiven && dimension <= 0) {
        ThrowPlain("'maxImageDimension' must be a positive number of pixels.");
    }
    const bool addressGiven = HasArgument(arguments, "projectName");
    const std::string address = addressGiven ? StoredTextArgument(arguments, "projectName") : std::string();
    if (addressGiven && !IsValidExternalDeploymentAddress(address.c_str())) {
        ThrowMcpError(McpErrorCategory::kUserError, "'" + address + "' is not a valid project name.",
                      "The project name becomes the game's permanent KestrineHub URL.",
                      "Use lower case letters, numbers and hyphens only, starting with a letter or number.");
    }
    const bool steamGiven = HasArgument(arguments, "steamAppID");
    const int32_t steamAppID = steamGiven ? Int32Argument(arguments, "steamAppID") : 0;
    // The later cast to uint32_t would turn -1 into 4294967295, so negatives stop here. 0 is
    // accepted.
    if (steamGiven && steamAppID < 0) {
        ThrowPlain("'steamAppID' cannot be negative.");
    }
    const bool signGiven = HasArgument(arguments, "signEnabled");
    // Falls back to the stored switch, so an update of some other setting on a target that signs
    // still has its identity checked.
    const bool sign = signGiven ? arguments.at("signEnabled").get<bool>()
                                : targetID != 0 && GetExportTargetSignEnabled(targetID);
    const bool identityGiven = HasArgument(arguments, "signingIdentity");
    // The stored identity stands in when none is passed, so 'signEnabled' alone is enough for a
    // target whose certificate is in the list.
    const std::string identity = identityGiven ? StoredTextArgument(arguments, "signingIdentity")
                                               : TextOf(targetID != 0 ? GetExportTargetSigningIdentity(targetID)
                                                                      : nullptr);
    const int identityIndex = FindIdentity(identities, identity);
    // With signing off and no identity passed, a stored one that is not in the list is tolerated,
    // so the target can still be edited on a Mac without that certificate. Passing 'signEnabled'
    // as false gets through the same way. An identity passed explicitly must be in the list even
    // when signing is off.
    if (identityIndex < 0 && (sign || identityGiven)) {
        ThrowUnknownIdentity(identities, identity);
    }
    const bool profileGiven = HasArgument(arguments, "notarizationProfile");
    const std::string profile = profileGiven ? StoredTextArgument(arguments, "notarizationProfile") : std::string();

    // Added only after the checks above, so a refused create leaves no half-made target behind.
    if (targetID == 0) {
        targetID = AddExportTarget();
    }
    if (typed) {
        SetExportTargetType(targetID, type);
    }
    if (named) {
        SetExportTargetName(targetID, name.c_str());
    }
    if (sceneGiven) {
        SetExportTargetFirstScene(targetID, firstScene.c_str());
    }
    if (HasArgument(arguments, "clampImages") || dimensionGiven) {
        // The quality settings are written back as one struct, so the current ones are loaded
        // first. Without that, passing only 'clampImages' would store a maxImageDimension of 0.
        ExportQualitySettings quality = {};
        GetExportTargetQualitySettings(targetID, &quality);
        if (HasArgument(arguments, "clampImages")) {
            quality.clampImages = arguments.at("clampImages").get<bool>() ? 1 : 0;
        }
        if (dimensionGiven) {
            quality.maxImageDimension = dimension;
        }
        SetExportTargetQualitySettings(targetID, &quality);
    }
    if (addressGiven) {
        SetExternalDeploymentAddress(targetID, address.c_str());
        CheckExternalDeploymentAddress(address.c_str());
    }
    if (steamGiven) {
        SetExportTargetSteamAppID(targetID, uint32_t(steamAppID));
    }
    if (identityGiven) {
        // Stores the spelling from the list, which may differ in letter case from the one passed.
        // The index cannot be -1 here, since an identity that was passed but not found has already
        // been refused.
        SetExportTargetSigningIdentity(targetID, identities[identityIndex].c_str());
    }
    if (signGiven) {
        SetExportTargetSignEnabled(targetID, sign);
    }
    if (HasArgument(arguments, "notarize")) {
        SetExportTargetNotarizeEnabled(targetID, arguments.at("notarize").get<bool>());
    }
    if (profileGiven) {
        SetExportTargetNotarizationProfile(targetID, profile.c_str());
    }
    SaveChangedProject();
    return targetID;
}

uint64_t TargetIdentifier(const mcp::json& arguments)
{
    return ProjectItemIdentifier(arguments, "an export target", GetExportTargetCount(), GetExportTargetID);
}

} // namespace

mcp::json create_achievement_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("create_achievement");
    return JsonTextResult(ProjectItemObjects::Achievement(WriteAchievement(0, arguments)));
}

mcp::json update_achievement_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("update_achievement");
    const uint64_t achievementID = AchievementIdentifier(arguments);
    return JsonTextResult(ProjectItemObjects::Achievement(WriteAchievement(achievementID, arguments)));
}

mcp::json delete_achievement_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("delete_achievement");
    DeleteAchievement(AchievementIdentifier(arguments));
    // The delete handlers do not go through a writer, so they save for themselves.
    SaveChangedProject();
    return TextResult("OK");
}

mcp::json create_export_target_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("create_export_target");
    return JsonTextResult(ProjectItemObjects::ExportTarget(WriteExportTarget(0, arguments)));
}

mcp::json update_export_target_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("update_export_target");
    const uint64_t targetID = TargetIdentifier(arguments);
    return JsonTextResult(ProjectItemObjects::ExportTarget(WriteExportTarget(targetID, arguments)));
}

mcp::json delete_export_target_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("delete_export_target");
    DeleteExportTarget(TargetIdentifier(arguments));
    SaveChangedProject();
    return TextResult("OK");
}

} // namespace KS
