#pragma once

#include <string>

#include "core/Handle.h"

namespace KS {

class AssetDatabase;
class FlipbookAsset;

// Whether a flipbook may be written to the project-relative name it derived
// from its input files: the name ends in ".flip", is not in the engine's
// internal folder, stays inside the project folder after links are followed
// (the database's confinement), and names no file yet or a flipbook file.
// A refusal is reported to the designer.
bool PermitFlipbookTarget(AssetDatabase& database, const std::string& name);

// When the name is permitted, the asset takes it and is written there; false
// (the asset keeps its name) otherwise or when the write failed.
bool MoveFlipbookToFile(AssetDatabase& database, const Handle<FlipbookAsset>& asset, const std::string& name);

} // namespace KS
