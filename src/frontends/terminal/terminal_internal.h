// Shared between the parts of the terminal front end.
#pragma once
#include <cstddef>
#include <string>

// Writes all of bytes to fd, going on after interruptions, giving up on an
// error. Async-signal-safe.
void WriteAll(int fd, const char* bytes, size_t length);

// Why the terminal named term cannot be driven, or "" when it can. Looks the
// type up without touching the terminal. entryMissing, when given, tells
// whether the reason is that the terminfo database has no entry of that name.
std::string TerminalProblem(const char* term, bool* entryMissing = nullptr);

// What stands in for a terminal type whose terminfo entry is missing (common
// over ssh for xterm-kitty, foot, alacritty, wezterm): the first of these
// that can be driven. They describe ANSI terminals, which all of those are.
inline constexpr const char* FallbackTerminals[] = {"xterm-256color", "xterm", "ansi"};

// Control strings of the terminal's type, "" when it has none (padding
// removed, so they can be written as they are).
std::string TerminalString(const char* capability);

// The screen: set up once the terminal library runs.
void StartScreen(bool unicode);
// Draws what changed: the text page, the graphics screen, or the notice
// that the terminal is too small.
void PresentScreen();
// Whether the graphics planes shown differ from the machine's: a frame of
// an animation (view's), to be shown at its own time.
bool GraphicsFrameOwed();
// The next present draws everything again (after a resize).
void InvalidateScreen();
bool ScreenLargeEnough();
// Removes pixel images that would outlive the text under them.
void ClearPixelImages();
// Block symbols from the symbol library at every zoom, also where the
// screen's colours are drawn directly (for comparing the two).
void DrawSymbolsByLibraryOnly(bool libraryOnly);
// Bytes that remove pixel images, for the emergency restore ("" if none).
std::string PixelImageReset();
