/*
 * Plays a film of image blocks on the emulated screen, with the one global Player holding its
 * state. StartPlayer must come first, since it sets the film, the box and the colours;
 * PlayAnimation then loops over retraces and keys until Quit is set. Every change of frame goes
 * through ShowFrame, which redraws the box and refreshes the status text.
 */
#include "cli/player.h"

#include <algorithm>

#include "pc/graphics/graphics.h"
#include "pc/machine/vga.h"
#include "pc/machine/status_text.h"
#include "program/textui/key_codes.h"
#include "program/textui/screen.h"

PlayerState Player{{}, -1, false, false, 0, 0, 0, 0, 0, 0};

namespace {

constexpr uint8_t SpaceKey = 32;

int FrameCount() { return static_cast<int>(Player.Film.Frames.size()); }

void ClearBox() {
    PortOut(SequencerIndexPort, MapMaskIndex);
    // Mask 0Fh lets one store reach all four planes, so each byte clears eight pixels; a row is 80
    // bytes for 640 pixels.
    PortOut(SequencerDataPort, 0x0F);
    const int firstByte = Player.BoxLeft / 8;
    const int lastByte = (Player.BoxLeft + Player.BoxWidth - 1) / 8;
    for (int y = Player.BoxTop; y < Player.BoxTop + Player.BoxHeight; ++y)
        for (int b = firstByte; b <= lastByte; ++b) VideoStore(static_cast<uint16_t>(y * 80 + b), 0);
}

void Step(int delta) {
    int count = FrameCount();
    // The second addition of count keeps the remainder from going negative: with 5 frames, -1 from
    // frame 0 gives (-1 + 5) % 5 = 4, the last.
    ShowFrame(((Player.Shown + delta) % count + count) % count);
}

}  // namespace

std::string PlayerStatus() {
    if (Player.Shown < 0) return "";
    const PlayerFrame& frame = Player.Film.Frames[static_cast<size_t>(Player.Shown)];
    std::string text = "frame " + std::to_string(Player.Shown + 1) + " of " + std::to_string(FrameCount()) + ", " +
                       std::to_string(frame.Width) + "x" + std::to_string(frame.Height);
    if (frame.HasPosition) text += ", at " + std::to_string(frame.X) + "," + std::to_string(frame.Y);
    text += Player.Paused ? " - paused: Left/Right step, space plays, q quits" : " - space pauses, q quits";
    return text;
}

void StartPlayer(const PlayerFilm& film) {
    // The film's copy holds the Block pointers, not the pixels, so the image blocks must outlive
    // playing.
    Player = PlayerState{film, -1, false, false, 0, 0, 0, 0, 0, 0};
    int width = 1, height = 1;
    for (const PlayerFrame& frame : film.Frames) {
        width = std::max(width, frame.Width);
        height = std::max(height, frame.Height);
    }
    Player.BoxWidth = std::min(width, ScreenWidth);
    Player.BoxHeight = std::min(height, ScreenHeight);
    // Rounded down to a multiple of 8: a width of 100 gives 270, then 264, which is byte 33 of the
    // row.
    Player.BoxLeft = (ScreenWidth - Player.BoxWidth) / 2 / 8 * 8;
    Player.BoxTop = (ScreenHeight - Player.BoxHeight) / 2;
    LoadColorRegisters(film.Colors);
}

void ShowFrame(int index) {
    if (index < 0 || index >= FrameCount()) return;
    const PlayerFrame& frame = Player.Film.Frames[static_cast<size_t>(index)];
    ClearBox();
    PutImage(Player.BoxLeft, Player.BoxTop, frame.Block, frame.BlockSize);
    // Set before PlayerStatus is called, which names this frame.
    Player.Shown = index;
    ++Player.FramesShown;
    SetGraphicsFocus(Player.BoxLeft, Player.BoxTop, Player.BoxLeft + Player.BoxWidth - 1,
                     Player.BoxTop + Player.BoxHeight - 1, Player.Film.Scale);
    SetStatusText(PlayerStatus());
}

void HandlePlayerKey(BiosKey key) {
    if (key.Character == 'q' || key.Character == 'Q' || key.Character == EscKey) {
        Player.Quit = true;
    } else if (key.Character == SpaceKey) {
        Player.Paused = !Player.Paused;
        // Starting from zero gives the frame on the screen its full time after a pause.
        Player.Ticks = 0;
        SetStatusText(PlayerStatus());
    } else if (key.Character == 0) {
        switch (key.ScanCode) {
            case LeftScanCode:
                if (Player.Paused) Step(-1);
                break;
            case RightScanCode:
                if (Player.Paused) Step(1);
                break;
            case HomeScanCode:
                ShowFrame(0);
                break;
            case EndScanCode:
                ShowFrame(FrameCount() - 1);
                break;
            default:
                break;
        }
    }
}

void PlayAnimation() {
    if (FrameCount() == 0) return;
    ShowFrame(0);
    while (!Player.Quit) {
        if (Player.Paused) {
            HandlePlayerKey(BiosReadKey());
            continue;
        }
        WaitRetrace(1);
        while (!Player.Quit && BiosKeyAvailable()) HandlePlayerKey(BiosReadKey());
        if (Player.Quit || Player.Paused) continue;
        Player.Ticks += Player.Film.Fps;
        // At 30 frames a second Ticks runs 30, 60, 90 and keeps 20, so the remainder carries over:
        // three frames take 3, 2 and 2 retraces, 7 in all.
        if (Player.Ticks >= RetracesPerSecond) {
            Player.Ticks -= RetracesPerSecond;
            if (FrameCount() > 1) Step(1);
        }
    }
}

void ResetPlayer() {
    Player = PlayerState{{}, -1, false, false, 0, 0, 0, 0, 0, 0};
    ResetStatusText();
}
