/*
 * Hands the caller a newly allocated default device on each call.
 */
#include "core/SoundDevice.h"

#include "core/SoundDevice_Default.h"

namespace KS {

SoundDevice* SoundDevice::Create()
{
    return new SoundDevice_Default();
}

} // namespace KS
