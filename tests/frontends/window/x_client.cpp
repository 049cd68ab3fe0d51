/*
 * Acts on other programs' windows as a separate X client. Every function opens its own connection
 * and closes it before returning, so calls share nothing but Xlib's process-wide error handler,
 * which GrabWindow replaces. FindWindowNamed gives the plain window id that the closing, grabbing
 * and resizing calls take. A display that cannot be opened comes back as false, 0 or an empty
 * vector.
 */
#include "x_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool AskWindowToClose(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. The result says only that the request went out, not that the window closed.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

// Looks only at direct children of the root, from the bottom of the stacking order up, and stops
// at the first match.
unsigned long FindWindowNamed(const std::string& name) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 0;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == 0; ++i) {
            char* title = nullptr;
            if (XFetchName(display, children[i], &title) && title != nullptr) {
                // The title may go on with the status text ("make_tvr: frame 1 of 8 ...").
                std::string shown = title;
                // For "make_tvr" this takes "make_tvr" and "make_tvr: frame 1" but not
                // "make_tvr2"; rfind from position 0 tests the prefix alone.
                if (shown == name || shown.rfind(name + ":", 0) == 0) found = children[i];
                XFree(title);
            }
        }
        if (children) XFree(children);
    }
    XCloseDisplay(display);
    return found;
}

namespace {
// A window that is not wholly on the screen cannot be read: an empty grab
// rather than the end of the test program.
int IgnoreError(Display*, XErrorEvent*) { return 0; }
}  // namespace

std::vector<uint32_t> GrabWindow(unsigned long window, int& width, int& height) {
    std::vector<uint32_t> pixels;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return pixels;
    // Xlib's default handler ends the process on a protocol error; with this one XGetImage returns
    // null instead. It stays installed after the return.
    XSetErrorHandler(IgnoreError);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes)) {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            // The caller's width and height change only on a successful grab.
            width = attributes.width;
            height = attributes.height;
            pixels.resize(static_cast<size_t>(width) * height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    unsigned long value = XGetPixel(image, x, y);
                    // Shifts the mask down until its lowest set bit is bit 0, and the value with
                    // it: mask 0x00FF00 and value 0x00AA00 give 0xAA after eight steps. A zero
                    // mask skips the loop and gives 0.
                    auto channel = [&](unsigned long mask) {
                        unsigned long v = value & mask;
                        while (mask && !(mask & 1)) {
                            mask >>= 1;
                            v >>= 1;
                        }
                        return static_cast<uint32_t>(v & 0xFF);
                    };
                    pixels[static_cast<size_t>(y) * width + x] =
                        channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
                }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return pixels;
}

bool ResizeWindow(unsigned long window, int width, int height) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Waits until the server has processed the request; a window manager may still apply the new
    // size later.
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool WindowManagerRunning() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    // A missing property also returns Success, with a count of 0, so the count has to be checked
    // as well.
    bool running = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                      &type, &format, &count, &after, &value) == Success &&
                   count == 1;
    if (value) XFree(value);
    XCloseDisplay(display);
    return running;
}
