#pragma once

#include <cstdint>
#include <string>

#include "client/GpgSigning.h"

namespace KS {

// Turns an exported data package into a game a player runs: the player
// template (the program that plays "data.kpk" beside itself) copied into the
// package's folder E under the game's title, and with signing asked for,
// staged in the temporary folder's "KestrineExport", signed with GnuPG,
// verified and moved into E. A build that fails leaves no half game in E and
// logs why.
class StandaloneBuild {
public:
    static constexpr const char* kPackageName = "data.kpk";
    static constexpr const char* kStageFolder = "KestrineExport";
    static constexpr const char* kNativePlatform = "linux";

    // What the build reads of an export target.
    struct Target {
        std::string platform;
        std::string title;  // the project's raw title
        bool sign = false;
        std::string identity;
    };

    StandaloneBuild(std::string templatePath, std::string temporaryFolder, GpgSigning& signing)
        : mTemplate(std::move(templatePath)), mTemporary(std::move(temporaryFolder)), mSigning(signing)
    {
    }

    // packagePath: E/"data.kpk", written whole by the engine. True when the game stands in E.
    bool Build(const std::string& packagePath, const Target& target) const;

    // The game's file name: the sanitized title, one path part, never the package's own names.
    static std::string GameFileName(const std::string& title);
    // Where an installation keeps the template: <bin>/../libexec/kestrine/kestrine-player.
    static std::string TemplateBeside(const std::string& programFolder);
    // The target as the command interface describes it, with the open project's title.
    static Target TargetOf(uint64_t targetID);

private:
    // The template copied to folder/name whole or not at all, its mode kept.
    bool CopyTemplate(const std::string& folder, const std::string& name) const;
    bool SignStaged(const std::string& stage, const std::string& name, const std::string& exportFolder,
                    const Target& target) const;

    std::string mTemplate;
    std::string mTemporary;
    GpgSigning& mSigning;
};

} // namespace KS
