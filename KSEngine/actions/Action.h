#pragma once

#include <cstdint>

#include "actions/ActionInfo.h"
#include "core/DescribableObject.h"
#include "core/Handle.h"

namespace KS {

class Archive;
class GameObject;
class GameObjectReference;
class StringObject;

// Base of every action type. A sequence runs an action once per run of the
// sequence (Run), then polls it (Complete, Blocking) and, while it is
// pending, advances it once per frame (Update, then Complete again).
//
// An action reaches the invocation it runs in through the action monitor of
// its own pool's root: the owner object, the current object and the clock of
// the top context. Outside any invocation these answer 0.
//
// Types derive from TypedAction, which gives the factory, the type id and
// the static description from the catalogue. Main thread only.
class Action : public DescribableObject {
public:
    virtual int32_t GetTypeIdentifier() const = 0;
    // Starts the action; called once per run of the enclosing sequence, and
    // resets the action's own run state.
    virtual void Run() = 0;
    // Advances a started, incomplete action once per frame.
    virtual void Update() {}
    // The sequence must not go past this action while it is incomplete.
    virtual bool Blocking() const { return false; }
    virtual bool Complete() const { return true; }
    // Its sequence's run was reset while it was pending: a flow action resets
    // the branches it started, so none runs on as an orphan.
    virtual void Stop() {}
    // For an action whose completion hangs only on its invocation's clock
    // reaching a time, and whose Update does nothing until then: that time, in
    // seconds of the clock, so its sequence can sleep meanwhile instead of
    // being polled. Complete must answer exactly "clock time >= deadline".
    // An action giving one calls ActionDeadlines::SettingsChanged whenever a
    // setting the time is made from changes. False, the default: polled.
    virtual bool GetClockDeadline(double& deadline) const
    {
        (void)deadline;
        return false;
    }

    // Writes the action's entry under parent and returns its index (-1 for
    // an invalid archive). This base writes the entry alone: the type id with
    // a one-byte 0 payload, the form of types without settings.
    virtual int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const;
    // Reads the action from its own entry; this base reads nothing.
    virtual void Deserialize(const Handle<Archive>& archive, int32_t entry);

    // The type's static description: wait type, fields and category.
    virtual const ActionInfo* GetActionInfo() const = 0;
    // One line describing the configured action, for the action editor, the
    // palette and the designer debug log: a handle to a string the action
    // keeps and reformats on every call.
    virtual Handle<StringObject> GetSummary() = 0;

    const StructDescription* Describe() const override;

    // The top context of the pool's action monitor; 0 when no invocation runs.
    uint64_t GetOwnerObjectID() const;
    uint64_t GetCurrentObjectID() const;
    uint64_t GetClockID() const;

    // The object the reference names in the current invocation: the owner
    // (1), the current object (2), the owner's parent (3), a channel's object
    // (5 to 14, 1024 to 1151, also outside any invocation) or the object with
    // that persistent identifier. Null for 0, 4 and anything not found; a
    // reference that should name an object and does not is reported in a
    // running game.
    Handle<GameObject> ResolveGameObjectReference(const Handle<GameObjectReference>& reference) const;
    // The same without the report, for actions that say what failed in words of their own.
    Handle<GameObject> ResolveGameObjectReferenceQuietly(const Handle<GameObjectReference>& reference) const;
    // For "(this layer folder)" the owner's layer path (owned by the owner);
    // null for every other value or when the owner is not found.
    const char* ResolveIndirectFolderPath(const Handle<GameObjectReference>& reference) const;
    // The name the editor shows for a reference: an object's own name, or
    // "????" when it is gone, for persistent identifiers; the display name of
    // a reserved value or channel otherwise.
    static const char* GetGameObjectReferenceName(const Handle<GameObjectReference>& reference);

protected:
    // The summary string, formatted in place; made in the action's pool on first use.
    Handle<StringObject> FormatSummary(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The summary string as the last call left it, for settings that give no text of their own.
    Handle<StringObject> KeepSummary();
    // Tells the designer, in a running game only, that the action could not
    // do its work: under "Error" in the root's debug log, when it keeps one.
    void ReportWarning(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // The inspector name, for messages.
    const char* GetInspectorName() const;

private:
    Handle<StringObject> mSummary;  // null until the first summary
};

} // namespace KS
