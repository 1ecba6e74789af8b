#pragma once

#include "core/Object.h"

namespace KS {

// The signed-in account of the editor.
class AccountManager : public Object {
};

} // namespace KS
