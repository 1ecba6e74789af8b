#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class Archive;
class Project;
class StorageInterface;

// The project file: one archive holding a project's settings, variables,
// lists, achievements, import settings, clocks, virtual buttons and axes,
// channels and export targets, plus the legacy entries older files hold.
class ProjectFile {
public:
    static bool Save(const Project& project, const char* path, const Handle<StorageInterface>& storage,
                     uint64_t exportIdentifier);
    static bool Load(Project& project, const char* path, const Handle<StorageInterface>& storage);

private:
    static void WriteSettings(const Project& project, const Handle<Archive>& archive, uint64_t exportIdentifier);
    static void WriteImportSettings(const Project& project, const Handle<Archive>& archive);
    static void WriteClocks(const Project& project, const Handle<Archive>& archive);
    static void WriteInput(const Project& project, const Handle<Archive>& archive);
    static void WriteChannels(const Project& project, const Handle<Archive>& archive);
    static void WriteExportTargets(const Project& project, const Handle<Archive>& archive, uint64_t exportIdentifier);

    static void ReadSettings(Project& project, const Archive& archive);
    static void ReadImportSettings(Project& project, const Archive& archive);
    static void ReadClocks(Project& project, const Archive& archive);
    static void ReadInput(const Project& project, const Archive& archive);
    static void ReadChannels(Project& project, const Archive& archive);
    static void ReadExportTargets(Project& project, const Archive& archive);
};

} // namespace KS
