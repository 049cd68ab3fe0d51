// The animation player of make_tvr view, on the emulated PC as the
// interactive program is: each frame put on the 640x480 screen with the
// graphics layer, the colours in the colour registers, keys from the BIOS,
// the pace from the retrace clock. Any front end shows it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/types.h"
#include "pc/machine/bios.h"

inline constexpr int RetracesPerSecond = 70;
inline constexpr int MaxPlayerFps = RetracesPerSecond;
inline constexpr int MaxPlayerScale = 64;

struct PlayerFrame {
    const uint8_t* Block;  // an image block in the GetImage layout
    size_t BlockSize;
    int Width, Height;
    bool HasPosition;
    int16_t X, Y;
};

struct PlayerFilm {
    std::vector<PlayerFrame> Frames;
    int Fps;                    // 1 to MaxPlayerFps
    int Scale = 0;              // the whole-number zoom asked for; 0: as large as the display allows
    formats::Palette16 Colors;  // by colour number
};

struct PlayerState {
    PlayerFilm Film;
    int Shown;  // index of the frame on the screen, -1 before the first
    bool Paused;
    bool Quit;
    int Ticks;        // Fps per retrace; a frame is due at each RetracesPerSecond
    int FramesShown;  // frames put on the screen so far
    // The area every frame is put in: the largest frame, centred, its left
    // edge on a byte of the planes.
    int BoxLeft, BoxTop, BoxWidth, BoxHeight;
};

extern PlayerState Player;

// Takes the film and puts its colours into the colour registers. Needs
// graphics mode.
void StartPlayer(const PlayerFilm& film);
// Puts frame index on the screen, names it in the status text and asks the
// front end to show its area as large as it can (or at the film's scale).
void ShowFrame(int index);
// Space pauses and plays; Left and Right step while paused; Home and End go
// to the first and last frame; q or Esc quits.
void HandlePlayerKey(BiosKey key);
// Plays until quit: a frame every RetracesPerSecond / Fps retraces, keys
// taken at each; paused, it sleeps in the BIOS until a key.
void PlayAnimation();

std::string PlayerStatus();

void ResetPlayer();
