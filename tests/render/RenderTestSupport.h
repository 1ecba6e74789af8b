#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/ObjectTracker.h"
#include "render/BuiltInImages.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"
#include "render/TextureImage.h"

// An image the render context can upload: a pixel buffer per level, with the
// flags an image asset keeps.
class FakeImage : public KS::Object, public KS::TextureImage {
public:
    // Takes over the pixel buffer and raises the upload flag, so replacing pixels counts as a
    // change without a call to Change(). The level count is stored as given and isn't checked
    // against the image size.
    void SetPixels(KS::ImagePixels pixels, int32_t levels = 1)
    {
        mPixels = std::move(pixels);
        mLevels = levels;
        mNeedsUpload = true;
    }
    void Change() { mNeedsUpload = true; }
    void SetPlaceholder(bool placeholder) { mPlaceholder = placeholder; }
    int32_t Prepared() const { return mPrepared; }
    bool NeedsUpload() const { return mNeedsUpload; }
    const unsigned char* FirstPixel() const { return mPixels.pixels.get(); }
    const KS::ImagePixels& Pixels() const { return mPixels; }

    bool TextureLoaded() const override { return mPixels.pixels != nullptr; }
    bool TextureNeedsUpload() const override { return mNeedsUpload; }
    // Builds nothing: it counts the call and returns the stored level count. The counter is never
    // reset, not even by SetPixels, so a test on a reused image has to compare it with an earlier
    // value.
    int32_t PrepareTextureLevels() override
    {
        ++mPrepared;
        return mLevels;
    }
    Level GetTextureLevel(int32_t level) const override
    {
        // A level outside 0 to mLevels - 1 gives a value-initialised Level instead of a shifted
        // size.
        if (level < 0 || level >= mLevels) {
            return {};
        }
        // Every level points at the same buffer and only the size shrinks, which is enough because
        // the recording callbacks ignore pixel contents. Sizes halve and stop at 1: an 8x2 image
        // reports 4x1 for level 1 and 2x1 for level 2.
        return {mPixels.pixels.get(), std::max(1, mPixels.width >> level), std::max(1, mPixels.height >> level),
                mPixels.channels};
    }
    bool IsTexturePlaceholder() const override { return mPlaceholder; }
    void MarkTextureUploaded() override { mNeedsUpload = false; }

private:
    KS::ImagePixels mPixels;
    int32_t mLevels = 1;
    int32_t mPrepared = 0;
    bool mNeedsUpload = false;
    bool mPlaceholder = false;
};

// What the host was told, call by call.
struct HostRecord {
    struct Upload {
        int pool, width, height, channels;
        bool hasMips;
        // The id handed back to the caller, or -1 when failUploads was set; failed attempts are
        // listed too.
        int texture;
    };
    struct Update {
        int pool, texture, level, width, height;
        bool hasMips;
    };
    struct Draw {
        int pool;
        std::vector<Mesh> meshes;
        bool nullMeshes, nullVertices;
        int vertexBytes;
    };
    struct VertexSpan {
        int pool, firstVertex, byteCount;
        std::vector<float> data;
    };

    // Each kind of call has its own list, so order is kept within a list but not between them.
    // Clear, created and destroyed share one list, so their relative order can be checked.
    std::vector<Upload> uploads;
    std::vector<Update> updates;
    std::vector<std::pair<int, int>> releases;  // pool, texture
    std::vector<Draw> draws;
    std::vector<VertexSpan> spans;
    std::vector<std::string> events;  // "clear", "created", "destroyed" with the pool
    int nextTexture = 100;
    bool failUploads = false;

    static HostRecord& Get()
    {
        static HostRecord record;
        return record;
    }

    static void InstallAll()
    {
        // Starting from a fresh record drops the previous test's calls, restarts texture ids at
        // 100 and turns failUploads off. A test must therefore set failUploads after this has run.
        Get() = HostRecord();
        using KS::HostCallbacks;
        HostCallbacks::Set(&HostCallbacks::textureUpload,
                           [](int pool, const unsigned char*, int width, int height, int channels, bool hasMips) {
                               HostRecord& record = Get();
                               // A failed upload doesn't use up an id: success, failure, success
                               // gives 100, -1, 101.
                               const int texture = record.failUploads ? -1 : record.nextTexture++;
                               record.uploads.push_back({pool, width, height, channels, hasMips, texture});
                               return texture;
                           });
        HostCallbacks::Set(&HostCallbacks::textureUpdate, [](int pool, int texture, int level, const unsigned char*,
                                                             int width, int height, int, bool hasMips) {
            Get().updates.push_back({pool, texture, level, width, height, hasMips});
        });
        HostCallbacks::Set(&HostCallbacks::textureRelease,
                           [](int pool, int texture) { Get().releases.emplace_back(pool, texture); });
        HostCallbacks::Set(&HostCallbacks::drawMeshes,
                           [](int pool, const Mesh* meshes, int count, const float* vertices, int bytes) {
                               // The meshes are copied, so the record stays readable after the
                               // caller reuses its array. A null array with a count of 0 gives an
                               // empty list, and nullMeshes tells it apart from an empty array
                               // that isn't null.
                               Get().draws.push_back({pool, std::vector<Mesh>(meshes, meshes + count),
                                                      meshes == nullptr, vertices == nullptr, bytes});
                           });
        HostCallbacks::Set(&HostCallbacks::vertexBufferUpdated,
                           [](int pool, int first, const float* data, int bytes) {
                               // The size arrives in bytes, so 32 bytes become 8 floats; a
                               // remainder smaller than one float is left out of data but still
                               // shows in byteCount.
                               Get().spans.push_back(
                                   {pool, first, bytes, std::vector<float>(data, data + bytes / sizeof(float))});
                           });
        HostCallbacks::Set(&HostCallbacks::clearGraphicsContext,
                           [](int pool) { Get().events.push_back("clear " + std::to_string(pool)); });
        HostCallbacks::Set(&HostCallbacks::contextCreated,
                           [](int pool) { Get().events.push_back("created " + std::to_string(pool)); });
        HostCallbacks::Set(&HostCallbacks::contextDestroyed,
                           [](int pool) { Get().events.push_back("destroyed " + std::to_string(pool)); });
    }

    static void RemoveAll()
    {
        using KS::HostCallbacks;
        HostCallbacks::Set(&HostCallbacks::textureUpload, nullptr);
        HostCallbacks::Set(&HostCallbacks::textureUpdate, nullptr);
        HostCallbacks::Set(&HostCallbacks::textureRelease, nullptr);
        HostCallbacks::Set(&HostCallbacks::drawMeshes, nullptr);
        HostCallbacks::Set(&HostCallbacks::vertexBufferUpdated, nullptr);
        HostCallbacks::Set(&HostCallbacks::clearGraphicsContext, nullptr);
        HostCallbacks::Set(&HostCallbacks::contextCreated, nullptr);
        HostCallbacks::Set(&HostCallbacks::contextDestroyed, nullptr);
    }
};

// Built-in images as the asset database would keep them: one per name and pool.
struct BuiltInImageShelf {
    static std::map<std::pair<int32_t, std::string>, KS::Handle<FakeImage>>& Images()
    {
        static std::map<std::pair<int32_t, std::string>, KS::Handle<FakeImage>> images;
        return images;
    }
    static KS::Handle<KS::Object> Find(int32_t pool, const char* name, KS::ImagePixels pixels)
    {
        KS::Handle<FakeImage>& image = Images()[{pool, name}];
        // The reference is to the map slot itself, so assigning to it stores the new image. Later
        // calls with the same pool and name return that image and ignore the pixels passed in; the
        // same name in another pool gets its own image.
        if (!image.Valid()) {
            image = KS::ObjectTracker::GetInstance()->CreateObject<FakeImage>(pool);
            image->SetPixels(std::move(pixels));
        }
        return image;
    }
};

// A render context in a pool of its own, with every host callback
// recording; it shuts down at the end of the test.
class RenderContextFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callbacks and the finder have to be in place before the context exists, or calls
        // made while it is being created would go unrecorded.
        HostRecord::InstallAll();
        KS::BuiltInImages::InstallFinder(&BuiltInImageShelf::Find);
        mPool = NewContext(mContext);
    }
    void TearDown() override
    {
        // Contexts shut down while the callbacks and shelf images still exist, so releases and
        // events from shutdown are still recorded. The validity check skips a context that is
        // already gone.
        for (auto& [pool, context] : mContexts) {
            if (context.Valid()) {
                context->Shutdown();
            }
            context.Clear();
        }
        BuiltInImageShelf::Images().clear();
        KS::BuiltInImages::InstallFinder(nullptr);
        HostRecord::RemoveAll();
    }

    // Creates a further context in its own new pool, hands it out through the parameter and
    // returns the pool. The copy kept in mContexts is what gets it shut down in TearDown.
    int32_t NewContext(KS::Handle<KS::RenderContext>& context)
    {
        KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
        const int32_t pool = tracker->CreatePool();
        context = tracker->CreateObject<KS::RenderContext>(pool);
        mContexts.emplace_back(pool, context);
        return pool;
    }

    KS::Handle<FakeImage> NewImage(int32_t width, int32_t height, int32_t levels = 1)
    {
        KS::Handle<FakeImage> image = KS::ObjectTracker::GetInstance()->CreateObject<FakeImage>(mPool);
        KS::ImagePixels pixels;
        pixels.width = width;
        pixels.height = height;
        pixels.channels = 4;
        // make_unique zero-fills the buffer, so each byte starts at 0. Only the full-size level is
        // allocated, 32 bytes for 4x2, because GetTextureLevel reuses it for the others.
        pixels.pixels = std::make_unique<unsigned char[]>(size_t(width) * size_t(height) * 4);
        image->SetPixels(std::move(pixels), levels);
        return image;
    }

    HostRecord& Host() { return HostRecord::Get(); }

    int32_t mPool = -1;
    KS::Handle<KS::RenderContext> mContext;
    std::vector<std::pair<int32_t, KS::Handle<KS::RenderContext>>> mContexts;
};
