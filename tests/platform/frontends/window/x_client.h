// What a window manager does for the user, done through the X server.
#pragma once

// Asks the window to close, as a window manager's close button does
// (WM_DELETE_WINDOW). False when the X server cannot be reached.
bool AskWindowToClose(unsigned long window);
