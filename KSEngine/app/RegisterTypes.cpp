/*
 * Connects the engine's layers once per process. Two constant tables pair type ids with factories
 * and menu names; RegisterTypes feeds them to the type registries, then installs the processor
 * table, the asset classes and a set of hooks that let lower layers call higher ones. The
 * callbacks that take a pool number look their services up when they are called, not when they are
 * installed, so one installation serves roots created later. A flag turns repeated calls into
 * no-ops.
 */
#include "app/RegisterTypes.h"

#include <cstdint>
#include <span>

#include "actions/ActionCatalogue.h"
#include "actions/ActionLibraryComponent.h"
#include "actions/ActionMonitor.h"
#include "actions/DialogFlowComponent.h"
#include "actions/EventComponent.h"
#include "app/ComponentSequenceOperations.h"
#include "app/PlayModePause.h"
#include "app/ProcessorRows.h"
#include "assets/AsepriteAsset.h"
#include "assets/AsepriteAssetImportSettings.h"
#include "assets/AssetKindRegistry.h"
#include "assets/AudioSetAsset.h"
#include "assets/AudioSetAssetImportSettings.h"
#include "assets/FlipbookAsset.h"
#include "assets/FlipbookAssetImportSettings.h"
#include "assets/FontAsset.h"
#include "assets/ImageAsset.h"
#include "assets/ImageAssetImportSettings.h"
#include "assets/SoundAsset.h"
#include "audio/MP3Encoder.h"
#include "components/ButtonComponent.h"
#include "components/CameraComponent.h"
#include "components/ClickableComponent.h"
#include "components/ClipViewComponent.h"
#include "components/DraggableComponent.h"
#include "components/FocusableComponent.h"
#include "components/FlipbookComponent.h"
#include "components/NetworkComponent.h"
#include "components/NotesComponent.h"
#include "components/OutlineComponent.h"
#include "components/ParticleComponent.h"
#include "components/NavigationComponent.h"
#include "components/NavigationSpaceComponent.h"
#include "components/PathComponent.h"
#include "components/AnimationComponent.h"
#include "components/FollowPathComponent.h"
#include "components/PhysicsComponent.h"
#include "components/PhysicsConstraintComponent.h"
#include "components/PhysicsShapeComponent.h"
#include "components/TimeScaleComponent.h"
#include "components/FrameAnimationComponent.h"
#include "components/HitRegionComponent.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderEffectComponent.h"
#include "components/RenderImageComponent.h"
#include "components/ScreenShakeComponent.h"
#include "components/SoundComponent.h"
#include "components/TagComponent.h"
#include "components/TextComponent.h"
#include "core/HostCallbacks.h"
#include "network/ActionRPCManager.h"
#include "core/RootServices.h"
#include "core/TypeMap.h"
#include "core/TypeRegistry.h"
#include "data/TextAsset.h"
#include "editor/Editor.h"
#include "editor/SelectionManager.h"
#include "online/AnalyticsManager.h"
#include "online/AccountManager.h"
#include "online/ExternalDeploymentManager.h"
#include "render/BuiltInImages.h"
#include "scene/SceneAsset.h"
#include "scene/SceneObjectAccess.h"
#include "scene/SnippetAsset.h"
#include "scene/SnippetComponent.h"

namespace KS {

namespace {

// One row per creatable type, in registration order. A class that is not part
// of the build yet has a null factory: its id stays known, so files naming it
// are recognised, but creating it gives null until the class supplies Factory.
struct TypeEntry {
    // Four characters packed into one integer. The language leaves the packing to the compiler;
    // the usual one puts the first character in the highest byte, so 'FLIP' is 0x464C4950. These
    // ids appear in files, so changing one cuts off the files that already use it.
    int32_t typeID;
    TypeMap::Factory factory;
    const char* displayName;  // null: offered in no menu
};

// These types go to RegisterFactories only. Their names are null and the table is never passed to
// RegisterDisplayNames, so they can be created by id but are not listed as components.
constexpr TypeEntry kImportSettingsTypes[] = {
    {'IAIS', &ImageAssetImportSettings::Factory, nullptr},
    {'ASIS', &AudioSetAssetImportSettings::Factory, nullptr},
    {'AAIS', &AsepriteAssetImportSettings::Factory, nullptr},
    {'FAIS', &FlipbookAssetImportSettings::Factory, nullptr},
};

// 'NVCH' has no name: files create it, but no menu offers it.
constexpr TypeEntry kComponentTypes[] = {
    {'FLIP', &FlipbookComponent::Factory, "Flipbook"},                     // FlipbookComponent
    {'NVSP', &NavigationSpaceComponent::Factory, "Navigation Space"},      // NavigationSpaceComponent
    {'PART', &ParticleComponent::Factory, "Particle Emitter"},             // ParticleComponent
    {'DRAG', &DraggableComponent::Factory, "Draggable"},                   // DraggableComponent
    {'NETC', &NetworkComponent::Factory, "Network"},                       // NetworkComponent
    {'NTSC', &NotesComponent::Factory, "Notes"},                           // NotesComponent
    {'TEXT', &TextComponent::Factory, "Text"},                             // TextComponent
    {'PSCN', &PhysicsConstraintComponent::Factory, "Physics Constraint"},  // PhysicsConstraintComponent
    {'FRAN', &FrameAnimationComponent::Factory, "Sprite Animation"},       // FrameAnimationComponent
    {'TIME', &TimeScaleComponent::Factory, "Time Scale"},                  // TimeScaleComponent
    {'PSHP', &PhysicsShapeComponent::Factory, "Physics Shape"},            // PhysicsShapeComponent
    {'OUTL', &OutlineComponent::Factory, "Outline and Drop Shadow"},       // OutlineComponent
    {'PTHC', &PathComponent::Factory, "Path"},                             // PathComponent
    {'BUTT', &ButtonComponent::Factory, "Button"},                         // ButtonComponent
    {'RDIM', &RenderImageComponent::Factory, "Image"},                     // RenderImageComponent
    {'ACTL', &ActionLibraryComponent::Factory, "Action Library"},          // ActionLibraryComponent
    {'SNDC', &SoundComponent::Factory, "Sound"},                           // SoundComponent
    {'CLIK', &ClickableComponent::Factory, "Clickable"},                   // ClickableComponent
    {'CNIM', &CameraComponent::Factory, "Camera"},                         // CameraComponent
    {'TAGS', &TagComponent::Factory, "Tag"},                               // TagComponent
    {'FOPA', &FollowPathComponent::Factory, "Follow Path"},                // FollowPathComponent
    {'DGFL', &DialogFlowComponent::Factory, "Dialog Flow"},                // DialogFlowComponent
    {'REFT', &RenderEffectComponent::Factory, "Effect Layer"},             // RenderEffectComponent
    {'RBND', &RenderBoundsComponent::Factory, "Render Bounds"},            // RenderBoundsComponent
    {'EVNT', &EventComponent::Factory, "Event"},                           // EventComponent
    {'CSHK', &ScreenShakeComponent::Factory, "Screen Shake"},              // ScreenShakeComponent
    {'PHYS', &PhysicsComponent::Factory, "Physics"},                       // PhysicsComponent
    {'FOCS', &FocusableComponent::Factory, "Focusable"},                   // FocusableComponent
    {'CLPV', &ClipViewComponent::Factory, "Clipped View"},                 // ClipViewComponent
    {'HTRG', &HitRegionComponent::Factory, "Hit Region"},                  // HitRegionComponent
    {'NVCH', &NavigationComponent::Factory, nullptr},                      // NavigationComponent
    {'ANIM', &AnimationComponent::Factory, "Animation"},                   // AnimationComponent
    {'SNIP', &SnippetComponent::Factory, "Snippet"},
};

// A plain bool without a lock, which is enough only because registration stays on the main thread.
bool sAlreadyRegistered = false;

// How a debug break reaches the running actions of the root that broke.
void PauseActionsOfPool(int32_t pool)
{
    // The pool number selects the root, so a break in one play instance leaves the actions of the
    // others running. A root without a monitor is skipped.
    Handle<ActionMonitor> monitor = RootServices(pool).Get<ActionMonitor>();
    if (monitor.Valid()) {
        monitor->PauseExecution();
    }
}

// An export or a sign-in started by a command goes on with no pane open.
void RunOnlineFrameWork(int32_t pool)
{
    // The root is looked up once and used for both services. Each is tested on its own, so a root
    // that lacks one still gets the other updated.
    RootServices root(pool);
    if (Handle<ExternalDeploymentManager> deployment = root.Get<ExternalDeploymentManager>(); deployment.Valid()) {
        deployment->Update();
    }
    if (Handle<AccountManager> account = root.Get<AccountManager>(); account.Valid()) {
        account->Update();
    }
}

// Takes a span so that tables of different lengths share one loop. Every entry is registered,
// including those without a display name, which is what keeps 'NVCH' loadable from files.
void RegisterFactories(std::span<const TypeEntry> entries)
{
    for (const TypeEntry& entry : entries) {
        TypeMap::RegisterType(entry.typeID, entry.factory);
    }
}

// Base picks the registry that receives the names, so the table passed in should hold only types
// derived from Base; nothing here checks that.
template <typename Base>
void RegisterDisplayNames(std::span<const TypeEntry> entries)
{
    for (const TypeEntry& entry : entries) {
        // Skipping null names is what hides a type from the menus: 'NVSP' is listed as "Navigation
        // Space", while 'NVCH' passes through RegisterFactories but stops here.
        if (entry.displayName != nullptr) {
            TypeRegistry<Base>::RegisterType(entry.typeID, entry.displayName);
        }
    }
}

// The asset class of each file type the engine loads itself.
void RegisterAssetKinds()
{
    AssetKindRegistry::Register<ImageAsset>(FileType::IMAGE);
    AssetKindRegistry::Register<FlipbookAsset>(FileType::FLIPBOOK);
    AssetKindRegistry::Register<AudioSetAsset>(FileType::AUDIO_SET);
    // AsepriteAsset derives from ImageAsset but decodes its own format, so it is registered under
    // a file type of its own instead of sharing IMAGE.
    AssetKindRegistry::Register<AsepriteAsset>(FileType::ASEPRITE);
    AssetKindRegistry::Register<TextAsset>(FileType::TEXT);
    AssetKindRegistry::Register<SceneAsset>(FileType::SCENE);
    AssetKindRegistry::Register<SoundAsset>(FileType::SOUND);
    AssetKindRegistry::Register<SnippetAsset>(FileType::SNIPPET);
    AssetKindRegistry::Register<FontAsset>(FileType::FONT);
}

} // namespace

void RegisterTypes()
{
    // Every root's Init comes through here, so from the second root on this return is the normal
    // path. It keeps factories, names and hooks from being installed twice.
    if (sAlreadyRegistered) {
        return;
    }
    HostCallbacks::Set(&HostCallbacks::pauseActions, PauseActionsOfPool);
    HostCallbacks::Set(&HostCallbacks::answerBreak, &PlayModePause::AnswerBreak);
    // The debug log sits below the editor it refreshes after a clear.
    HostCallbacks::Set(&HostCallbacks::refreshEditor, [](const Handle<Editor>& editor) {
        // The lambda captures nothing and works only on the handle it is given, so it depends on
        // no object that exists at registration time. An invalid handle makes the refresh do
        // nothing.
        if (editor.Valid()) {
            editor->RefreshUI();
        }
    });
    // Factories for both tables go in before any display name, so a component is creatable by the
    // time a menu can list it.
    RegisterFactories(kImportSettingsTypes);
    RegisterFactories(kComponentTypes);
    // Actions have no table here; the catalogue registers them itself. A new action therefore
    // belongs there, and a new component in kComponentTypes.
    ActionCatalogue::Register();
    RegisterDisplayNames<GameComponent>(kComponentTypes);
    // ProcessorRows returns a view of static data, so the table stays valid however long it is
    // held.
    ProcessorTable::Install(ProcessorRows());
    ComponentSequenceOperations::Install();
    RegisterAssetKinds();
    SceneObjectAccess::Install();
    // From here on the calls mostly hand over function addresses. The receiving class then needs
    // no include of the class that does the work, which keeps the dependency pointing downwards;
    // calling the function directly from the lower layer would reverse it.
    ActionRPCManager::InstallCommandRunner(&ActionLibraryComponent::RunCommand);
    SnippetAsset::SetInstanceReplacedHook(&SelectionManager::FollowReplacedObject);
    Editor::SetUsageEventHook(&LogEventEditorOnly);
    BuiltInImages::InstallFinder(&ImageAsset::FindOrCreateBuiltIn);
    // RunOnlineFrameWork receives the pool as an argument, so this single hook can do the work for
    // whichever root is running its frame.
    Editor::SetFrameServices(&RunOnlineFrameWork);
    // Sound assets sit below the sound layer that knows how to re-encode them.
    SoundAsset::SetExportEncoder(&MP3Encoder::Encode);
    // Set last, so the flag is true only when every step above has run.
    sAlreadyRegistered = true;
}

} // namespace KS
