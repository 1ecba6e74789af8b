#pragma once

#include <string>

#include "actions/TypedAction.h"

namespace KS {

// Makes a named text database current: set (on top of "Default") or pushed
// on top of the current one, so keys it lacks come from the databases below.
class SetTextDatabaseAction : public TypedAction<SetTextDatabaseAction, 'ATDB'> {
public:
    enum SetType : int32_t { kSet = 0, kPush = 1 };

    static const ActionDescription sDescription;

    void Init() override;

    void Run() override;
    bool Blocking() const override { return true; }

    // 'TDBT' (int32) and 'DBTX' (the name with its NUL) under the entry.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;
    // Points the name field's options at the loaded databases' names.
    const StructDescription* Describe() const override;

    const std::string& GetDatabaseName() const { return mName; }
    void SetDatabaseName(const char* name) { mName = name != nullptr ? name : ""; }
    int32_t GetSetType() const { return mSetType; }
    void SetSetType(int32_t type) { mSetType = type; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    std::string mName;
    int32_t mSetType = kSet;  // other values do nothing
};

} // namespace KS
