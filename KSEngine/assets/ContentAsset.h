#pragma once

#include "assets/Asset.h"
#include "core/ByteBuffer.h"
#include "core/GuardedHandle.h"
#include "core/Handle.h"

namespace KS {

// An asset whose decoded content is one object, held by a handle that a
// loader thread may replace while the main thread reads it. Discarding drops
// the handle (the object lives on while others hold it), the asset is loaded
// while it holds content, and saving writes the bytes the kind makes of it.
template <typename Content>
class ContentAsset : public Asset {
public:
    void Discard() override { mContent.Set(Handle<Content>()); }
    bool Loaded() const override { return mContent.Valid(); }
    // Null and 0 while there is no content.
    ByteBuffer GetRawData(bool forExport) override
    {
        Handle<Content> content = mContent.Get();
        return content.Valid() ? ContentBytes(*content, forExport) : ByteBuffer();
    }

protected:
    // Null while not loaded.
    Handle<Content> GetContent() const { return mContent.Get(); }
    // A null handle discards.
    void SetContent(const Handle<Content>& content) { mContent.Set(content); }
    // The bytes to write for the content: borrowed when they are its own.
    virtual ByteBuffer ContentBytes(const Content& content, bool forExport) const = 0;

private:
    GuardedHandle<Content> mContent;
};

} // namespace KS
