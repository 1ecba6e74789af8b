#pragma once

#include <string>

#include "actions/TypedAction.h"

namespace KS {

// Hands a web address to the host's browser. Only http and https addresses
// go out; the device refuses any other with a line in the designer debug log.
class OpenURLAction : public TypedAction<OpenURLAction, 'ATOU'> {
public:
    static const ActionDescription sDescription;

    void Init() override { mAddress.clear(); }
    void Run() override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // A missing address leaves the one held.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;

    void SetAddress(const std::string& address) { mAddress = address; }

protected:
    void FillFields(FieldInstance* cells) override { cells[0].value.text = mAddress.c_str(); }
    void ApplyFields(const FieldInstance* cells) override;

private:
    std::string mAddress;
};

} // namespace KS
