#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Handle.h"

namespace KS {

class GameObject;

// Queued folder moves (Scene::QueueLayerMove) in the order asked. Their texts
// and strip objects lie in two arrays the moves share, whose room is kept
// from frame to frame: thousands of spawns placed in one frame would
// otherwise each allocate a text and a list, to be freed with the queue.
class LayerMoveQueue {
public:
    struct Move {
        size_t source = 0;  // offsets into the texts
        size_t sourceLength = 0;
        size_t target = 0;
        size_t targetLength = 0;
        bool hasTarget = false;  // false for a null path
        bool below = false;
        uint64_t targetID = 0;
        size_t firstObject = 0;  // the strip root's subtree when queued
        size_t objectCount = 0;
    };

    // One move as its reader sees it; valid until the queue changes.
    struct View {
        std::string_view sourcePath;
        const char* sourceText = nullptr;  // the source path with its terminating zero byte
        std::optional<std::string_view> targetPath;
        const char* targetText = nullptr;  // null for a null target path
        uint64_t targetID = 0;
        bool below = false;
        std::span<const Handle<GameObject>> stripObjects;
    };

    // The texts are copied: their owners may change them before the queue runs.
    // A null target stays null; a null strip root strips nothing.
    void Add(std::string_view source, const std::optional<std::string_view>& target, uint64_t targetID, bool below,
             const Handle<GameObject>& stripRoot);

    size_t Size() const { return mMoves.size(); }
    bool Empty() const { return mMoves.empty(); }
    const Move& operator[](size_t index) const { return mMoves[index]; }
    std::string_view SourcePath(size_t index) const
    {
        return std::string_view(mTexts).substr(mMoves[index].source, mMoves[index].sourceLength);
    }
    // The source path with its terminating zero byte.
    const char* SourceText(size_t index) const { return mTexts.c_str() + mMoves[index].source; }
    std::optional<std::string_view> TargetPath(size_t index) const;
    View Get(size_t index) const;
    std::span<const Handle<GameObject>> StripObjects(size_t index) const
    {
        return std::span<const Handle<GameObject>>(mObjects).subspan(mMoves[index].firstObject,
                                                                     mMoves[index].objectCount);
    }

    // Lets go of the move's strip objects.
    void LetGo(size_t index);
    // Drops the first count moves and their objects; the rest keep their texts and objects.
    void DropFront(size_t count);
    // Keeps the room.
    void Clear();
    void Swap(LayerMoveQueue& other) noexcept;

private:
    std::vector<Move> mMoves;
    std::string mTexts;  // every text followed by a zero byte
    std::vector<Handle<GameObject>> mObjects;
};

} // namespace KS
