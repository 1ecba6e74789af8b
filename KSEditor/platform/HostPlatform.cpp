#include "platform/HostPlatform.h"

#include "api/HostInterface.h"
#include "audio/SoundDevice_Default.h"
#include "platform/ALSAMessages.h"
#include "platform/ClientCommon_Linux.h"
#include "platform/SDLAudioOutput.h"

namespace KS {

void HostPlatform::Install()
{
    ALSAMessages::SendToLog();
    SDLAudioOutput::Install();
    // A game's address is checked (a host, no control bytes, UTF-8) before the desktop sees it.
    SetOpenURLCallback(&ClientCommon_Linux::OpenUrlCallback);
}

void HostPlatform::Uninstall()
{
    SoundDevice_Default::SetOutputFactory(nullptr);
    SetOpenURLCallback(nullptr);
}

} // namespace KS
