#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "editor/UndoManager.h"
#include "project/ProjectInfo.h"

namespace KS {

// One change of the project's general settings. Title, company and
// copyright edits each merge into their open step while typed; any other
// setting is a step of its own. Undo and redo write the kept state into the
// project of the step's own root, start scene made relative as the command
// makes it. The step owns copies of every text.
class UndoChangeProjectInfo : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UPRJ';
    enum Operation : int32_t { kNone = 0, kTitle = 1, kCompany = 2, kCopyright = 3, kOther = 4 };

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }
    bool IsAccumulable(int32_t kind) const override { return kind != kOther; }

    // The first changed field in the order title, company, copyright, others.
    static Operation OperationForChange(const ProjectInfo& before, const ProjectInfo& after);
    static const char* OperationName(int32_t operation);
    // The texts differ, null counting as empty.
    static bool StringChanged(const char* a, const char* b);

    void SetBefore(const ProjectInfo& info) { Save(mBefore, info); }
    void SetAfter(const ProjectInfo& info) { Save(mAfter, info); }

private:
    struct SavedInfo {
        Handle<StringObject> title;  // null when the record's text was null
        Handle<StringObject> company;
        Handle<StringObject> copyright;
        Handle<StringObject> firstScene;
        ProjectInfo values;  // texts always null
    };
    void Save(SavedInfo& saved, const ProjectInfo& info) const;
    void SaveString(Handle<StringObject>& saved, const char* text) const;
    void Apply(const SavedInfo& saved) const;

    SavedInfo mBefore;
    SavedInfo mAfter;
};

} // namespace KS
