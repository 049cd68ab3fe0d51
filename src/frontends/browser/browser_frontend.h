// The browser front end: the emulated PC in a web page's canvas. The page
// (web/app.js) runs one fresh module per run; between the program's waits it
// reads the frame through the functions below, and gives keys with
// BrowserKey. A wait gives the browser its turn (ASYNCIFY) until a key comes
// or the deadline passes.
#pragma once
#include <cstdint>

// Resets the machine and attaches the browser front end; ends with a message
// (exit code 1) when the console font is missing from the build.
void BrowserPowerOn();

extern "C" {
// A key from the page's keydown event: its DOM key name ("ArrowUp", "a",
// "Enter") written as UTF-8 into BrowserKeyName() (BrowserKeyNameSize bytes
// with its terminating zero), and whether Ctrl, Alt and Shift were held.
// Gives 1 when the PC has the key (the page then keeps it from the browser),
// 0 otherwise. The page calls these directly, not through ccall: ccall
// takes a program asleep in a wait for its own call having slept, and would
// keep the runtime from ever ending.
char* BrowserKeyName();
int BrowserKey(int ctrl, int alt, int shift);
inline constexpr int BrowserKeyNameSize = 32;

// The screen as last presented, RGBA bytes of BrowserFrameWidth() x
// BrowserFrameHeight() (640x400 in text, 640x480 in graphics); the serial
// changes whenever they do.
const uint8_t* BrowserFrame();
int BrowserFrameWidth();
int BrowserFrameHeight();
uint32_t BrowserFrameSerial();

// What the last present drew in text mode, for comparing the canvas with
// another renderer: the 4000 bytes of the page, then seven 32-bit words
// (cursor shown, row, column, first and last line, text blink on, graphics).
const uint8_t* BrowserDrawnScreen();
int BrowserDrawnScreenSize();
}
