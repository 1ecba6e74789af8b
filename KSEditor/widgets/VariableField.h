#pragma once

#include <imgui.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "api/VariableCommands.h"

namespace KS {

class FolderPathHierarchy;

// What a field widget did this frame. Callers write the cells back on 1 and
// 2; 2 also ends the edit; 3 asks to delete the component.
enum FieldEditResult : int {
    FIELD_EDIT_NONE = 0,
    FIELD_EDIT_CHANGED = 1,
    FIELD_EDIT_COMMITTED = 2,
    FIELD_EDIT_REMOVE_COMPONENT = 3,
};

// How an object reference field offers its choices.
enum ObjectReferenceFieldBehavior : int {
    kObjectFromList = 0,
    kObjectOrLayerFolder = 1,
    kObjectByDropOnly = 2,
    kObjectRelatives = 3,
};

// What an object reference cell holds: an id, or a layer-folder name.
enum ObjectReferenceFieldType : int {
    kObjectReferenceID = 0,
    kObjectReferenceName = 1,
};

// The property editor's rows: a label column the rows of a window learn
// together and a value widget each. Main thread only, inside a window.
class VariableField {
public:
    // Passed by value to every field so identifiers stay unique per object, field and row.
    struct Context {
        uint64_t objectID = uint64_t(-1);
        int32_t fieldIndex = 0;
        const char* rowTag = nullptr;
        int32_t kind = 2;
    };

    struct NumberFieldData {
        int32_t variableMode = 1; // 1: plain number; 0, 2 number or variable; 3 without action variables
        bool showLabel = true;
        float minimum = 0.0f;
        float maximum = 0.0f;
        float step = 0.0f;
        bool actionContext = false;
    };

    struct StringNumberData {
        int32_t kind = 1; // 0 a variable, 1 a number, 2 free text
        uint64_t variableID = 0;
        uint64_t owner = 0;
        std::string text;
        float number = 0.0f;
        bool includeActionVariables = false;
    };

    // Where the variables visible from an object come from: the engine's
    // listing, unless a test or tool plugs in its own (null restores it).
    // The variables a number field may link to, as the command interface lists them.
    using VariableListing = ::VariableNames (*)(uint64_t objectID, bool includeActionParameters, bool prefixAncestors);
    using VariableRelease = void (*)(::VariableNames names);
    static void SetVariableSource(VariableListing listing, VariableRelease release);

    // Row mechanics.
    static float GetNextLabelWidth();
    static void SetNextLabelWidth(float width);
    static void ProposeNextLabelWidth(float width);
    static float FieldColumnIndent();
    static bool BeginFieldRow(const char* label, bool showLabel, bool wrap);
    static void BeginFieldRowNoLabel(float width);
    static void EndFieldRow();
    static FieldEditResult ResultFor(bool changed, bool committed);
    // Open rows, for tests: every begin is paired with an end.
    static size_t OpenRowCount();

    // Value fields.
    static FieldEditResult NumberField(bool isFloat, const char* label, float value, Context context,
                                       uint64_t& variableID, uint64_t& owner, std::string& out,
                                       const NumberFieldData& data);
    static FieldEditResult FloatField(const char* label, float value, Context context, uint64_t& variableID,
                                      uint64_t& owner, std::string& out, const NumberFieldData& data);
    static FieldEditResult IntegerField(const char* label, int value, Context context, uint64_t& variableID,
                                        uint64_t& owner, std::string& out, const NumberFieldData& data);
    static FieldEditResult StringNumberField(const char* label, StringNumberData& data, Context context,
                                             bool showLabel, const char* dragText);
    static FieldEditResult StringField(const char* label, const char* text, Context context, std::string& out,
                                       bool showLabel, float width);
    static FieldEditResult LabelField(const char* label, const char* text, Context context, bool showLabel);
    static FieldEditResult StringListField(const char* label, int* index, Context context,
                                           const char* const* options, int count, bool showLabel);
    static FieldEditResult AutoCompleteStringField(const char* label, const char** text, Context context,
                                                   const char* const* options, int count, std::string& out,
                                                   bool showLabel);
    static FieldEditResult MultilineStringField(const char* label, const char* text, Context context,
                                                std::string& out, bool showLabel, float width, int dropStyle);
    static FieldEditResult ColorField(const char* label, float* colour, Context context, bool hsv, bool showLabel);
    static FieldEditResult BooleanField(const char* label, bool* value, Context context, bool showLabel);

    // Reference fields.
    static FieldEditResult AssetReferenceField(const char* label, const char* path, Context context,
                                               std::string& out, bool showLabel);
    static FieldEditResult ObjectReferenceField(const char* label, const char* displayName, Context context,
                                                ObjectReferenceFieldBehavior behavior, ObjectReferenceFieldType& type,
                                                uint64_t& id, const char** text, bool useList, bool showLabel,
                                                float width);
    static FieldEditResult ListReferenceField(const char* label, const char* listName, Context context,
                                              uint64_t& listID, int& source, uint64_t& owner, bool showLabel,
                                              float width);
    static FieldEditResult ChannelListField(const char* label, uint64_t& channel, Context context, bool showLabel);

    // The variable picker: nested menus over the "/"-separated names of the
    // variables a number field may link to.
    struct PathSettings {
        std::vector<std::string> openPath; // the names opened from the top level down
        ImVec2 popupPosition;              // where the next level hangs: the highlighted row's top right
        bool closeRequest = false;
        int entryCount = 0; // top-level entries of the previous frame; sizes the first popup
        std::string getFullPath() const;
    };
    // Per path key ("##_%d_path" of the field index): fields of one index share a picker.
    static std::map<std::string, PathSettings, std::less<>> sCurrentPathSettings;

    // Level 0, drawn right after the field's value widget. The linked
    // variable is the field's whole 64-bit id; its folders open with the picker.
    static void RecurseFPHBase(FolderPathHierarchy& tree, PathSettings& settings, std::string path, int depth,
                               Context context, uint64_t& variableID, uint64_t& owner, const ::VariableNames& names,
                               bool& picked, uint64_t linkedVariable, std::string& currentPath);
    static void RecurseFPH(FolderPathHierarchy& tree, PathSettings& settings, std::string path, int depth,
                           Context context, uint64_t& variableID, uint64_t& owner, const ::VariableNames& names,
                           bool& picked, uint64_t linkedVariable, std::string& currentPath);
    // The picker of a number field beside its value widget; true when a variable was picked or dropped.
    static bool VariablePicker(Context context, const ::VariableNames& names, uint64_t& variableID, uint64_t& owner);
};

// "%.0f" for a whole value, else "%.5g".
const char* GetFormatForValue(float value);
void PrintValueToStr(char* out, size_t size, float value);

} // namespace KS
