/*
 * Keeps running totals of what one decode has cost and refuses more once a limit would be passed.
 * Bytes and pixels have separate totals but share the exhausted flag, so running out of one
 * refuses both.
 */
#include "assets/DecodeBudget.h"

#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "core/Log.h"
#include "core/RootServices.h"

namespace KS {

DecodeBudget::DecodeBudget(const Asset& asset, uint64_t maxBytes, uint64_t maxPixels)
    : mAsset(asset), mMaxBytes(maxBytes), mMaxPixels(maxPixels)
{
}

bool DecodeBudget::Spend(uint64_t& total, uint64_t count, uint64_t limit, const char* what)
{
    if (mExhausted) {
        return false;
    }
    // Subtracting cannot wrap, as total never exceeds limit, while total + count could. With limit
    // 100 and total 90, a count of 10 passes and 11 is refused.
    if (count > limit - total) {
        total = limit;
        mExhausted = true;
        Report(limit, what);
        return false;
    }
    total += count;
    return true;
}

void DecodeBudget::Report(uint64_t limit, const char* what) const
{
    const std::string line = "** \"" + mAsset.GetPathCopy() + "\" needs more than " + std::to_string(limit) + " " +
                             what + " to decode; decoding stopped there and kept what it had made.";
    Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(mAsset.GetPool());
    if (database.Valid()) {
        database->ReportToDesigner(line);
    } else {
        KS_ERROR("%s", line.c_str());
    }
}

} // namespace KS
