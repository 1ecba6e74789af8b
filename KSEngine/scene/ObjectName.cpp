/*
 * Looks up an object's name as text borrowed from its name string, not copied.
 */
#include "scene/ObjectName.h"

#include "core/StringObject.h"
#include "scene/GameObject.h"

namespace KS {

const char* ObjectNameOf(const Handle<GameObject>& object)
{
    return object.Valid() && object->GetName().Valid() ? object->GetName()->CString() : "";
}

} // namespace KS
