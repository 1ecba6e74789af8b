/*
 * Holds a constant table of type ids with advice for agents, and copies what a row has to say into
 * a listing's JSON entry. Nothing changes the table at run time, so the row pointers handed out
 * stay valid.
 */
#include "mcpserver/SpecialCases.h"

namespace KS {

namespace {

// A code such as 'BUTT' is a multi-character literal whose value is up to the compiler, so the ids
// compared with it must be packed the same way.
const SpecialCase sSpecialCases[] = {
    {'BUTT', false,
     "the editor Add menu -> 'Button Object', which builds a configured button game object (not a bare component "
     "you attach)",
     false, nullptr},
    {'HTRG', false,
     "the editor Add menu -> 'Region', which builds a region game object (not a bare component you attach)", false,
     nullptr},
    {'ATTR', true, nullptr, true,
     "Blocks until triggers already RUNNING on the target finish -- NOT until a trigger is fired. To react to an "
     "incoming trigger, use an Event component set to Trigger."},
    {'FRAN', true, nullptr, true,
     "Exposes no fields: its sequences, frames and events are a nested tree, and its Play On Start / Rewind When "
     "Disabled settings are not fields either. update_components cannot change any of it. Read it with "
     "get_frame_animation and write it with set_frame_animation."},
};

} // namespace

const SpecialCase* FindSpecialCase(uint32_t typeID)
{
    for (const SpecialCase& row : sSpecialCases) {
        if (row.typeID == typeID) {
            return &row;
        }
    }
    return nullptr;
}

void AppendSpecialCaseInfo(mcp::json& entry, int32_t typeID)
{
    // The cast to unsigned keeps the 32 bits, which is what the table is compared by.
    const SpecialCase* row = FindSpecialCase(uint32_t(typeID));
    if (row == nullptr) {
        return;
    }
    // Only departures from the ordinary are written: 'BUTT' adds directlyInsertable and insertVia,
    // 'ATTR' adds commonlyMisunderstood and notes.
    if (!row->directlyInsertable) {
        entry["directlyInsertable"] = false;
        if (row->insertVia != nullptr) {
            entry["insertVia"] = row->insertVia;
        }
    }
    if (row->commonlyMisunderstood) {
        entry["commonlyMisunderstood"] = true;
    }
    if (row->notes != nullptr) {
        entry["notes"] = row->notes;
    }
}

} // namespace KS
