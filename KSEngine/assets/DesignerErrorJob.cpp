/*
 * Holds one line of text until the job runs, then reports it to the root of the job's own pool.
 * The done flag keeps a second run from reporting it again until Setup or Init lowers it.
 */
#include "assets/DesignerErrorJob.h"

#include "core/DebugManager.h"

namespace KS {

void DesignerErrorJob::Init()
{
    Job::Init();
    mDone.store(false);
}

void DesignerErrorJob::Setup(const std::string& text)
{
    mText = text;
    mDone.store(false);
    SetName("DESIGNER ERROR");
}

void DesignerErrorJob::ProcessSingleItem()
{
    if (!mDone.load()) {
        DebugManager::ReportDesignerError(GetPool(), "%s", mText.c_str());
    }
    mDone.store(true);
}

} // namespace KS
