#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class AssetDatabase;
class EventManager;

// What an engine object reaches of its pool's root, with the answer for a
// pool whose root (or that manager) is missing.
class RootServices {
public:
    // Null when the root or its database is missing.
    static Handle<AssetDatabase> AssetDatabaseOf(int32_t pool);
    static Handle<EventManager> EventManagerOf(int32_t pool);
    // 0 without a time manager.
    static int32_t FrameNumberOf(int32_t pool);
    // The root runs in editor mode.
    static bool IsEditor(int32_t pool);
};

} // namespace KS
