#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/Handle.h"

namespace KS {
class GameObject;
} // namespace KS

class EditorTestRoot;

// A seeded run of random editor commands over the current scene of an
// editor test root, with frames between them or none: edits of every kind the
// commands record, aimed at live objects, at deleted ones held by the undo
// stack, at ids of other kinds and at ids that never were, with indices out
// of range. Each command issue adds its commands as rows of kEdits in
// RandomEditRun.cpp, so one test undoes and redoes all of them together.
class RandomEditRun {
public:
    // Between edits: none to two frames at random, or none ever, so that
    // every command meets the state the one before left, as an agent's do.
    enum class Frames { kBetween, kNone };

    RandomEditRun(const EditorTestRoot& root, uint32_t seed, Frames frames = Frames::kBetween);

    // count random edits; afterwards every undone step is redone, so the
    // scene then is the one the whole stack leads to.
    void Run(int count);
    // What ran, one line each, for a failure's message.
    std::string Describe() const;

    // For the rows of the table: a random number in [0, bound) (0 for bound 0 or less).
    int32_t Pick(int32_t bound);
    float PickValue(float low, float high);
    // Any id the run has seen (live, deleted, of another kind, never valid).
    uint64_t PickAnyID();
    // An object of the current scene; null when it has none.
    KS::Handle<KS::GameObject> PickSceneObject();
    // Noted among the ids the run aims at later.
    void Remember(const KS::Handle<KS::GameObject>& object);
    void Note(const std::string& line) { mLog.push_back(line); }
    const EditorTestRoot& Root() const { return mRoot; }
    bool FramesBetween() const { return mFrames == Frames::kBetween; }
    // None to two frames, when the run has frames between edits.
    void FrameBetween();
    // A variable of the scene that bindings may name.
    uint64_t ScratchVariable() const { return mScratchVariable; }
    // One of the action sequences the run edits (two objects' event
    // sequences and the editor's palette), or any id.
    uint64_t PickSequence();

private:
    struct Edit {
        const char* name;
        void (*run)(RandomEditRun& run);
    };
    static const Edit kEdits[];

    const EditorTestRoot& mRoot;
    std::mt19937 mRandom;
    std::vector<uint64_t> mIDs;
    std::vector<std::string> mLog;
    uint64_t mScratchVariable = 0;
    std::vector<uint64_t> mSequences;
    Frames mFrames = Frames::kBetween;
};
