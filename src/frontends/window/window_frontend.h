// The window front end: the emulated PC in an SDL window of its own, with
// the look of the PC's screen. The only code that includes SDL.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Attaches the window front end and brings the machine to its start state.
// Ends the process with a clear message and exit code 1 when there is no
// display or no console font.
void WindowPowerOn();

// --- For tests ---------------------------------------------------------------

struct WindowOptions {
    int Scale = 0;  // 0: as large as fits the desktop by whole numbers
};

// Opens the window and attaches its front end over the machine as it is
// (nothing is reset). Gives "" or why no window could be had.
std::string AttachWindow(const WindowOptions& options);

// What the window shows, read back from the renderer, and where the PC's
// screen lies in it.
struct WindowPixels {
    int Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;  // 0xAARRGGBB, row by row
    int Left = 0, Top = 0, Scale = 0;
    // The blink phase it was drawn in.
    bool CursorDrawn = false;
    bool TextBlinkOn = false;
};
WindowPixels ReadWindowPixels();

// The window's title as SDL has it.
std::string WindowTitle();

// How many times the window has been drawn and presented.
int WindowPresentCount();

// Puts the window away (as every way out does).
void CloseWindow();
