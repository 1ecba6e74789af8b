/*
 * Picks SoundDevice_Default as the implementation behind the SoundDevice interface.
 */
#include "audio/SoundDevice.h"

#include "audio/SoundDevice_Default.h"

namespace KS {

SoundDevice* SoundDevice::Create()
{
    return new SoundDevice_Default();
}

} // namespace KS
