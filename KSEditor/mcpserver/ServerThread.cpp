/*
 * Keeps the main thread's id and the editor pointer in two atomics, so that request threads can
 * read them without a lock.
 */
#include "mcpserver/ServerThread.h"

#include <atomic>
#include <string>
#include <thread>

#include "mcp/mcp_exception.h"

namespace KS {

namespace {

std::atomic<std::thread::id> sMainThread;
std::atomic<EditorUI*> sEditor{nullptr};

} // namespace

void ServerThread::Record(EditorUI* editor)
{
    sMainThread = std::this_thread::get_id();
    sEditor = editor;
}

void ServerThread::Forget(EditorUI* editor)
{
    // Clears the pointer only while it still holds this editor, so a late call cannot wipe out a
    // newer one. On a mismatch only the local parameter changes.
    sEditor.compare_exchange_strong(editor, nullptr);
}

bool ServerThread::IsMainThread()
{
    return sMainThread.load() == std::this_thread::get_id();
}

void ServerThread::Require(const char* what)
{
    if (!IsMainThread()) {
        throw mcp::mcp_exception(mcp::error_code::internal_error,
                                 std::string("INTERNAL_ERROR: ") + what + " must run on the editor's main thread.");
    }
}

EditorUI* ServerThread::Editor()
{
    return sEditor;
}

} // namespace KS
