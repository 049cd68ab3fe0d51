// A small program on the emulated PC for the end-to-end tests of the
// terminal front end: it shows colours and every code page 437 glyph, echoes
// the keys it reads, and acts on a few of them.
// Commands are capital letters, so that tests can type any other key:
//   Q  ends with exit code 0        G  enters graphics mode and outlines a frame
//   N  outlines a frame elsewhere   T  leaves graphics mode
//   B  rings the bell               W  writes to the console
//   H  hides the cursor             S  shows it at row 10, column 5
//   P  reads no keys for a second   E  stops with runtime error 101
//   X  aborts                       F  makes a memory fault
//   M  fills the graphics screen with a mosaic of all 16 colours
//   O  outlines a 40x16 frame       R  outlines a 100x40 frame
//   C  loads a palette of odd colours
//   L  draws block symbols with the symbol library only
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/machine/frontend.h"
#include "frontends/terminal/terminal.h"
#include "frontends/terminal/terminal_internal.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/bios.h"
#include "pc/machine/text_memory.h"
#include "pc/machine/vga.h"
#include "pc/runtime/console.h"
#include "pc/runtime/runtime.h"

namespace {

void Write(int column, int row, uint8_t attribute, const std::string& text) {
    for (size_t i = 0; i < text.size() && column + static_cast<int>(i) <= TextColumns; ++i) {
        uint16_t offset = TextCellOffset(column + static_cast<int>(i), row);
        PokeText(offset, static_cast<uint8_t>(text[i]));
        PokeText(static_cast<uint16_t>(offset + 1), attribute);
    }
}

void DrawPage() {
    ClearTextMemory();
    Write(1, 1, 0x1F, "TERMINAL DEMO");
    Write(1, 2, 0x70, "BLACK ON GREY");
    Write(20, 2, 0x4E, "YELLOW ON RED");
    Write(40, 2, 0x8F, "BLINK");
    Write(50, 2, 0x1A, "GREEN ON BLUE");
    Write(65, 2, 0x63, "CYAN ON BROWN");
    for (int code = 0; code < 256; ++code) {
        uint16_t offset = TextCellOffset(1 + code % 64, 4 + code / 64);
        PokeText(offset, static_cast<uint8_t>(code));
        PokeText(static_cast<uint16_t>(offset + 1), 0x07);
    }
}

void FillPlanes(uint8_t color, int fromRow, int toRow, int fromByte, int toByte) {
    for (int plane = 0; plane < 4; ++plane) {
        PortOut(SequencerIndexPort, MapMaskIndex);
        PortOut(SequencerDataPort, static_cast<uint8_t>(1 << plane));
        for (int row = fromRow; row <= toRow; ++row) {
            for (int b = fromByte; b <= toByte; ++b)
                VideoStore(static_cast<uint16_t>(row * 80 + b), (color >> plane) & 1 ? 0xFF : 0x00);
        }
    }
    PortOut(SequencerIndexPort, MapMaskIndex);
    PortOut(SequencerDataPort, 0x0F);
}

void EnterGraphics() {
    int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    FillPlanes(1, 0, 479, 0, 79);      // blue everywhere
    FillPlanes(14, 150, 181, 25, 32);  // a yellow block at (200,150)-(263,181)
    Rectangle(300, 200, 315, 207);     // a 16x8 frame outlined in white
}

// Neighbouring pixels differ, across and down, in every colour.
void DrawMosaic() {
    for (int plane = 0; plane < 4; ++plane) {
        PortOut(SequencerIndexPort, MapMaskIndex);
        PortOut(SequencerDataPort, static_cast<uint8_t>(1 << plane));
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int b = 0; b < ScreenWidth / 8; ++b) {
                uint8_t bits = 0;
                for (int i = 0; i < 8; ++i) {
                    int x = b * 8 + i;
                    int color = ((x ^ (y * 3)) + y / 2 + x / 5) & 15;
                    if (color >> plane & 1) bits |= static_cast<uint8_t>(0x80 >> i);
                }
                VideoStore(static_cast<uint16_t>(y * 80 + b), bits);
            }
        }
    }
    PortOut(SequencerIndexPort, MapMaskIndex);
    PortOut(SequencerDataPort, 0x0F);
}

// Colours no terminal has as they are: each must go to its nearest.
void LoadOddPalette() {
    for (int i = 0; i < 16; ++i) {
        PortOut(DacWriteIndexPort, Vga.PaletteRegisters[i]);
        PortOut(DacDataPort, static_cast<uint8_t>((i * 17 + 5) % 64));
        PortOut(DacDataPort, static_cast<uint8_t>((i * 29 + 11) % 64));
        PortOut(DacDataPort, static_cast<uint8_t>((i * 41 + 23) % 64));
    }
}

void PauseOneSecond() {
    for (int edges = 0; edges < 140; ++edges) PortIn(InputStatusPort);
}

std::string KeyLog;
int KeyCount = 0;

std::string LastKey = "none";

void ShowKeys() {
    if (Vga.VideoMode != TextMode) return;
    Write(1, 10, 0x07, "Keys: " + std::to_string(KeyCount) + "    ");
    Write(1, 11, 0x07, std::string(80, ' '));
    Write(1, 11, 0x07, KeyLog);
    Write(1, 12, 0x07, "Last: " + LastKey + "        ");
}

void Echo(const BiosKey& key) {
    ++KeyCount;
    LastKey = std::to_string(key.Character) + "/" + std::to_string(key.ScanCode);
    KeyLog += LastKey + " ";
    if (KeyLog.size() > 80) KeyLog.erase(0, KeyLog.size() - 80);
    ShowKeys();
}

// Shows the tests that the termination slot ran.
void NoteExit() {
    if (std::FILE* note = std::fopen("exit-procedure-ran", "w")) std::fclose(note);
}

// A store to an address no program owns.
void MemoryFault() {
    volatile uintptr_t address = 8;
    *reinterpret_cast<volatile int*>(address) = 1;
}

}  // namespace

int main() {
    TerminalPowerOn();
    SetExitProcedure(NoteExit);
    DrawPage();
    ShowKeys();
    for (;;) {
        BiosKey key = BiosReadKey();
        Echo(key);
        switch (key.Character) {
            case 'Q':
                Halt(0);
            case 'G':
                EnterGraphics();
                break;
            case 'N':
                Rectangle(600, 440, 615, 447);
                break;
            case 'T':
                CloseGraph();
                DrawPage();
                ShowKeys();
                break;
            case 'B':
                ConsoleWrite("\a");
                break;
            case 'W':
                ConsoleWrite("");
                break;
            case 'H':
                BiosSetCursorShape(0x20, 0);
                break;
            case 'S':
                BiosSetCursorPosition(9, 4);
                BiosSetCursorShape(6, 7);
                break;
            case 'P':
                PauseOneSecond();
                break;
            case 'M':
                DrawMosaic();
                break;
            case 'O':
                Rectangle(200, 100, 239, 115);
                break;
            case 'R':
                Rectangle(200, 100, 299, 139);
                break;
            case 'C':
                LoadOddPalette();
                break;
            case 'L':
                DrawSymbolsByLibraryOnly(true);
                break;
            case 'E':
                RunError(101, "demo detail");
            case 'X':
                std::abort();
            case 'F':
                MemoryFault();
                break;
            default:
                break;
        }
    }
}
