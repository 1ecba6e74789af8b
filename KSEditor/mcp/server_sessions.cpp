// The session table: opening, closing, the initialised flags and idle expiry.
#include "mcp/server.h"

#include "mcp/logger.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace mcp {

// Fills 16 bytes from the kernel, then writes each as two hexadecimal digits. Throws
// std::system_error when the kernel call fails, so no caller ever gets a partly random id.
std::string server::generate_session_id() {
    // 128 bits from the kernel: a 32-bit seed would give only 2^32 ids, and
    // an equal id would take over a live session.
    unsigned char bytes[16];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        // May deliver fewer bytes than asked, so each call continues where the last one ended:
        // after 10 bytes, the next asks for 6 at offset 10.
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            // A signal arrived before any byte was delivered; nothing is lost by asking again.
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(got);
    }
    static const char digits[] = "0123456789abcdef";
    std::string id;
    // 32 digits and 4 hyphens.
    id.reserve(36);
    for (std::size_t index = 0; index < sizeof bytes; ++index) {
        // Two digits a byte put the hyphens after 8, 12, 16 and 20 digits, which gives the
        // 8-4-4-4-12 grouping.
        if (index == 4 || index == 6 || index == 8 || index == 10) {
            id += '-';
        }
        // High half first, so byte 0xa7 reads "a7".
        id += digits[bytes[index] >> 4];
        id += digits[bytes[index] & 0x0f];
    }
    return id;
}

// Makes room if the table is full, then enters a new record under an unused id. The mutex is taken
// twice rather than held throughout, because close_session and now lock it themselves and it is
// not recursive.
std::string server::open_session() {
    std::string longest_idle;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (session_dispatchers.size() >= max_sessions) {
            auto oldest = session_dispatchers.begin();
            for (auto entry = session_dispatchers.begin(); entry != session_dispatchers.end(); ++entry) {
                // A linear scan, run only at the limit. The strict comparison keeps the first in
                // id order when two sessions are equally idle.
                if (entry->second->last_activity_time() < oldest->second->last_activity_time()) {
                    oldest = entry;
                }
            }
            longest_idle = oldest->first;
        }
    }
    if (!longest_idle.empty()) {
        logger::instance().log(log_level::info, "Closing inactive session: ", longest_idle);
        close_session(longest_idle);
    }
    // Created before the lock below is taken: now() locks the same mutex and would deadlock under
    // it.
    auto record = std::make_shared<event_dispatcher>(now());
    std::lock_guard<std::mutex> lock(mutex);
    std::string id = generate_session_id();
    // The check and the insertion share one lock, so no other thread can take the id in between.
    while (session_dispatchers.count(id) != 0) {
        id = generate_session_id();
    }
    session_dispatchers.emplace(id, std::move(record));
    return id;
}

// Returns a shared owner, so the record stays valid for the caller even if another thread closes
// the session meanwhile; nullptr when the id is not in the table.
std::shared_ptr<event_dispatcher> server::find_session(const std::string& session_id) const {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = session_dispatchers.find(session_id);
    return found == session_dispatchers.end() ? nullptr : found->second;
}

// Runs the session's cleanup handler, removes its table entries, then closes its record. An
// unknown id without a handler passes through with no effect, and of two threads closing the same
// session only one finds the record and closes it.
void server::close_session(const std::string& session_id) {
    std::shared_ptr<event_dispatcher> record;
    try {
        // Only the handler kept for this session, once: another session's closing is none of its business.
        session_cleanup_handler cleanup;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto found = session_cleanup_handlers.find(session_id);
            if (found != session_cleanup_handlers.end()) {
                // Taken out under the lock but called after it is released, so the handler may
                // itself call server methods that lock the mutex.
                cleanup = std::move(found->second);
                session_cleanup_handlers.erase(found);
            }
        }
        if (cleanup) {
            cleanup(session_id);
        }
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = session_dispatchers.find(session_id);
        if (found != session_dispatchers.end()) {
            record = found->second;
            session_dispatchers.erase(found);
        }
        // Dropped under the same lock as the record, so other threads never see the session gone
        // with its flag still set.
        session_initialized.erase(session_id);
    } catch (const std::exception& failure) {
        logger::instance().log(log_level::warning, "Exception while cleaning up session resources: ",
                               request_text(session_id), ", ", failure.what());
        return;
    } catch (...) {
        logger::instance().log(log_level::warning, "Unknown exception while cleaning up session resources: ",
                               request_text(session_id));
        return;
    }
    // Closed outside the lock: closing wakes whatever waits on the record.
    if (record) {
        record->close();
    }
}

void server::set_session_initialized(const std::string& session_id, bool initialized) {
    logger& log = logger::instance();
    if (session_id.empty()) {
        log.log(log_level::warning, "Cannot set initialization state for empty session_id");
        return;
    }
    try {
        std::lock_guard<std::mutex> lock(mutex);
        // Checked under the lock that also covers the write: a session closed just before must not
        // get a flag back, since its close has already run and would not remove it.
        if (session_dispatchers.count(session_id) != 0) {
            session_initialized[session_id] = initialized;
        } else {
            log.log(log_level::warning, "Cannot set initialization state for non-existent session: ",
                    request_text(session_id));
        }
    } catch (const std::exception& failure) {
        log.log(log_level::error, "Exception setting session initialization state: ", failure.what());
    }
}

bool server::is_session_initialized(const std::string& session_id) const {
    if (session_id.empty()) {
        return false;
    }
    try {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = session_initialized.find(session_id);
        // A session whose flag was never set counts as not initialised.
        return found != session_initialized.end() && found->second;
    } catch (const std::exception& failure) {
        logger::instance().log(log_level::error, "Exception checking if session is initialized: ", failure.what());
        return false;
    }
}

void server::check_inactive_sessions() {
    if (!running) {
        return;
    }
    // Read before the lock, which now() takes too. One reading serves for the whole pass.
    const clock::time_point checked_at = now();
    std::vector<std::string> idle;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& [id, record] : session_dispatchers) {
            // Strictly longer: a session idle for exactly 3600 seconds stays open.
            if (checked_at - record->last_activity_time() > session_idle_limit) {
                idle.push_back(id);
            }
        }
    }
    // Closed in a second pass because close_session locks the mutex and erases from the map the
    // first loop walks.
    for (const std::string& id : idle) {
        logger::instance().log(log_level::info, "Closing inactive session: ", id);
        close_session(id);
    }
}

bool server::has_clients() const {
    std::lock_guard<std::mutex> lock(mutex);
    return !session_dispatchers.empty();
}

} // namespace mcp
