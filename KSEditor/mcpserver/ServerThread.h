#pragma once

namespace KS {

class EditorUI;

// The editor's main thread as the server's start recorded it, and the shell
// whose play flag the tool bodies read. Everything that touches editor or
// game state checks it: a request thread that forgot its hand-off fails
// plainly instead of racing the frame.
class ServerThread {
public:
    // On the main thread, as the server starts.
    static void Record(const EditorUI* editor);
    // The shell goes: the bodies read no play flag of it any more.
    static void Forget(const EditorUI* editor);
    static bool IsMainThread();
    // Throws -32603 "INTERNAL_ERROR: <what> must run on the editor's main thread." elsewhere.
    static void Require(const char* what);
    // Null before the first start.
    static const EditorUI* Editor();
};

} // namespace KS
