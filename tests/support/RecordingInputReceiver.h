#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "input/InputManager.h"

// Every raw event an input manager hands on, a line each: the update it came
// in (when counted), the event, and where the manager held the pointer then,
// as "3 down 100 50 1 at 100 50".
class RecordingInputReceiver : public KS::InputManager::InputEventReceiver {
public:
    void MouseDownEvent(float x, float y, int button) override { Record("down %g %g %d", x, y, button); }
    void MouseUpEvent(float x, float y, bool doubleClick, int button) override
    {
        Record("up %g %g %d %d", x, y, int(doubleClick), button);
    }
    void MouseDragEvent(float, float, float, float, int) override {}
    void MouseMoveEvent(float, float, float, float) override {}
    void KeyDownEvent(uint64_t keyMask) override { Record("keydown %llx", (unsigned long long)keyMask); }
    void KeyUpEvent(uint64_t keyMask) override { Record("keyup %llx", (unsigned long long)keyMask); }
    void MouseScrollEvent(float) override {}

    const int* mUpdate = nullptr;  // the update counter; null: lines carry none
    KS::Handle<KS::InputManager> mInput;
    std::vector<std::string> mLog;

private:
    template <typename... Arguments>
    void Record(const char* format, Arguments... arguments)
    {
        char event[96];
        std::snprintf(event, sizeof(event), format, arguments...);
        const KS::Vector2 pointer = mInput->GetMousePosition();
        char line[160];
        if (mUpdate != nullptr) {
            std::snprintf(line, sizeof(line), "%d %s at %g %g", *mUpdate, event, pointer.x, pointer.y);
        } else {
            std::snprintf(line, sizeof(line), "%s at %g %g", event, pointer.x, pointer.y);
        }
        mLog.push_back(line);
    }
};
