/*
 * Lets the system choose a loopback port by binding to port 0, then reads the number back from the
 * socket.
 */
#include "support/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

HeldPort::HeldPort()
{
    mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (mSocket >= 0 && ::bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::listen(mSocket, 1) == 0 && ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        mPort = ntohs(address.sin_port);
    }
}

HeldPort::~HeldPort()
{
    if (mSocket >= 0) {
        ::close(mSocket);
    }
}

int FreeLoopbackPort()
{
    // The temporary closes its socket before the caller has the number, so another program may
    // take the port meanwhile.
    return HeldPort().Port();
}
