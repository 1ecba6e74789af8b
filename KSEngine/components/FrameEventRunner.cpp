#include "components/FrameEventRunner.h"

namespace KS {

FrameEventRunner::~FrameEventRunner() = default;

void FrameEventRunner::RunTriggers(const Handle<GameObject>& target)
{
    (void)target;
}

void FrameEventRunner::RunLibraryAction(const Handle<GameObject>& target, const char* name)
{
    (void)target;
    (void)name;
}

} // namespace KS
