// Shared by the parts of what the terminal shows: the text page, the notice
// that the terminal is too small, and the two graphics views (block symbols,
// pixel images). Only these files include it.
#pragma once
#define NCURSES_NOMACROS
#include <curses.h>

#include <chafa.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontends/change_tracker.h"
#include "pc/graphics/graphics.h"
#include "pc/machine/text_memory.h"
#include "graphics_viewport.h"

enum class ColorDepth { None, Eight, Sixteen };
enum class PixelProtocol { None, Kitty, Iterm, Sixel };
enum class Showing { Nothing, Text, Graphics, Notice };

struct Glyph {
    wchar_t Character;
    attr_t Attributes;  // A_ALTCHARSET for line drawing
};

struct CellLook {
    attr_t Attributes;
    short Pair;
    bool Blank;  // the character cannot be seen: draw a blank
};

// The 16 colours of the graphics screen as they show now.
struct Palette {
    uint8_t Rgb[16][3];
    bool operator==(const Palette&) const = default;
};

// One cell of the block-symbol view as drawn.
struct SymbolCell {
    wchar_t Character;
    int Foreground, Background;  // terminal colours
    bool operator==(const SymbolCell&) const = default;
};

// How the block-symbol view was drawn last, for drawing only what changed.
struct SymbolViewState {
    bool ViewShown = false;  // the view below is on the terminal
    GraphicsView View{};
    bool Valid = false;  // the cells below, of CellsView, are on the terminal
    GraphicsView CellsView{};
    int Columns = 0, Rows = 0;
    std::vector<SymbolCell> Cells;
    std::vector<int> ViewColors;  // scratch: the view's pixels in terminal colours
    // The terminal colour of each graphics colour, for the palette it was
    // made for.
    bool TableValid = false;
    Palette TablePalette{};
    ChafaCanvasMode TableMode = CHAFA_CANVAS_MODE_TRUECOLOR;
    int Table[16] = {};
};

// How the pixel image was sent last, for sending only what changed.
struct PixelViewState {
    bool Valid = false;  // the image below is on the terminal
    GraphicsView View{};
    int Columns = 0, Rows = 0, CellWidth = 0, CellHeight = 0;
    Palette Colors{};
    std::vector<uint8_t> Planes;  // the four planes' 640x480 screen as sent
    int PartsSent = 0;            // images sent over the whole one
};

struct ScreenState {
    bool Unicode = false;
    ColorDepth Depth = ColorDepth::None;
    Glyph Glyphs[256];
    CellLook Looks[256];
    Showing Shown = Showing::Nothing;
    ChangeTracker Changes;  // what of the text page or the graphics screen is on the terminal
    int CursorMode = -1;  // as last given to curs_set
    // Graphics.
    PixelProtocol Protocol = PixelProtocol::None;
    ChafaTermInfo* TermInfo = nullptr;
    std::string StatusLine;  // as drawn last
    bool ImagesShown = false;
    bool SymbolsByLibraryOnly = false;  // for comparing the two ways of drawing
    std::vector<uint8_t> Pixels;
    std::unordered_map<int, int> GraphicsPairs;  // (foreground << 16 | background) -> pair
    int NextGraphicsPair = 0;
    SymbolViewState Symbols;
    PixelViewState Images;
};
extern ScreenState Screen;

inline constexpr int AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC 1 is blue, ANSI 1 is red; and back

void SetCursorMode(int mode);
void Put(int row, int column, wchar_t character, attr_t attributes, int pair);
void PutText(int row, int column, const std::string& text, attr_t attributes);
// The colour pair of a text page's (foreground, background).
int TextPair(int foreground, int background);
// Sends what the window holds now.
void Refresh();

// The parts.
void PresentText();
void PresentNotice();
void PresentGraphics();
// The graphics view in block symbols, in rows of the terminal.
void DrawSymbols(int rows);
// The graphics view as a pixel image, in rows of the terminal; false when
// the terminal gives no usable cell size.
bool DrawPixels(int rows);

// Shared by the graphics views.
Palette CurrentPalette();
// The view as RGBA into Screen.Pixels: enlarged, every screen pixel becomes a
// block of scaleX x scaleY pixels (width x height in all, starting at the
// view's corner plus (fromX, fromY) screen pixels); scaleX 0: the view as it
// is.
void FillPixels(const GraphicsView& view, int width, int height, int scaleX, int scaleY, int fromX = 0, int fromY = 0);
// The pair for terminal colours of the graphics view.
int GraphicsPair(int foreground, int background);
ChafaCanvas* NewCanvas(int columns, int rows, ChafaPixelMode pixelMode, ChafaCanvasMode canvasMode, int cellWidth,
                       int cellHeight);
// The last line: what is shown and which frame is outlined.
void DrawStatusLine(const GraphicsView& view, const GraphicsFocus& focus);
