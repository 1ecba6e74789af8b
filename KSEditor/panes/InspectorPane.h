#pragma once

#include <cstdint>
#include <string>

#include "api/ObjectCommands.h"
#include "panes/InspectorComponentEditors.h"
#include "shell/Pane.h"

namespace KS {

struct DirectoryItem;

// The selected object's name, transform, flags and components, or the file
// picked in the Project pane: whichever of the two selections changed last.
// Everything it writes goes through the command interface.
class InspectorPane : public Pane {
public:
    InspectorPane(const char* title, uint32_t identifier) : Pane(title, identifier, true), mEditors(*this) {}

    void BeginPane(const EditorUIFrameParameters& parameters) override;
    void UpdatePane(EditorUIFrameParameters& parameters) override;

    // A click on the stage or an object row shows the object again, also when it did not change.
    void SetObjectSelectionFrame(int frame) { mObjectSelectionFrame = frame; }
    // The same for the editor's Inspector, stamped with this frame.
    static void ObjectChosen();
    int GetObjectSelectionFrame() const { return mObjectSelectionFrame; }
    // Whether the last frame drew the object view.
    bool ShowsObject() const { return mShowsObject; }

    void DisplayGameObjectInspector(uint64_t objectID);
    void DisplayTransform(uint64_t objectID, ::ObjectInfo& info);
    void DisplayFileInspector(DirectoryItem* item);
    // The file's import settings as property rows; true when an edit was written back.
    bool DisplayImportSettings(const char* path);

    // What a transform number field's edit does to its value: parsed from the
    // text while unbound (a text that is no finite number writes nothing),
    // kept as bound for a variable id of 65536 or more, nothing for 1 to 65535.
    // True when the record is to be written.
    static bool ApplyNumberEdit(const std::string& text, uint64_t variableID, float& value);

private:
    FieldEditResult DisplayComponent(uint64_t objectID, int index);
    // The right-click menu of the item just drawn: component index's, or -1 for the space below them.
    static void CopyComponentMenu(uint64_t objectID, int index);
    // The row's label; the value column's start, where the cursor is left.
    static float BeginRow(const char* label);
    // Transform values firstField on, side by side, each written back as it is edited.
    static void NumberFields(const char* const* labels, int firstField, int count, uint64_t objectID,
                             ::ObjectInfo& info);
    static void Captions(float column, const char* const* labels, int count);
    void DisplaySnippetFooter(uint64_t objectID);
    // The slider and "Apply" of a flipbook file, once its compression is known.
    void DisplayFlipbookCompression(const char* path);

    int mFileSelectionFrame = 0;
    int mObjectSelectionFrame = 0;
    uint64_t mLastObjectID = uint64_t(-1);
    std::string mLastFilePath;
    float mFlipbookCompression = -1.0f;  // the slider's; negative until read for the picked file
    std::string mName;  // the whole name, however long
    bool mShowsObject = false;
    InspectorComponentEditors mEditors;
};

} // namespace KS
