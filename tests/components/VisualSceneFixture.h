#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "assets/ImageAsset.h"
#include "components/FrameAnimationComponent.h"
#include "components/RenderImageComponent.h"
#include "core/Archive.h"
#include "editor/RulerProcessor.h"
#include "editor/SelectionManager.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneTestSupport.h"

// A current scene in a root of its own (editor or player) whose frames run
// through Scene::RunFrame with a fixed delta of 0.25 s, with helpers that
// make images and image objects and read the frame's draw records back.
class VisualScene {
public:
    static constexpr float kDelta = SceneTest::kFixedDelta;

    explicit VisualScene(int32_t mode) : mRoot(mode)
    {
        if (mode == KS::AppRoot::kModeEditor) {
            mSelection = mRoot.Make<KS::SelectionManager>();
            mRoot.Root().Set<KS::SelectionManager>(mSelection);
        }
        mScene = mRoot.MakeCurrentScene();
        mEditor = mRoot.AddRecorder(*mScene, KS::ComponentProcessor::kPhaseLogic, 0, "Edits", nullptr);
    }

    int32_t Pool() const { return mRoot.Pool(); }
    KS::AppRoot& Root() const { return mRoot.Root(); }
    KS::Scene& GetScene() const { return *mScene; }
    KS::RenderContext& Context() const { return *Root().Get<KS::RenderContext>(); }
    KS::SelectionManager& Selection() const { return *mSelection; }
    int32_t Frame() const { return Root().Get<KS::TimeManager>()->GetFrameNumber(); }

    template <typename T>
    KS::Handle<T> Make() const
    {
        return mRoot.Make<T>();
    }

    // A loaded image of width x height whose pixel (x, y) is colour(x, y), RGBA.
    template <typename Colour>
    KS::Handle<KS::ImageAsset> MakeImage(int32_t width, int32_t height, Colour colour) const
    {
        KS::Handle<KS::ImageAsset> image = Make<KS::ImageAsset>();
        auto* pixels = new uint8_t[size_t(width) * size_t(height) * 4];
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t rgba = colour(x, y);
                uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
                p[0] = uint8_t(rgba >> 24);
                p[1] = uint8_t(rgba >> 16);
                p[2] = uint8_t(rgba >> 8);
                p[3] = uint8_t(rgba);
            }
        }
        image->SetRawData(pixels, width, height, 4);
        return image;
    }
    KS::Handle<KS::ImageAsset> MakeImage(int32_t width, int32_t height) const
    {
        return MakeImage(width, height, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    }

    // An object in the scene showing the image at its pixel size.
    KS::Handle<KS::GameObject> AddImageObject(const KS::Handle<KS::ImageAsset>& image,
                                              const KS::Vector2& position = KS::Vector2::ZERO)
    {
        KS::Handle<KS::GameObject> object = mRoot.AddObject(*mScene);
        object->SetLocalPosition(position);
        ImageOf(object)->SetImage(image);
        return object;
    }
    // The object's image component, added when it has none.
    static KS::Handle<KS::RenderImageComponent> ImageOf(const KS::Handle<KS::GameObject>& object)
    {
        KS::Handle<KS::RenderImageComponent> image = object->GetComponent<KS::RenderImageComponent>();
        return image.Valid() ? image : object->AddComponent<KS::RenderImageComponent>();
    }

    void RunFrame() const { mScene->RunFrame(); }
    // A frame whose first processor makes the edit, as the editor's own
    // processors and actions change objects: stamped with that frame's number.
    void RunFrameWith(std::function<void()> edit) const
    {
        mEditor->mStep = std::move(edit);
        mScene->RunFrame();
        mEditor->mStep = nullptr;
    }
    void RunFrames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            RunFrame();
        }
    }

    // The frame's records but the viewport outline an editor scene always draws.
    std::vector<Mesh> DrawList() const
    {
        std::vector<Mesh> scene;
        for (const Mesh& mesh : Context().GetDrawList()) {
            if (mesh.layer != KS::RulerProcessor::kOutlineLayer) {
                scene.push_back(mesh);
            }
        }
        return scene;
    }
    // The context's vertices less the viewport outline's.
    size_t SceneVertexCount() const
    {
        size_t count = Context().GetVertexArray().size();
        for (const Mesh& mesh : Context().GetDrawList()) {
            count -= mesh.layer == KS::RulerProcessor::kOutlineLayer ? size_t(mesh.vertexCount) : 0;
        }
        return count;
    }
    // The scene's object holding the component; null when none does.
    KS::Handle<KS::GameObject> ObjectOf(const KS::Handle<KS::GameComponent>& component) const
    {
        for (const KS::Handle<KS::GameObject>& object : mScene->GetObjects()) {
            for (const KS::Handle<KS::GameComponent>& held : object->GetComponentList()) {
                if (held.Get() == component.Get()) {
                    return object;
                }
            }
        }
        return {};
    }
    // The frame's record of the image component, by its vertices and its
    // object's layer (images of one size share vertices); fails the test
    // when there is not exactly one.
    const Mesh* RecordOf(const KS::Handle<KS::RenderImageComponent>& image) const
    {
        const Mesh* found = nullptr;
        int matches = 0;
        const int32_t offset = Context().GetVertexOffsetForMesh(image.GetUniqueID());
        const KS::Handle<KS::GameObject> object = ObjectOf(image);
        const int32_t layer = object.Valid() ? object->GetLayer() : -1;
        for (const Mesh& mesh : Context().GetDrawList()) {
            if (offset >= 0 && mesh.vertexOffset == offset && mesh.layer == layer) {
                found = &mesh;
                ++matches;
            }
        }
        EXPECT_EQ(matches, 1) << "records drawn for the image";
        return matches == 1 ? found : nullptr;
    }
    // The record's vertices.
    std::vector<KS::RenderContext::Vertex> VerticesOf(const Mesh& mesh) const
    {
        const std::vector<KS::RenderContext::Vertex>& all = Context().GetVertexArray();
        return {all.begin() + mesh.vertexOffset, all.begin() + mesh.vertexOffset + mesh.vertexCount};
    }

private:
    SceneTest::SceneTestRoot mRoot;
    KS::Handle<KS::SelectionManager> mSelection;
    KS::Handle<KS::Scene> mScene;
    KS::Handle<SceneTest::RecordingProcessor> mEditor;
};
