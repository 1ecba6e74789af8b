#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "data/GameObjectReference.h"

namespace KS {

class GameObject;
class SharedVariableNames;

// The accessors of variables 1 to 10 of every object's variable database,
// which read and write the object's transform. The owner is the database's
// owner reference; the object is looked up by it in the current scene of the
// pool's root. Nothing happens (the getter answers 0) when it is not found.
double GetGameObjectProxyVariable(uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool);
void SetGameObjectProxyVariable(double value, uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool);

// The "This/..." name of a proxy id; null for any other id.
const char* GetGameObjectProxyVariableName(uint64_t id);
// The ten names (as strings of pool) and accessors that every object's
// database there shares; made on first use and kept for the life of the process.
const SharedVariableNames& GetGameObjectProxyVariableNames(int32_t pool);

// What the accessors do once the object is found. Any other id reads 0 and
// writes nothing; the value is used as a float.
double ReadGameObjectProxyVariable(const GameObject& object, uint64_t id);
void WriteGameObjectProxyVariable(GameObject& object, uint64_t id, double value);

} // namespace KS
