#include "platform/HostPlatform.h"

#include "api/HostInterface.h"
#include "audio/SoundDevice_Default.h"
#include "platform/ALSAMessages.h"
#include "platform/DesktopURLOpener.h"
#include "platform/SDLAudioOutput.h"

namespace KS {

void HostPlatform::Install()
{
    ALSAMessages::SendToLog();
    SDLAudioOutput::Install();
    SetOpenURLCallback(&DesktopURLOpener::Open);
}

void HostPlatform::Uninstall()
{
    SoundDevice_Default::SetOutputFactory(nullptr);
    SetOpenURLCallback(nullptr);
}

} // namespace KS
