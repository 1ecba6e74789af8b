#pragma once

#include "core/Object.h"

namespace KS {

// The text databases of one root and the current one. None is loaded yet.
class TextDatabaseManager : public Object {
public:
    // Unloads every text database, as before another project is opened.
    void ResetAllTextDBs() {}
};

} // namespace KS
