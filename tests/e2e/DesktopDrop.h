#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Drops files on a window as a desktop's file manager does, through the
// XDND protocol (xdotool cannot): enter and position at a point of the
// root window, the drop, the paths handed over as "text/uri-list" when the
// target asks, and the target's finish awaited. The source window is its own.
class DesktopDrop {
public:
    // False when the target did not take the drop within ten seconds.
    static bool Files(Display* display, Window target, int rootX, int rootY, const std::vector<std::string>& paths)
    {
        const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
        const Atom selection = atom("XdndSelection"), uriList = atom("text/uri-list");
        const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, selection, source, CurrentTime);
        const auto send = [&](const char* message, long l1, long l2, long l3, long l4) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = target;
            event.xclient.message_type = atom(message);
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(source);
            event.xclient.data.l[1] = l1;
            event.xclient.data.l[2] = l2;
            event.xclient.data.l[3] = l3;
            event.xclient.data.l[4] = l4;
            XSendEvent(display, target, False, NoEventMask, &event);
            XFlush(display);
        };
        std::string list;
        for (const std::string& path : paths) {
            list += "file://" + path + "\r\n";
        }
        // Version 5, at most three types, given in the message.
        send("XdndEnter", 5L << 24, long(uriList), 0, 0);
        send("XdndPosition", 0, long(rootX) << 16 | long(rootY), CurrentTime, long(atom("XdndActionCopy")));
        bool dropped = false, finished = false;
        for (int tries = 0; tries < 1000 && !finished; ++tries) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == atom("XdndStatus") && !dropped) {
                    send("XdndDrop", 0, CurrentTime, 0, 0);
                    dropped = true;
                } else if (event.type == SelectionRequest && event.xselectionrequest.selection == selection) {
                    const XSelectionRequestEvent& request = event.xselectionrequest;
                    XChangeProperty(display, request.requestor, request.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
                    XEvent answer{};
                    answer.xselection.type = SelectionNotify;
                    answer.xselection.requestor = request.requestor;
                    answer.xselection.selection = request.selection;
                    answer.xselection.target = request.target;
                    answer.xselection.property = request.property;
                    answer.xselection.time = request.time;
                    XSendEvent(display, request.requestor, False, NoEventMask, &answer);
                    XFlush(display);
                } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) {
                    finished = true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XDestroyWindow(display, source);
        XFlush(display);
        return finished;
    }
};
