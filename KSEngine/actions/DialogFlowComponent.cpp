/*
 * Holds a parsed dialog script and steps through its blocks, and also lets the editor change that
 * script and write it back. SetScript or ApplyFields takes a text asset, ProcessText parses it
 * into mBlocks and rebuilds what is kept per block, and ListenToScript subscribes a receiver for
 * that script. JumpToLabel and SelectBranchOption note the next block in mPending; NextBlock makes
 * it current, or follows the links of the current one. Edits are flagged in mEdited and reach the
 * file through SaveToAsset. The text box, choice slots and libraries are references stored by
 * Serialize and edited through the cells.
 */
#include "actions/DialogFlowComponent.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "actions/DialogFlowTextChangedEventReceiver.h"
#include "actions/DialogScriptParser.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetPathGuard.h"
#include "components/ComponentArchive.h"
#include "components/TextDatabaseKeys.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "core/DebugManager.h"
#include "core/EventManager.h"
#include "core/FieldInstance.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/StorageInterface.h"
#include "core/StringObject.h"
#include "data/ObjectReferenceIDs.h"
#include "data/TextAsset.h"
#include "data/TextDatabase.h"

namespace KS {

namespace {

// Indices into the cells, in the order of kFields below; adding or moving a field means changing
// both.
enum Cell : int32_t { kCellScript, kCellTextBox, kCellLibraries, kCellContinue, kCellInfo, kCellTexts, kCellObjects };

constexpr int32_t kMax = DialogFlowComponent::kMaxShownElements;

// Takes the elements past those the cells show out of the list.
template <typename T>
std::vector<T> TakeUnshown(std::vector<T>& list, int32_t capacity)
{
    // A list of 10 with a capacity of 8 keeps 8 and returns the last 2. A negative capacity counts
    // as 0, so the whole list is returned.
    const size_t shown = std::min(list.size(), size_t(std::max(capacity, 0)));
    std::vector<T> unshown(list.begin() + std::ptrdiff_t(shown), list.end());
    list.resize(shown);
    return unshown;
}

const FieldInfo kFields[] = {
    {.id = 'DTXT', .label = "Dialog text", .type = FieldType::kAssetReference},
    {.id = 'DBOX', .label = "Target text box", .type = FieldType::kObjectReference},
    {.id = 'DLIB', .label = "Action libraries", .type = FieldType::kObjectReference, .maxElementCount = kMax},
    {.id = 'CTCO', .label = "CTC Object", .type = FieldType::kObjectReference},
    {.id = 'INFO', .label = "Length", .type = FieldType::kLabel},
    {.id = 'OPTX', .label = "Choice Text", .type = FieldType::kObjectReference, .maxElementCount = kMax},
    {.id = 'OPMR', .label = "Choice Object", .type = FieldType::kObjectReference, .maxElementCount = kMax},
};

const StructDescription kDescription{'DGFL', "Dialog Flow", nullptr, int32_t(std::size(kFields)), kFields};

constexpr const char kNoScript[] = "none";

Handle<GameObjectReference> MakeReference(uint64_t value, int32_t pool)
{
    return GameObjectReference::CreateMonitoredReference(value, pool);
}

// A reference from a u64 child of that tag; none when it is missing, short or 0.
Handle<GameObjectReference> ReadOptionalReference(const Archive& archive, int32_t tag, int32_t entry, int32_t pool)
{
    uint64_t value = 0;
    ReadChildValue(archive, tag, entry, value);
    return value != 0 ? MakeReference(value, pool) : Handle<GameObjectReference>();
}

// The element's object id written into the reference, made first (value 0) when there is none.
void SetFromElement(Handle<GameObjectReference>& reference, const FieldInstance& element, int32_t pool)
{
    if (!reference.Valid()) {
        reference = MakeReference(0, pool);
    }
    SetGameObjectReferenceFromObjectID(reference, element.value.objectID);
}

void AddUsedCharacters(const char* text, int32_t pool)
{
    if (text[0] == '\0') {
        return;
    }
    if (Handle<TextDatabase> database = TextDatabaseKeys::Current(pool); database.Valid()) {
        database->AddUniqueCharacters(text);
    }
}

} // namespace

Object* DialogFlowComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<DialogFlowComponent>(pool);
}

void DialogFlowComponent::Init()
{
    mTextBox = MakeReference(GameObjectReference::kNone, GetPool());
    mClickToContinue = MakeReference(GameObjectReference::kNone, GetPool());
    // -1 means no block, both for the current one and for the pending one; NextBlock starts from
    // block 0 when both are -1.
    mCurrent = -1;
    mPending = -1;
    mPendingJump.reset();
    mRunning = false;
    mReceiver = ObjectTracker::GetInstance()->CreateObject<TextChangedEventReceiver>(GetPool());
    if (mReceiver.Valid()) {
        mReceiver->SetComponentId(GetUniqueID());
    }
    mInformation.clear();
}

void DialogFlowComponent::Shutdown()
{
    if (mReceiver.Valid()) {
        // Cleared before unsubscribing, so a receiver still held elsewhere no longer names this
        // component.
        mReceiver->SetComponentId(0);
        if (Handle<EventManager> events = RootServices::Of<EventManager>(GetPool()); events.Valid()) {
            events->Unsubscribe(mReceiver);
        }
        mReceiver.Clear();
    }
    mScript.Clear();
    mTextBox.Clear();
    mClickToContinue.Clear();
    mLibraries.clear();
    mSlots.clear();
    mExpressions.Reset(0);
    GameComponent::Shutdown();
}

const StructDescription* DialogFlowComponent::Describe() const
{
    return &kDescription;
}

// The script ---------------------------------------------------------------

void DialogFlowComponent::ListenToScript()
{
    // Calling this again with the same script changes nothing, which lets SetScript and
    // ApplyFields call it freely without subscribing twice.
    if (!mReceiver.Valid() || mReceiver->GetScript().Get() == mScript.Get()) {
        return;
    }
    Handle<EventManager> events = RootServices::Of<EventManager>(GetPool());
    if (events.Valid()) {
        events->Unsubscribe(mReceiver);
    }
    // The script is swapped while the receiver is unsubscribed, and it is subscribed again only
    // when there is a script to hear about; clearing the script therefore ends the subscription.
    mReceiver->SetScript(mScript);
    if (events.Valid() && mScript.Valid()) {
        events->Subscribe(mReceiver);
    }
}

// A script that is not loaded yet is only kept and listened to; the parsing then has to come from
// a later call of ProcessText, and jumps to a label asked for meanwhile wait in mPendingJump.
void DialogFlowComponent::SetScript(const Handle<TextAsset>& script)
{
    mScript = script;
    if (mScript.Valid() && mScript->Loaded()) {
        ProcessText();
    }
    ListenToScript();
}

// Parses the script's current text and rebuilds what is indexed by block or slot: expressions,
// spans, edit flags and reports. Edits not yet saved are lost, since both the blocks and their
// flags are replaced. A missing text is parsed as an empty one. mCurrent is left alone, so a
// dialog under way goes on from the same block number if the new script still has it.
void DialogFlowComponent::ProcessText()
{
    Handle<StringObject> text = mScript.Valid() ? mScript->GetText() : Handle<StringObject>();
    const std::string_view view = text.Valid() ? std::string_view(text->CString(), text->Length()) : std::string_view();
    mBlocks = DialogScriptParser::Parse(view);
    mExpressions.Reset(mBlocks.expressionSlots);
    for (const DialogBlock& block : mBlocks.blocks) {
        AddUsedCharacters(mBlocks.TextOf(block), GetPool());
    }
    for (const DialogScript::BranchOption& option : mBlocks.options) {
        AddUsedCharacters(mBlocks.CString(option.text), GetPool());
    }
    mSourceSize = view.size();
    // SaveToAsset compares size and hash with the file on disk; the spans below are byte offsets
    // that hold only for exactly this text.
    mSourceHash = std::hash<std::string_view>{}(view);
    mSpans.clear();
    mSpans.reserve(mBlocks.blocks.size());
    // A piece of the source keeps its offset in the parsed copy; joined texts lie past its end.
    const auto inSource = [&view](const DialogScript::Text& piece) {
        // In a source of 100 bytes, a piece at 90 with length 10 ends at 100 and qualifies, while
        // one at 101 was joined by the parser and does not. An empty piece has no place in the
        // source to replace.
        return piece.length > 0 && size_t(piece.at) + piece.length <= view.size();
    };
    for (const DialogBlock& block : mBlocks.blocks) {
        mSpans.push_back({block.actionName, block.text, block.hasActionName && inSource(block.actionName),
                          inSource(block.text)});
    }
    mEdited.assign(mBlocks.blocks.size(), 0);
    mInformation = std::to_string(mBlocks.blocks.size()) + " blocks";
    // Once a parse: a script that is read again is told about again.
    mUnshownReported.assign(mBlocks.blocks.size(), false);
    for (const DialogScript::Problem& problem : mBlocks.problems) {
        DebugManager::ReportDesignerError(GetPool(), "** Dialog script %s: %s", WhereInScript(problem.line).c_str(),
                                          problem.what.c_str());
    }
    if (mPendingJump.has_value()) {
        // Copied and cleared before the jump, because JumpToLabel stores the label in mPendingJump
        // again when the script has no blocks yet.
        const std::string label = *mPendingJump;
        mPendingJump.reset();
        JumpToLabel(label.c_str());
    }
}

// Without a script asset there is nothing to wait for, and blocks added through AddBlock are used
// as they stand. With one, it has to be loaded and have at least one block before labels are
// looked up.
bool DialogFlowComponent::ScriptReady() const
{
    if (!mScript.Valid()) {
        return true;
    }
    return !mBlocks.blocks.empty() && mScript->Loaded();
}

int32_t DialogFlowComponent::GetBlockByLabel(const char* label) const
{
    return label != nullptr ? mBlocks.FindLabel(label) : -1;
}

void DialogFlowComponent::SetBlockText(int32_t index, const char* text)
{
    if (!ValidIndex(index)) {
        return;
    }
    DialogBlock& block = mBlocks.blocks[size_t(index)];
    block.text = mBlocks.Add(text != nullptr ? text : "");
    AddUsedCharacters(mBlocks.TextOf(block), GetPool());
    MarkEdited(index, kTextEdited);
}

void DialogFlowComponent::SetBlockActionName(int32_t index, const char* name)
{
    if (!ValidIndex(index)) {
        return;
    }
    DialogBlock& block = mBlocks.blocks[size_t(index)];
    // Null removes the action name, while an empty string stays a name that is present but empty.
    block.hasActionName = name != nullptr;
    block.actionName = mBlocks.Add(name != nullptr ? name : "");
    MarkEdited(index, kActionNameEdited);
}

void DialogFlowComponent::MarkEdited(int32_t index, uint8_t what)
{
    // Blocks made by AddBlock after the last parse have no flag or span, so their edits stay in
    // memory and are not collected for saving.
    if (size_t(index) < mEdited.size()) {
        mEdited[size_t(index)] |= what;
    }
}

// Turns the flagged edits into replacements of byte ranges in the source, using the spans noted at
// the last parse and the blocks' present texts. mSpans and mEdited are sized together in
// ProcessText, so one index serves both. A text that has no single place in the source is reported
// and left out, while the other edits still go ahead.
std::vector<DialogScriptEdits::Replacement> DialogFlowComponent::CollectEdits() const
{
    std::vector<DialogScriptEdits::Replacement> edits;
    for (size_t i = 0; i < mEdited.size() && i < mBlocks.blocks.size(); ++i) {
        const DialogBlock& block = mBlocks.blocks[i];
        const SourceSpans& span = mSpans[i];
        if ((mEdited[i] & kTextEdited) != 0) {
            if (span.textInSource) {
                edits.push_back({span.text.at, span.text.length, std::string(mBlocks.TextView(block))});
            } else {
                DebugManager::ReportDesignerError(GetPool(),
                                                  "** Dialog script \"%s\": the text of block %zu is written in "
                                                  "several parts; its edit was not written to the script.",
                                                  mScript.Valid() ? mScript->GetPath() : "", i + 1);
            }
        }
        if ((mEdited[i] & kActionNameEdited) != 0 && span.actionNameInSource) {
            edits.push_back({span.actionName.at, span.actionName.length, std::string(mBlocks.View(block.actionName))});
        }
    }
    return edits;
}

// Patches the file instead of writing out the parsed script: the bytes on disk are read again,
// checked against the text that was parsed, and handed to Apply with just the edited ranges. Each
// early return leaves the edit flags set, so a later call can try again.
void DialogFlowComponent::SaveToAsset()
{
    std::vector<DialogScriptEdits::Replacement> edits = CollectEdits();
    if (edits.empty() || !mScript.Valid()) {
        return;
    }
    const std::string path = mScript->GetPathCopy();
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    if (!assets.Valid()) {
        return;
    }
    const std::string absolute = assets->ConvertToAbsolutePath(path.c_str());
    // The built-in assets are the engine's, and a file outside the project is no file of the designer's here.
    if (AssetDatabase::IsInternalPath(path.c_str()) || assets->mRootFolder.empty() ||
        !AssetPathGuard::IsInsideFolder(AssetPathGuard::Normalize(absolute), AssetPathGuard::Normalize(assets->mRootFolder)) || !assets->IsPathPermitted(path.c_str())) {
        DebugManager::ReportDesignerError(GetPool(),
                                          "** Dialog script \"%s\" is not a file of the project; the edits made in "
                                          "the editor were not written to it.",
                                          path.c_str());
        return;
    }
    Handle<StorageInterface> storage = assets->GetStorage();
    ByteBuffer bytes;
    if (!storage.Valid() || !storage->Load(absolute.c_str(), bytes)) {
        DebugManager::ReportDesignerError(GetPool(),
                                          "** Dialog script \"%s\" could not be read; the edits made in the editor "
                                          "were not written to it.",
                                          path.c_str());
        return;
    }
    const std::string_view disk(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    // The offsets in edits fit only the text that was parsed. If 5 bytes had been inserted at the
    // top of the file, a span at 40 would now lie at 45 and the replacement would cut into the
    // wrong place.
    if (disk.size() != mSourceSize || std::hash<std::string_view>{}(disk) != mSourceHash) {
        DebugManager::ReportDesignerError(GetPool(),
                                          "** Dialog script \"%s\" changed on disk since it was read; the edits "
                                          "made in the editor were not written to it.",
                                          path.c_str());
        return;
    }
    std::string written;
    // Save is reached only when Apply succeeds, so edits that cannot be applied do not touch the
    // file.
    if (!DialogScriptEdits::Apply(disk, std::move(edits), written) ||
        !storage->Save(absolute.c_str(), reinterpret_cast<const uint8_t*>(written.data()), written.size())) {
        DebugManager::ReportDesignerError(GetPool(),
                                          "** Dialog script \"%s\" could not be saved; the file was left as it was.",
                                          path.c_str());
        return;
    }
    // The asset holds what the file now holds, and the spans follow the new bytes.
    if (Handle<StringObject> text = mScript->GetText(); text.Valid()) {
        text->Set(written);
    }
    // Parsing again clears the edit flags and takes the size, hash and spans of the written text,
    // so a second save in a row writes nothing.
    ProcessText();
}

// Appends a block by hand and returns its index. Null differs from empty for the action name and
// label, which record whether they were given at all, while a null text is simply empty.
int32_t DialogFlowComponent::AddBlock(const char* actionName, const char* label, const char* text)
{
    DialogBlock& block = mBlocks.blocks.emplace_back();
    block.hasActionName = actionName != nullptr;
    block.actionName = mBlocks.Add(actionName != nullptr ? actionName : "");
    block.hasLabel = label != nullptr;
    block.label = mBlocks.Add(label != nullptr ? label : "");
    block.text = mBlocks.Add(text != nullptr ? text : "");
    // The block's ranges start at the present ends of the shared arrays, so entries for it have to
    // be appended next, before those of another block.
    block.assignments.first = uint32_t(mBlocks.assignments.size());
    block.options.first = uint32_t(mBlocks.options.size());
    block.links.first = uint32_t(mBlocks.links.size());
    return int32_t(mBlocks.blocks.size() - 1);
}

// Running ------------------------------------------------------------------

bool DialogFlowComponent::JumpToLabel(const char* label)
{
    // Null asks for the first block and needs no lookup, so it is accepted even while the script
    // is still loading; NextBlock waits for the blocks.
    if (label == nullptr) {
        mPending = 0;
        mRunning = true;
        return true;
    }
    bool result = true;
    if (ScriptReady()) {
        const int32_t index = GetBlockByLabel(label);
        result = index >= 0;
        if (result) {
            mPending = index;
        }
    } else {
        // The label cannot be checked yet, so the jump counts as successful and ProcessText
        // repeats it once the text is there.
        mPendingJump = label;
    }
    // An unknown label stops the dialog; the current block and an earlier pending one stay as they
    // were.
    mRunning = result;
    return result;
}

bool DialogFlowComponent::NextBlock(const Handle<GameObject>& owner)
{
    // Blocks of an asset that is not ready are not stepped through; returning before mPending is
    // used keeps a requested jump for a later call.
    if (mScript.Valid() && (mBlocks.blocks.empty() || !mScript->Loaded())) {
        return false;
    }
    // A pending jump wins over everything else, then a dialog not yet begun starts at block 0, and
    // otherwise the current block decides.
    if (mPending != -1) {
        mCurrent = mPending;
        mPending = -1;
    } else if (mCurrent == -1) {
        mCurrent = 0;
    } else if (const DialogBlock* block = GetCurrentBlock(); block == nullptr) {
        mCurrent = -1;
    } else {
        // Without a link that holds, block 3 leads to block 4, or to the end when it is marked to
        // stop.
        int32_t next = block->stopAtEnd ? -1 : mCurrent + 1;
        for (const DialogScript::AutoLink& link : mBlocks.LinksOf(*block)) {
            if (!EvaluateCondition(link.condition, owner)) {
                continue;
            }
            const int32_t target = mBlocks.FindLabel(mBlocks.View(link.target));
            if (target >= 0) {
                next = target;
            } else {
                DebugManager::ReportDesignerError(GetPool(), "Dialog Link '%s' not found, skipping link!",
                                                  mBlocks.CString(link.target));
            }
            // The first link whose condition holds settles the search, even if its label is
            // unknown; later links are not tried and next then keeps its default.
            break;
        }
        mCurrent = next;
    }
    mRunning = true;
    // Running off the last block and stopping at a marked one both end here: mCurrent returns to
    // -1, so a further call starts again at block 0.
    if (!ValidIndex(mCurrent)) {
        mCurrent = -1;
        mRunning = false;
        return false;
    }
    return true;
}

bool DialogFlowComponent::EvaluateCondition(const Condition& condition, const Handle<GameObject>& owner)
{
    return mExpressions.Holds(mBlocks, condition, owner, GetPool());
}

void DialogFlowComponent::RunVariableAssignments(const Handle<GameObject>& owner)
{
    // NextBlock does not do this itself, so the caller has to run it after stepping for the new
    // block's assignments to take effect.
    if (const DialogBlock* block = GetCurrentBlock(); block != nullptr) {
        mExpressions.Assign(mBlocks, mBlocks.AssignmentsOf(*block), owner, GetPool());
    }
}

// Takes a 0-based index into the current block's options and jumps to that option's label; an
// index outside them is ignored, so with 3 options only 0 to 2 do anything. The step itself
// happens at the next call of NextBlock.
void DialogFlowComponent::SelectBranchOption(int32_t index)
{
    const DialogBlock* block = GetCurrentBlock();
    if (block == nullptr || index < 0 || index >= int32_t(block->options.count)) {
        return;
    }
    // A copy: the jump may parse again and replace the blocks.
    const std::string target(mBlocks.View(mBlocks.OptionsOf(*block)[size_t(index)].target));
    JumpToLabel(target.c_str());
}

std::string DialogFlowComponent::WhereInScript(uint32_t line) const
{
    const char* path = mScript.Valid() ? mScript->GetPath() : nullptr;
    return std::string(path != nullptr ? path : "") + ", line " + std::to_string(line);
}

// Tells the designer once per block and parse when the block has more choices than there are slots
// to show them, such as 6 choices and 4 slots. mUnshownReported remembers it, so this can be
// called repeatedly while the block is current.
void DialogFlowComponent::ReportUnshownChoices()
{
    const DialogBlock* block = GetCurrentBlock();
    if (block == nullptr || block->options.count <= mSlots.size() || size_t(mCurrent) >= mUnshownReported.size() ||
        mUnshownReported[size_t(mCurrent)]) {
        return;
    }
    mUnshownReported[size_t(mCurrent)] = true;
    const uint32_t first = block->options.first;
    const uint32_t line = first < mBlocks.optionLines.size() ? mBlocks.optionLines[first] : 0;
    DebugManager::ReportDesignerError(GetPool(), "** Dialog script %s: %u choices, but the dialog flow has %zu choice slots",
                                      WhereInScript(line).c_str(), block->options.count, mSlots.size());
}

const DialogFlowComponent::DialogBlock* DialogFlowComponent::GetCurrentBlock() const
{
    return ValidIndex(mCurrent) ? &mBlocks.blocks[size_t(mCurrent)] : nullptr;
}

// The pointer leads into mBlocks, so it must not be kept across a parse or an added text.
const char* DialogFlowComponent::GetCurrentBlockText() const
{
    const DialogBlock* block = GetCurrentBlock();
    return block != nullptr ? mBlocks.TextOf(*block) : nullptr;
}

const char* DialogFlowComponent::GetCurrentBlockActionName() const
{
    const DialogBlock* block = GetCurrentBlock();
    return block != nullptr && block->hasActionName ? mBlocks.CString(block->actionName) : nullptr;
}

void DialogFlowComponent::AddActionLibrary(uint64_t value)
{
    if (int32_t(mLibraries.size()) < kMaxListElements) {
        mLibraries.push_back(MakeReference(value, GetPool()));
    }
}

// A value of 0 leaves that half of the slot as an empty handle, which Serialize then leaves out.
// The result is false when the list is full.
bool DialogFlowComponent::AddChoiceSlot(uint64_t textValue, uint64_t objectValue)
{
    if (int32_t(mSlots.size()) >= kMaxListElements) {
        return false;
    }
    mSlots.push_back({textValue != 0 ? MakeReference(textValue, GetPool()) : Handle<GameObjectReference>(),
                      objectValue != 0 ? MakeReference(objectValue, GetPool()) : Handle<GameObjectReference>()});
    return true;
}

// Archive --------------------------------------------------------------------

int32_t DialogFlowComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& out = *archive;
    AddChildObjectReference(out, 'DBOX', entry, mTextBox);
    AddChildObjectReference(out, 'CTCO', entry, mClickToContinue);
    const std::string path = mScript.Valid() ? mScript->GetPathCopy() : std::string();
    CopyStringToArchive(archive, 'DTXT', path.empty() ? kNoScript : path.c_str(), entry);
    if (!mSlots.empty()) {
        const int32_t slots = AddChildValue(out, 'DTBO', entry, int32_t(mSlots.size()));
        for (const BranchOptionObject& slot : mSlots) {
            // Each slot gets its own element even when both halves are empty, so the slots keep
            // their positions when read back.
            const int32_t element = AddChildValue(out, 'DTBE', slots, uint8_t(0));
            if (slot.text.Valid()) {
                AddChildObjectReference(out, 'OPTX', element, slot.text);
            }
            if (slot.object.Valid()) {
                AddChildObjectReference(out, 'OPMR', element, slot.object);
            }
        }
    }
    if (!mLibraries.empty()) {
        const int32_t libraries = AddChildValue(out, 'DLBL', entry, int32_t(mLibraries.size()));
        for (const Handle<GameObjectReference>& library : mLibraries) {
            AddChildObjectReference(out, 'DLIB', libraries, library);
        }
    }
    return entry;
}

void DialogFlowComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return;
    }
    const Archive& in = *archive;
    ReadChildObjectReference(in, 'DBOX', entry, mTextBox);
    ReadChildObjectReference(in, 'CTCO', entry, mClickToContinue);
    if (const int32_t script = in.FindChildIDByType('DTXT', entry); script >= 0) {
        const std::string path = GetArchiveText(in, script);
        Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
        if (path != kNoScript && assets.Valid()) {
            SetScript(assets->LoadAsset<TextAsset>(path.c_str(), false));
        }
    }
    // Emptied even when the archive has no list, so reading replaces the slots and does not add to
    // them.
    mSlots.clear();
    if (const int32_t slots = in.FindChildIDByType('DTBO', entry); slots >= 0) {
        // The children present are counted, and not the number stored in the 'DTBO' entry.
        const int32_t count = in.GetChildCount(slots);
        for (int32_t n = 0; n < count && int32_t(mSlots.size()) < kMaxListElements; ++n) {
            const int32_t element = in.GetChildID(slots, n);
            mSlots.push_back({ReadOptionalReference(in, 'OPTX', element, GetPool()),
                              ReadOptionalReference(in, 'OPMR', element, GetPool())});
        }
        if (count > kMaxListElements) {
            KS_ERROR("DialogFlowComponent: choice slots past %d are not read", kMaxListElements);
        }
    }
    mLibraries.clear();
    if (const int32_t libraries = in.FindChildIDByType('DLBL', entry); libraries >= 0) {
        const int32_t count = in.GetChildCount(libraries);
        for (int32_t n = 0; n < count && int32_t(mLibraries.size()) < kMaxListElements; ++n) {
            const uint8_t* payload = GetArchivePayload(in, in.GetChildID(libraries, n), sizeof(uint64_t));
            // A missing or short payload gives 0 and still takes a place, so the libraries after
            // it keep their positions.
            uint64_t value = 0;
            if (payload != nullptr) {
                std::memcpy(&value, payload, sizeof(value));
            }
            AddActionLibrary(value);
        }
        if (count > kMaxListElements) {
            KS_ERROR("DialogFlowComponent: action libraries past %d are not read", kMaxListElements);
        }
    } else {
        // With no 'DLBL' list, a single library is read from a 'DLIB' child directly on the entry.
        uint64_t value = 0;
        ReadChildValue(in, 'DLIB', entry, value);
        AddActionLibrary(value);
    }
}

// Editor cells ---------------------------------------------------------------

void DialogFlowComponent::FillFields(FieldInstance* cells)
{
    // The cells hold bare character pointers, so the path is kept in a member that outlives this
    // call.
    mPathCell = mScript.Valid() ? mScript->GetPathCopy() : std::string();
    if (!mPathCell.empty()) {
        cells[kCellScript].value.text = mPathCell.c_str();
    }
    cells[kCellTextBox].value.objectID = GetObjectIDFromReference(mTextBox, GetPool());
    cells[kCellContinue].value.objectID = GetObjectIDFromReference(mClickToContinue, GetPool());
    cells[kCellInfo].value.text = mInformation.c_str();
    FieldInstance& libraries = cells[kCellLibraries];
    libraries.elementCount = std::min(int32_t(mLibraries.size()), libraries.elementCapacity);
    for (int32_t i = 0; i < libraries.elementCount; ++i) {
        libraries.value.elements[i].value.objectID = GetObjectIDFromReference(mLibraries[size_t(i)], GetPool());
    }
    FieldInstance& texts = cells[kCellTexts];
    FieldInstance& objects = cells[kCellObjects];
    texts.elementCount = std::min(int32_t(mSlots.size()), texts.elementCapacity);
    objects.elementCount = std::min(int32_t(mSlots.size()), objects.elementCapacity);
    for (int32_t i = 0; i < texts.elementCount; ++i) {
        texts.value.elements[i].value.objectID = GetObjectIDFromReference(mSlots[size_t(i)].text, GetPool());
    }
    for (int32_t i = 0; i < objects.elementCount; ++i) {
        objects.value.elements[i].value.objectID = GetObjectIDFromReference(mSlots[size_t(i)].object, GetPool());
    }
}

void DialogFlowComponent::ApplyFields(const FieldInstance* cells)
{
    SetGameObjectReferenceFromObjectID(mTextBox, cells[kCellTextBox].value.objectID);
    SetGameObjectReferenceFromObjectID(mClickToContinue, cells[kCellContinue].value.objectID);
    const char* path = cells[kCellScript].value.text;
    if (path != nullptr && path[0] != '\0') {
        Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
        Handle<TextAsset> script = assets.Valid() ? assets->LoadAsset<TextAsset>(path, true) : Handle<TextAsset>();
        // Choosing the script already in use does not parse again, which would discard edits not
        // yet saved.
        if (script.Valid() && script.Get() != mScript.Get()) {
            mScript = script;
            ProcessText();
        }
        ListenToScript();
    }
    if (cells[kCellTexts].modified != 0 || cells[kCellObjects].modified != 0) {
        ApplySlotCells(cells[kCellTexts], cells[kCellObjects]);
    }
    if (cells[kCellLibraries].modified != 0) {
        ApplyLibraryCells(cells[kCellLibraries]);
    }
}

// The text cells decide how many shown slots remain, and object cells only fill slots that exist.
// With 10 slots, room for 8 and 5 text cells in use, 2 slots are set aside, the first 5 are
// rewritten, the other 3 are dropped and the 2 come back, making 7.
void DialogFlowComponent::ApplySlotCells(const FieldInstance& texts, const FieldInstance& objects)
{
    const int32_t textCount = std::min(GetUsedElementCount(texts), kMaxShownElements);
    const int32_t objectCount = std::min(GetUsedElementCount(objects), kMaxShownElements);
    // The slots past what the cells show were not in them to edit.
    std::vector<BranchOptionObject> unshown = TakeUnshown(mSlots, texts.elementCapacity);
    for (int32_t i = 0; i < textCount; ++i) {
        if (i >= int32_t(mSlots.size())) {
            mSlots.push_back({MakeReference(0, GetPool()), Handle<GameObjectReference>()});
        }
        SetFromElement(mSlots[size_t(i)].text, texts.value.elements[i], GetPool());
    }
    for (int32_t i = 0; i < objectCount && i < int32_t(mSlots.size()); ++i) {
        SetFromElement(mSlots[size_t(i)].object, objects.value.elements[i], GetPool());
    }
    // This only shrinks the list, since the first loop has added any slot that was lacking.
    mSlots.resize(size_t(textCount));
    mSlots.insert(mSlots.end(), unshown.begin(), unshown.end());
}

// Works as ApplySlotCells does, with one list: libraries beyond the capacity are set aside, the
// shown ones are rewritten, added or cut to count, and the rest is put back behind them.
void DialogFlowComponent::ApplyLibraryCells(const FieldInstance& libraries)
{
    const int32_t count = std::min(GetUsedElementCount(libraries), kMaxShownElements);
    std::vector<Handle<GameObjectReference>> unshown = TakeUnshown(mLibraries, libraries.elementCapacity);
    for (int32_t i = 0; i < count; ++i) {
        if (i >= int32_t(mLibraries.size())) {
            mLibraries.push_back(MakeReference(0, GetPool()));
        }
        SetFromElement(mLibraries[size_t(i)], libraries.value.elements[i], GetPool());
    }
    mLibraries.resize(size_t(count));
    mLibraries.insert(mLibraries.end(), unshown.begin(), unshown.end());
}

} // namespace KS
