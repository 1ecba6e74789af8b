#pragma once

#include <string>

namespace KS {

class Action;
class Asset;

// What the actions that load an asset while they run share: the path a
// "list:" or "text:" reference names for the running owner, and whether the
// asset database gave up on the load.
class ActionAssetLoad {
public:
    // The text itself unless it is an addressable string; then what it
    // resolves to for the owner of the running context. "" for null.
    static std::string ResolvePath(const Action& action, const char* text);
    // The last load ended without content (missing, unreadable or damaged
    // file) and none is queued: waiting longer would wait for good.
    static bool Failed(const Asset& asset);
};

} // namespace KS
