#pragma once

namespace KS {

class EditorUI;

// The editor's main thread as the server's start recorded it, and the shell
// the tool bodies act through. Everything that touches editor or
// game state checks it: a request thread that forgot its hand-off fails
// plainly instead of racing the frame.
class ServerThread {
public:
    // On the main thread, as the server starts.
    static void Record(EditorUI* editor);
    // The shell goes: the bodies reach it no more.
    static void Forget(EditorUI* editor);
    static bool IsMainThread();
    // Throws -32603 "INTERNAL_ERROR: <what> must run on the editor's main thread." elsewhere.
    static void Require(const char* what);
    // Null before the first start.
    static EditorUI* Editor();
};

} // namespace KS
