#pragma once

#include <cstdint>

class FuzzProject;

// The scene the peer target plays, written into the fuzz project by the
// engine: networked objects of three owners (the host's slot, a client's and
// a third's), each with library commands a peer's trigger may run: "spawn"
// a snippet beside it, "destroy" itself and "adopt" the next object as its child.
class FuzzPeerScene {
public:
    static constexpr const char* kScenePath = "Peer.sne";
    static constexpr const char* kSnippetPath = "Peer.snip";
    static constexpr int32_t kObjectCount = 3;
    static constexpr const char* kCommands[] = {"spawn", "destroy", "adopt"};

    // The identifier of object i, owned by slot i.
    static constexpr uint64_t Identifier(int32_t i) { return 0x5045455200000001ull + uint64_t(i); }
    // Writes the scene and its snippet; false after a line saying which was not written.
    static bool Write(const FuzzProject& project);
};
