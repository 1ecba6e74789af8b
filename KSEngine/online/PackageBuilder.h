#pragma once

#include "core/Object.h"

namespace KS {

// Builds game data packages and standalone players.
class PackageBuilder : public Object {
public:
    // Set while a game package export runs: editor-only data is left out of what is written then.
    bool IsExportInProgress() const { return mExportInProgress; }
    void SetExportInProgress(bool running) { mExportInProgress = running; }

private:
    bool mExportInProgress = false;
};

} // namespace KS
