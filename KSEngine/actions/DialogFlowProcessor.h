#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Handle.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class ActionLibraryComponent;
class ActionMonitor;
class ActionSequence;
class DialogFlowComponent;
class GameObject;
class TextComponent;

// Advances every running dialog flow once a frame: when the flow's text box
// has paged through its text and the last block's command has finished, it
// shows the current block's choices, or makes the next block current, applies
// its assignments, runs its command and shows its text in the box through
// the box's paginate sequence. A flow takes at most one block a frame, so
// links that loop through blocks that show nothing never hold a frame up.
// Sequences started here get their first update in the next frame.
class DialogFlowProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'DGFL'> {
public:
    // A listed library object and its Action Library component (null when it has none).
    struct ActionLibraryComponentPair {
        Handle<GameObject> object;
        Handle<ActionLibraryComponent> library;
    };
    // A command found in a library, with the library's object; both null when none has it.
    struct LibraryAction {
        Handle<GameObject> object;
        Handle<ActionSequence> sequence;
    };

    void Process() override;
    // Lets go of the sequences it holds.
    void Shutdown() override;
    const char* GetName() const override;

    // The box's paginate sequence, made on first use: flows sharing a box share it.
    Handle<ActionSequence> GetPaginateActionForObj(const Handle<GameObject>& textBox,
                                                   const Handle<GameObject>& clickToContinue);
    // Shows the current block's choices and stops the flow; false when it has none to show.
    bool RunBranchOptions(const Handle<GameObject>& owner, DialogFlowComponent& flow) const;
    static LibraryAction FindActionFromLibraries(const std::vector<ActionLibraryComponentPair>& libraries,
                                                 const char* name);

private:
    // One flow's frame.
    void Advance(DialogFlowComponent& flow, const Handle<GameObject>& owner, ActionMonitor& monitor);
    // Makes the next block current and runs what it holds.
    void RunNextBlock(DialogFlowComponent& flow, const Handle<GameObject>& owner,
                      const Handle<GameObject>& clickToContinue, ActionMonitor& monitor);
    // Drops the sequences that have finished.
    void ForgetIdle();

    std::unordered_map<uint64_t, Handle<ActionSequence>> mPaginateSequences;  // by text box object unique id
    std::unordered_map<uint64_t, Handle<ActionSequence>> mBlockActions;       // by dialog flow unique id
    std::vector<ActionLibraryComponentPair> mLibraries;                        // one flow's, this frame
};

} // namespace KS
