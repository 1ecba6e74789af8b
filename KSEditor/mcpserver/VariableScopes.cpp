/*
 * Translates between scope names and source numbers, with kSourceNames as the one table for both
 * directions. The two parsers share SourceNamed and differ in the numbers they accept and the
 * error they throw. ResolveOwnerObjectID adds the owning object, which only the game object scope
 * needs.
 */
#include "mcpserver/VariableScopes.h"

#include <iterator>

#include "api/SelectionCommands.h"
#include "mcpserver/ToolArguments.h"

namespace KS {

namespace {

constexpr int kGameObjectSource = 3;

// By VariableSource value.
constexpr const char* kSourceNames[] = {"scene", "project", "system", "game_object", "action_monitor", "network"};

// Returns the source number, not its position in accepted: ParseVariableSource finds "network" at
// position 4 and gets 5. The entries of accepted index kSourceNames, so they must stay within it.
int SourceNamed(const std::string& name, const int* accepted, int count)
{
    for (int index = 0; index < count; ++index) {
        if (name == kSourceNames[accepted[index]]) {
            return accepted[index];
        }
    }
    return -1;
}

} // namespace

int ParseVariableSource(const std::string& name)
{
    // 4 is left out: VariableSourceToString can write "action_monitor", but a caller cannot ask
    // for it.
    static const int kAccepted[] = {0, 1, 2, 3, 5};
    const int source = SourceNamed(name, kAccepted, 5);
    if (source < 0) {
        ThrowUserError("Invalid source '" + name +
                       "'. Must be 'scene', 'project', 'system', 'game_object', or 'network'.");
    }
    return source;
}

int ParseListSource(const std::string& name)
{
    static const int kAccepted[] = {0, 1, 3};
    const int source = SourceNamed(name, kAccepted, 3);
    if (source < 0) {
        ThrowUserError("Invalid list source '" + name + "'. Must be 'scene', 'project', or 'game_object'.");
    }
    return source;
}

const char* VariableSourceToString(int source)
{
    return source >= 0 && source < int(std::size(kSourceNames)) ? kSourceNames[source] : "unknown";
}

uint64_t ResolveOwnerObjectID(int source, const std::string& persistentIdentifier)
{
    if (source != kGameObjectSource) {
        return 0;
    }
    if (persistentIdentifier.empty()) {
        ThrowUserError("'persistentIdentifier' is required when source is 'game_object'");
    }
    // An object that is not found throws below, so a returned 0 means just that the source has no
    // owner.
    const uint64_t object = GetGameObjectUniqueID(ToolArguments::Identifier(persistentIdentifier));
    if (object == 0) {
        ThrowUserError("Game object not found: " + persistentIdentifier);
    }
    return object;
}

} // namespace KS
