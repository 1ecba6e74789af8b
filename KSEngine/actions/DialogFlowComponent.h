#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "actions/DialogExpressions.h"
#include "actions/DialogScript.h"
#include "actions/DialogScriptEdits.h"
#include "core/Handle.h"
#include "data/GameObjectReference.h"
#include "scene/TypedComponent.h"

namespace KS {

class GameObject;
class TextAsset;

// A branching conversation written as a dialog script (a text asset, see
// DialogScriptParser). The dialog flow processor walks its blocks: it shows
// each block's text in the target text box, runs its command from the listed
// action libraries, applies its assignments, follows its links, and offers
// its choices through the choice slots. The game picks a choice with a
// control dialog action. Main thread only.
class DialogFlowComponent : public TypedComponent<'DGFL'> {
public:
    class TextChangedEventReceiver;
    using DialogBlock = DialogScript::Block;
    using Condition = DialogScript::Condition;

    // An object that shows a choice's text and one whose Trigger receivers animate it; either may be null.
    struct BranchOptionObject {
        Handle<GameObjectReference> text;
        Handle<GameObjectReference> object;
    };

    // Choice slots and action libraries the editor's lists show; those past
    // them stay as they are.
    static constexpr int32_t kMaxShownElements = 256;
    // Of each a flow holds, far beyond what a designer writes.
    static constexpr int32_t kMaxListElements = 0xFFFF;

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // Starts loading the script; it is parsed at once when already loaded, else when its change event arrives.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // The script ---------------------------------------------------------------

    // Makes the asset the script, parses it when it is loaded and listens for its changes.
    void SetScript(const Handle<TextAsset>& script);
    const Handle<TextAsset>& GetScript() const { return mScript; }
    // Reads the script into blocks and labels; the current and pending blocks stay as they were.
    void ProcessText();
    // True without a script asset; false without blocks; else whether the asset has loaded.
    bool ScriptReady() const;
    const std::vector<DialogBlock>& GetBlocks() const { return mBlocks.blocks; }
    // The parsed script: each block's text and lists.
    const DialogScript& GetScriptData() const { return mBlocks; }
    int32_t GetBlockByLabel(const char* label) const;
    // "N blocks" after the first parse, empty before.
    const std::string& GetInformation() const { return mInformation; }

    // Editing in memory until SaveToAsset; a parse before it replaces these edits.
    void SetBlockText(int32_t index, const char* text);
    void SetBlockActionName(int32_t index, const char* name);
    // The label is found by GetBlockByLabel only after the next parse; SaveToAsset does not write it.
    int32_t AddBlock(const char* actionName, const char* label, const char* text);
    // Writes the edited texts and action names into the script's file, each
    // over its own span, every other byte as it was, and parses the result.
    // Nothing is written to a script of the built-in assets or outside the
    // project, nor to one that changed on disk since it was parsed; the
    // designer is told. A text joined from runs with directives between them
    // has no span of its own and is not written either.
    void SaveToAsset();

    // Running ------------------------------------------------------------------

    // Null label: the first block. Otherwise the label's block, or, before the
    // script is ready, the label is kept and jumped to after the parse. Running
    // becomes the result, so a jump to an unknown label stops the dialog.
    bool JumpToLabel(const char* label);
    // Makes the next block current (a pending jump, the first block, a link
    // that holds, or the following block); false, ending the dialog, past the
    // end, and false without change while the script is not ready.
    bool NextBlock(const Handle<GameObject>& owner);
    bool EvaluateCondition(const Condition& condition, const Handle<GameObject>& owner);
    void RunVariableAssignments(const Handle<GameObject>& owner);
    // Jumps to the current block's option; nothing for an index outside them.
    void SelectBranchOption(int32_t index);

    // Null when no block is current.
    const DialogBlock* GetCurrentBlock() const;
    const char* GetCurrentBlockText() const;
    // Null also when the block has no action name.
    const char* GetCurrentBlockActionName() const;
    int32_t GetCurrentBlockIndex() const { return mCurrent; }
    int32_t GetPendingBlockIndex() const { return mPending; }
    bool IsRunning() const { return mRunning; }
    void SetRunning(bool running) { mRunning = running; }

    const Handle<GameObjectReference>& GetTextBox() const { return mTextBox; }
    const Handle<GameObjectReference>& GetClickToContinue() const { return mClickToContinue; }
    const std::vector<Handle<GameObjectReference>>& GetActionLibraries() const { return mLibraries; }
    void AddActionLibrary(uint64_t value);
    const std::vector<BranchOptionObject>& GetChoiceSlots() const { return mSlots; }
    // A slot of the two references' values, 0 giving none; false once there are kMaxListElements.
    bool AddChoiceSlot(uint64_t textValue, uint64_t objectValue);
    // Tells the designer, once a parse, that the current block offers more
    // choices than the flow has slots to show them in.
    void ReportUnshownChoices();

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    void ListenToScript();
    // "the script's path, line N", for the designer's lines.
    std::string WhereInScript(uint32_t line) const;
    void ApplySlotCells(const FieldInstance& texts, const FieldInstance& objects);
    void ApplyLibraryCells(const FieldInstance& libraries);
    bool ValidIndex(int32_t index) const { return index >= 0 && index < int32_t(mBlocks.blocks.size()); }
    // The edits SaveToAsset writes; the designer is told of those it cannot.
    std::vector<DialogScriptEdits::Replacement> CollectEdits() const;
    void MarkEdited(int32_t index, uint8_t what);

    Handle<TextAsset> mScript;
    Handle<GameObjectReference> mTextBox;          // monitored
    std::vector<Handle<GameObjectReference>> mLibraries;
    Handle<GameObjectReference> mClickToContinue;  // monitored
    std::vector<BranchOptionObject> mSlots;
    DialogScript mBlocks;
    DialogExpressions mExpressions;
    int32_t mCurrent = -1;  // -1: none; may name no block after a parse
    int32_t mPending = -1;  // set by a jump, taken by the next advance
    std::optional<std::string> mPendingJump;  // a jump asked for before the script was ready
    bool mRunning = false;
    Handle<TextChangedEventReceiver> mReceiver;
    std::string mInformation;
    std::string mPathCell;  // the script's path while the cells borrow it
    std::vector<bool> mUnshownReported;  // by block, since the last parse
    // What the last parse read, to write edits back into the same bytes.
    struct SourceSpans {
        DialogScript::Text actionName;
        DialogScript::Text text;
        bool actionNameInSource = false;
        bool textInSource = false;  // a single run of the script's bytes
    };
    static constexpr uint8_t kTextEdited = 1;
    static constexpr uint8_t kActionNameEdited = 2;
    std::vector<SourceSpans> mSpans;  // by block of the last parse
    std::vector<uint8_t> mEdited;     // by block of the last parse: kTextEdited, kActionNameEdited
    size_t mSourceSize = 0;
    size_t mSourceHash = 0;
};

} // namespace KS
