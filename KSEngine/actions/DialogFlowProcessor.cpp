/*
 * Steps running conversations through their blocks, one pass over the flows per frame. Process
 * picks the flows that may move, and Advance checks that neither the text box nor the last command
 * is still busy, then either stops the flow at its choices or hands it to RunNextBlock. What a
 * flow waits for lives in two maps that outlast the frame, one keyed by text box and one by flow.
 * The library list is scratch data, refilled for each flow before its command is looked up.
 */
#include "actions/DialogFlowProcessor.h"

#include <algorithm>
#include <string>

#include "actions/ActionLibraryComponent.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/DialogFlowComponent.h"
#include "actions/DialogScript.h"
#include "actions/EventComponent.h"
#include "actions/PaginateTextAction.h"
#include "components/TextComponent.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "scene/GameObject.h"
#include "scene/ResolveGameObjectReference.h"

namespace KS {

namespace {

// A null handle counts as idle, so a flow with no recorded command is not held up.
bool Idle(const Handle<ActionSequence>& sequence)
{
    return !sequence.Valid() || sequence->IsIdle();
}

Handle<TextComponent> TextBoxOf(const Handle<GameObject>& object)
{
    return object.Valid() ? object->GetComponent<TextComponent>() : Handle<TextComponent>();
}

} // namespace

const char* DialogFlowProcessor::GetName() const
{
    return "DialogFlowProcessor";
}

void DialogFlowProcessor::Shutdown()
{
    mPaginateSequences.clear();
    mBlockActions.clear();
    mLibraries.clear();
    ComponentProcessor::Shutdown();
}

void DialogFlowProcessor::Process()
{
    const Handle<ActionMonitor> monitor(RootServices::Find<ActionMonitor>(GetPool()));
    // Without a monitor no sequence can be started, so flows keep their block instead of passing
    // commands and texts that would never run.
    if (!monitor.Valid()) {
        return;
    }
    // By index with copied handles: a command or a shown text may add or remove components.
    for (size_t i = 0; i < GetEntries().size(); ++i) {
        const Entry entry = GetEntries()[i];
        DialogFlowComponent* flow = static_cast<DialogFlowComponent*>(entry.component.Get());
        if (flow != nullptr && entry.object.Valid() && entry.object->GetEnabled() && flow->IsRunning()) {
            Advance(*flow, entry.object, *monitor);
        }
    }
    mLibraries.clear();
    ForgetIdle();
}

void DialogFlowProcessor::Advance(DialogFlowComponent& flow, const Handle<GameObject>& owner, ActionMonitor& monitor)
{
    const Handle<GameObject> textBox = ResolveGameObjectReference(owner, flow.GetTextBox());
    // A flow whose box does not resolve stays running on its block and is tried again next frame.
    if (!TextBoxOf(textBox).Valid()) {
        return;
    }
    // Emptied per flow, or a command could be found in the libraries of the flow handled before.
    mLibraries.clear();
    for (const Handle<GameObjectReference>& reference : flow.GetActionLibraries()) {
        if (Handle<GameObject> library = ResolveGameObjectReference(owner, reference); library.Valid()) {
            mLibraries.push_back({library, library->GetComponent<ActionLibraryComponent>()});
        }
    }
    // An object without a library component is listed too, so this stops only flows for which no
    // listed object resolves.
    if (mLibraries.empty()) {
        return;
    }
    const Handle<GameObject> clickToContinue = ResolveGameObjectReference(owner, flow.GetClickToContinue());
    const Handle<ActionSequence> paginate = GetPaginateActionForObj(textBox, clickToContinue);
    const auto running = mBlockActions.find(flow.GetUniqueID());
    const Handle<ActionSequence> blockAction = running != mBlockActions.end() ? running->second : Handle<ActionSequence>();
    // Flows sharing a box wait for each other's text, as the paginate sequence goes by box, but
    // not for each other's commands, which go by flow.
    if (!Idle(paginate) || !Idle(blockAction) || !flow.IsRunning()) {
        return;
    }
    // Choices come first, since NextBlock would leave the block that offers them.
    if (RunBranchOptions(owner, flow)) {
        return;
    }
    RunNextBlock(flow, owner, clickToContinue, monitor);
}

void DialogFlowProcessor::RunNextBlock(DialogFlowComponent& flow, const Handle<GameObject>& owner,
                                       const Handle<GameObject>& clickToContinue, ActionMonitor& monitor)
{
    if (!flow.NextBlock(owner)) {
        return;
    }
    // Assignments run after NextBlock has tested the links and before the command starts, so the
    // command sees the new values.
    flow.RunVariableAssignments(owner);
    if (const char* name = flow.GetCurrentBlockActionName(); name != nullptr) {
        const LibraryAction command = FindActionFromLibraries(mLibraries, name);
        // A name found in no library leaves the sequence null: nothing is started or waited for,
        // and the text is still shown.
        if (command.sequence.Valid() && command.sequence->IsIdle()) {
            monitor.RunAction(command.sequence, name, command.object, kDebugTagDialog);
        }
        // Started now or already running: the flow waits for it either way.
        if (command.sequence.Valid() && !command.sequence->IsIdle()) {
            mBlockActions[flow.GetUniqueID()] = command.sequence;
        }
    }
    // The command may have moved the flow or changed its blocks: read the block again.
    const char* text = flow.GetCurrentBlockText();
    // A block without text leaves the box as it is, and the flow moves on once its command is
    // idle.
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    // Resolved again: the command may have pointed the flow at another box.
    const Handle<GameObject> box = ResolveGameObjectReference(owner, flow.GetTextBox());
    const Handle<TextComponent> component = TextBoxOf(box);
    const Handle<ActionSequence> paginate =
        component.Valid() ? GetPaginateActionForObj(box, clickToContinue) : Handle<ActionSequence>();
    // Also covers a missing text component, because the sequence is only asked for when there is
    // one.
    if (!paginate.Valid()) {
        return;
    }
    component->SetTextDynamic(text);
    // A box the command switched to may still be paging for another flow; then its text is
    // replaced but the sequence is not started twice.
    if (paginate->IsIdle()) {
        monitor.RunAction(paginate, "Dialog Flow", box, kDebugTagDialog);
    }
}

Handle<ActionSequence> DialogFlowProcessor::GetPaginateActionForObj(const Handle<GameObject>& textBox,
                                                                    const Handle<GameObject>& clickToContinue)
{
    if (!textBox.Valid()) {
        return Handle<ActionSequence>();
    }
    const uint64_t key = textBox->GetUniqueID();
    // A sequence found here keeps the click object it was set up with; clickToContinue counts only
    // when one is made.
    if (const auto found = mPaginateSequences.find(key); found != mPaginateSequences.end()) {
        return found->second;
    }
    Handle<ActionSequence> sequence(ObjectTracker::GetInstance()->CreateObject<ActionSequence>(GetPool()));
    // On failure nothing is stored, so the next call tries again.
    if (!sequence.Valid()) {
        return sequence;
    }
    Handle<PaginateTextAction> pager =
        HandleCast<PaginateTextAction>(sequence->AddAction(PaginateTextAction::kTypeIdentifier));
    if (!pager.Valid()) {
        return Handle<ActionSequence>();
    }
    pager->ManualSetup(textBox, clickToContinue, true, true);
    mPaginateSequences.emplace(key, sequence);
    return sequence;
}

bool DialogFlowProcessor::RunBranchOptions(const Handle<GameObject>& owner, DialogFlowComponent& flow) const
{
    const DialogFlowComponent::DialogBlock* block = flow.GetCurrentBlock();
    // Picking an option sets a pending block while this one stays current. Without the pending
    // test the same choices would be shown again and the flow stopped before the jump was taken.
    if (block == nullptr || flow.GetPendingBlockIndex() != -1 || block->options.count == 0) {
        return false;
    }
    // Stopped before any receiver runs, so a jump made by one can set the flow running again
    // without being undone here.
    flow.SetRunning(false);
    ActionMonitor* monitor = ActionMonitor::ForPool(GetPool());
    // Copies: a receiver's run may change the flow's blocks or slots.
    const std::vector<DialogFlowComponent::BranchOptionObject> slots = flow.GetChoiceSlots();
    const DialogScript& script = flow.GetScriptData();
    const std::span<const DialogScript::BranchOption> shownOptions = script.OptionsOf(*block);
    // Slot i shows option i. With 3 options and 2 slots, shown is 2 and the third option gets no
    // slot; with 1 option and 3 slots, the last two slots are left untouched.
    const size_t shown = std::min(shownOptions.size(), slots.size());
    flow.ReportUnshownChoices();
    std::vector<std::string> texts;
    texts.reserve(shown);
    // Every text is copied before the first receiver runs; block, script and shownOptions look
    // into the flow's own data and must not be used after this loop.
    for (size_t i = 0; i < shown; ++i) {
        texts.emplace_back(script.View(shownOptions[i].text));
    }
    std::vector<Handle<EventComponent>> receivers;
    for (size_t i = 0; i < shown; ++i) {
        if (slots[i].text.Valid()) {
            if (Handle<TextComponent> box = TextBoxOf(ResolveGameObjectReference(owner, slots[i].text)); box.Valid()) {
                box->SetTextDynamic(texts[i].c_str());
            }
        }
        const Handle<GameObject> choice =
            slots[i].object.Valid() ? ResolveGameObjectReference(owner, slots[i].object) : Handle<GameObject>();
        // Without a monitor the texts are still set, only the animations are left out.
        if (!choice.Valid() || monitor == nullptr) {
            continue;
        }
        choice->GetComponents(receivers);
        for (const Handle<EventComponent>& receiver : receivers) {
            const Handle<ActionSequence>& sequence = receiver->GetSequence();
            if (receiver->GetEventType() == EventComponent::kTrigger && sequence.Valid() && sequence->IsIdle()) {
                monitor->RunAction(sequence, "Animation Trigger", choice, kDebugTagTrigger);
            }
        }
    }
    // Also true when the flow has no slots at all: it then stands stopped at this block until
    // something sets it running.
    return true;
}

DialogFlowProcessor::LibraryAction DialogFlowProcessor::FindActionFromLibraries(
    const std::vector<ActionLibraryComponentPair>& libraries, const char* name)
{
    // The first match wins, so list order decides: if two libraries both hold the name, the
    // earlier one's sequence and object are returned.
    for (const ActionLibraryComponentPair& pair : libraries) {
        if (!pair.library.Valid()) {
            continue;
        }
        if (Handle<ActionSequence> sequence = pair.library->GetAction(name); sequence.Valid()) {
            return {pair.object, sequence};
        }
    }
    return {};
}

void DialogFlowProcessor::ForgetIdle()
{
    // Runs after all flows have moved, so sequences still busy from this frame are kept. One that
    // was made but never started is dropped as well and made anew when next needed; Advance reads
    // a missing command entry as finished.
    std::erase_if(mPaginateSequences, [](const auto& entry) { return Idle(entry.second); });
    std::erase_if(mBlockActions, [](const auto& entry) { return Idle(entry.second); });
}

} // namespace KS
