#pragma once

namespace KS {

// The ALSA library writes its own complaints (no sound card, say) straight to
// standard error, a dozen around the one line our audio output logs. This
// hands the first to the engine's log instead and drops the rest, when the
// library is there; it is looked up at run time, as SDL loads it, so nothing
// links against it.
class ALSAMessages {
public:
    static void SendToLog();
};

} // namespace KS
