#pragma once

#include <string>
#include <vector>

#include "actions/TypedAction.h"
#include "assets/Asset.h"
#include "data/GameObjectReference.h"

namespace KS {

class TextComponent;

// Shows a text-database entry in a text box. Only the key is stored (or an
// addressable string that yields it); the inspector's "Text" field is a
// window onto the current database's entry and editing it rewrites the
// entry. With wait set it completes once the box has typed out all its text.
class SetTextAction : public TypedAction<SetTextAction, 'ATST'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;

    void Run() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override;

    // A 16-byte record (target value, wait byte, zeros) with the key in an 'STTI' child when set.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Also starts loading the assets the key's text names.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;
    // Points the key field's suggestions at the current database's keys.
    const StructDescription* Describe() const override;

    const std::string& GetKey() const { return mKey; }
    void SetKey(const char* key) { mKey = key != nullptr ? key : ""; }
    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    void SetWait(bool wait) { mWait = wait; }
    const std::vector<Handle<Asset>>& GetPreloadedAssets() const { return mPreloaded; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // The target's text box; null when it resolves to no object or the object has none.
    Handle<TextComponent> TargetTextBox() const;

    std::string mKey;                   // a database key or an addressable string
    Handle<GameObjectReference> mTarget;  // monitored
    bool mWait = false;
    std::vector<Handle<Asset>> mPreloaded;  // held so they load ahead of the text
    std::string mShownText;                 // the entry's text while the inspector cells borrow it
};

} // namespace KS
