#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/VariableDatabase.h"

namespace VariableTest {

// Writes every notification of a variable database as one line: "created 7",
// "all removed"; into log when one is given, so it interleaves with other
// lines written there.
class RecordingObserver : public KS::VariableDatabase::ChangeObserver {
public:
    explicit RecordingObserver(std::vector<std::string>* log = nullptr) : mLog(log != nullptr ? log : &mEvents) {}

    void OnVariableCreated(uint64_t id) override { Note("created", id); }
    void OnVariableRemoved(uint64_t id) override { Note("removed", id); }
    void OnVariableValueChanged(uint64_t id) override { Note("value", id); }
    void OnVariableRenamed(uint64_t id) override { Note("renamed", id); }
    void OnAllVariablesRemoved() override { mLog->push_back("all removed"); }

    std::vector<std::string> Take()
    {
        std::vector<std::string> events;
        events.swap(*mLog);
        return events;
    }

private:
    void Note(const char* what, uint64_t id) { mLog->push_back(std::string(what) + " " + std::to_string(id)); }

    std::vector<std::string> mEvents;
    std::vector<std::string>* mLog;
};

} // namespace VariableTest
