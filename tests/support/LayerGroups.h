#pragma once

#include <string>
#include <vector>

// Empty layer groups of those paths under every object and group of the
// current scene, which keep their order and paths: one "Move Layer(s)" step.
void AddEmptyLayerGroupsBelow(const std::vector<std::string>& groups);
