#include "desktop/LostDisplay.h"

#include <X11/Xlib.h>

#include <cstdio>

namespace {

void (*lostHandler)(const char* what) = nullptr;

// The connection is gone (the server ended, or the client was killed): no request can be made.
int onBrokenConnection(Display*) {
    lostHandler("the connection to the X server was lost");
    return 0;  // not reached: Xlib would end the program
}

// A request failed. After the window was destroyed by another client every request on it fails
// with BadWindow or BadDrawable; Xlib's own handler ends the program on any error, and so do we,
// but through the backend.
int onProtocolError(Display*, XErrorEvent* error) {
    static char what[96];
    std::snprintf(what, sizeof what, "the X server refused a request (error %d, request %d)",
                  int(error->error_code), int(error->request_code));
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
        std::snprintf(what, sizeof what, "the window was destroyed by another program");
    lostHandler(what);
    return 0;
}

}  // namespace

void catchLostDisplay(void (*lost)(const char* what)) {
    lostHandler = lost;
    XSetIOErrorHandler(onBrokenConnection);
    XSetErrorHandler(onProtocolError);
}
