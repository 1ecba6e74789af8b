#include "input/FocusManager.h"

namespace KS {

void FocusManager::Init()
{
    mFocused = 0;
}

} // namespace KS
