#pragma once

// A port of 127.0.0.1 held listening while it stands, so nothing else can
// listen there; 0 when none could be had.
class HeldPort {
public:
    HeldPort();
    ~HeldPort();
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    int Port() const { return mPort; }

private:
    int mSocket = -1;
    int mPort = 0;
};

// A port of 127.0.0.1 that nothing listened on a moment ago.
int FreeLoopbackPort();
