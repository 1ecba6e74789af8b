#pragma once

namespace KS {

// The editor's pause of play mode, one road for the pause command and for a
// debug break in any instance. The paused flag lives on the editor root's
// editor, which the frame driver reads.
class PlayModePause {
public:
    // Whether any play-mode instance has a root.
    static bool IsGameRunning();
    // The usage event "Player_pause", then the flag; nothing without an editor root.
    static void Pause();
    // A break pauses a running game that is not paused yet.
    static void AnswerBreak();
};

} // namespace KS
