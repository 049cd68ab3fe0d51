// What a window manager or a screenshot tool does, done through the X
// server.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Asks the window to close, as a window manager's close button does
// (WM_DELETE_WINDOW). False when the X server cannot be reached.
bool AskWindowToClose(unsigned long window);

// The first top-level window of that name, 0 when there is none.
unsigned long FindWindowNamed(const std::string& name);

// The window's pixels as the X server holds them (0x00RRGGBB); empty when
// they cannot be had.
std::vector<uint32_t> GrabWindow(unsigned long window, int& width, int& height);

// Resizes the window, as a user dragging its border does; its top left
// corner goes to the screen's, so that all of it can be grabbed.
bool ResizeWindow(unsigned long window, int width, int height);

// Whether a window manager runs on the X server (it has named its check
// window on the root, _NET_SUPPORTING_WM_CHECK).
bool WindowManagerRunning();
