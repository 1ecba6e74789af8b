/*
 * Creates the bounds outline component, resets its drawing settings and stores its edit mode as
 * one byte.
 */
#include "components/RenderBoundsComponent.h"

#include "components/DiscardComponentMesh.h"
#include "core/Archive.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"

namespace KS {

Object* RenderBoundsComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<RenderBoundsComponent>(pool);
}

void RenderBoundsComponent::Init()
{
    mLineWidth = 1.0f;
    mBuiltFrame = -1;
    mLineColor = Color::WHITE;
    mEditMode = kNotEdited;
    mSelectedOnly = true;
}

void RenderBoundsComponent::Shutdown()
{
    DescribableObject::Shutdown();
    DiscardComponentMesh(*this);
}

int32_t RenderBoundsComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    // Export gets no entry, and -1 tells the caller so.
    if (exportFlag) {
        return -1;
    }
    if (!archive.Valid()) {
        KS_ERROR("Render bounds not written: no archive");
        return -1;
    }
    // Just the low byte survives, and Deserialize reads it back signed: 3 returns as 3, but 255
    // returns as -1.
    const uint8_t mode = uint8_t(mEditMode & 0xFF);
    return archive->Add('RBND', parent, &mode, 1, true);
}

void RenderBoundsComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    // Without a payload the current mode stays.
    if (const uint8_t* mode = GetArchivePayload(*archive, entry, 1)) {
        mEditMode = int8_t(mode[0]);
    }
}

} // namespace KS
