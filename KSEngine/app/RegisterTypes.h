#pragma once

namespace KS {

// The bases whose TypeRegistry lists feed the action palette and the component menus.
class Action;
class GameComponent;

// Binds every file-creatable type id (import settings, actions, components) to
// its factory in the TypeMap and gives the actions and components their display
// names in TypeRegistry<Action> and TypeRegistry<GameComponent>, installs
// the processors scenes create in the ProcessorTable and the asset class of
// each engine file type in the AssetKindRegistry, and gives the lower floors
// the services above them: game objects and scenes to data and input, the
// editor's selection to snippet rebuilds, a debug break to the root's
// actions and the editor's play mode. Every root's Init calls it; only the first call in a process does
// anything. Main thread only.
void RegisterTypes();

} // namespace KS
