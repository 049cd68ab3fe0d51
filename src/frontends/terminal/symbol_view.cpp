// The graphics screen in block symbols, zoomed so that the frame being
// grabbed and its outline are always visible, or view's frame as large as
// it fits. Where a pixel covers whole cells or half cells (any whole zoom:
// z columns across and z half cells down), the cells are drawn straight
// from the screen through a table of the 16 colours; only where a cell must
// sum up several pixels is chafa asked, which then picks the symbol that
// shows them best.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pc/machine/vga.h"
#include "screen_internal.h"

namespace {

constexpr wchar_t UpperHalfBlock = 0x2580;
// chafa sees 8x8 pixels in a cell.
constexpr int ChafaCellPixels = 8;
// Beyond this many cells, chafa gets the view's own pixels to enlarge
// rather than 64 for every cell.
constexpr int64_t MaxEnlargedCells = 65536;

ChafaCanvasMode SymbolCanvasMode() {
    switch (Screen.Depth) {
        case ColorDepth::Sixteen:
            return COLORS >= 256 && COLOR_PAIRS >= 4096 ? CHAFA_CANVAS_MODE_INDEXED_240 : CHAFA_CANVAS_MODE_INDEXED_16;
        case ColorDepth::Eight:
            return CHAFA_CANVAS_MODE_INDEXED_8;
        case ColorDepth::None:
            break;
    }
    return CHAFA_CANVAS_MODE_FGBG;
}

int TerminalColor(int color) { return color >= 0 && color < COLORS ? color : 0; }

// The terminal colour chafa gives a cell of one flat colour, for each of
// the 16: the colours the direct drawing uses, so that both ways show the
// same picture.
void MakeColorTable(const Palette& palette, ChafaCanvasMode mode) {
    SymbolViewState& symbols = Screen.Symbols;
    if (symbols.TableValid && symbols.TablePalette == palette && symbols.TableMode == mode) return;
    constexpr int Width = 16 * ChafaCellPixels, Height = ChafaCellPixels;
    std::vector<uint8_t> pixels(static_cast<size_t>(Width) * Height * 4, 255);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            uint8_t* out = &pixels[(static_cast<size_t>(y) * Width + x) * 4];
            const uint8_t* rgb = palette.Rgb[x / ChafaCellPixels];
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
        }
    }
    ChafaCanvas* canvas = NewCanvas(16, 1, CHAFA_PIXEL_MODE_SYMBOLS, mode, 0, 0);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels.data(), Width, Height, Width * 4);
    for (int i = 0; i < 16; ++i) {
        int foreground = 0, background = 0;
        chafa_canvas_get_raw_colors_at(canvas, i, 0, &foreground, &background);
        gunichar character = chafa_canvas_get_char_at(canvas, i, 0);
        symbols.Table[i] = TerminalColor(character == ' ' || character == 0 ? background : foreground);
    }
    chafa_canvas_unref(canvas);
    symbols.TablePalette = palette;
    symbols.TableMode = mode;
    symbols.TableValid = true;
}

bool DrawnDirectly(const GraphicsView& view, ChafaCanvasMode mode) {
    return !Screen.SymbolsByLibraryOnly && Screen.Unicode && mode != CHAFA_CANVAS_MODE_FGBG && view.Zoom >= 1;
}

void PutSymbol(int row, int column, const SymbolCell& cell) {
    Put(row, column, cell.Character, A_NORMAL, GraphicsPair(cell.Foreground, cell.Background));
}

// At zoom z a screen pixel is z cells wide and z half cells tall: a cell
// is an upper half block in its upper half's colour on its lower half's
// (a space where both are one colour). Only the cells that differ from
// what is on the terminal are drawn, unless the view is new.
void DrawDirect(const GraphicsView& view, int columns, int rows, ChafaCanvasMode mode) {
    MakeColorTable(CurrentPalette(), mode);
    SymbolViewState& symbols = Screen.Symbols;
    bool redraw = !symbols.Valid || !(symbols.CellsView == view) || symbols.Columns != columns || symbols.Rows != rows;
    if (redraw) {
        werase(stdscr);
        symbols.Cells.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), SymbolCell{0, -1, -1});
    }
    const int zoom = static_cast<int>(view.Zoom);
    // The view's pixels in terminal colours, each looked up once however
    // many cells it covers (one row more: a last half cell may lie below).
    const int width = view.Width, height = view.Height + 1;
    std::vector<int>& colors = symbols.ViewColors;
    colors.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            colors[static_cast<size_t>(y) * width + x] = symbols.Table[ScreenPixel(view.Left + x, view.Top + y)];
    SymbolCell* shown = symbols.Cells.data();
    for (int y = 0; y < rows; ++y) {
        const int* upper = colors.data() + static_cast<size_t>(std::min(2 * y / zoom, height - 1)) * width;
        const int* lower = colors.data() + static_cast<size_t>(std::min((2 * y + 1) / zoom, height - 1)) * width;
        for (int x = 0; x < columns; ++x, ++shown) {
            int pixel = std::min(x / zoom, width - 1);
            int upperColor = upper[pixel], lowerColor = lower[pixel];
            SymbolCell cell = upperColor == lowerColor ? SymbolCell{L' ', upperColor, upperColor}
                                                       : SymbolCell{UpperHalfBlock, upperColor, lowerColor};
            if (cell == *shown) continue;
            *shown = cell;
            PutSymbol(y, x, cell);
        }
    }
    symbols.CellsView = view;
    symbols.Columns = columns;
    symbols.Rows = rows;
    symbols.Valid = true;
}

void DrawWithChafa(const GraphicsView& view, int columns, int rows, ChafaCanvasMode mode) {
    Screen.Symbols.Valid = false;
    // A screen pixel at zoom z is 8z chafa pixels across and 4z down.
    bool enlarged = view.Zoom >= 1 && static_cast<int64_t>(columns) * rows <= MaxEnlargedCells;
    int zoom = static_cast<int>(view.Zoom);
    int width = enlarged ? columns * ChafaCellPixels : view.Width;
    int height = enlarged ? rows * ChafaCellPixels : view.Height;
    FillPixels(view, width, height, enlarged ? ChafaCellPixels * zoom : 0, ChafaCellPixels / 2 * zoom);
    ChafaCanvas* canvas = NewCanvas(columns, rows, CHAFA_PIXEL_MODE_SYMBOLS, mode, 0, 0);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, Screen.Pixels.data(), width, height,
                                 width * 4);
    werase(stdscr);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            gunichar character = chafa_canvas_get_char_at(canvas, x, y);
            int foreground = 0, background = 0;
            chafa_canvas_get_raw_colors_at(canvas, x, y, &foreground, &background);
            int pair = 0;
            if (mode != CHAFA_CANVAS_MODE_FGBG)
                pair = GraphicsPair(TerminalColor(foreground), TerminalColor(background));
            Put(y, x, character ? static_cast<wchar_t>(character) : L' ', A_NORMAL, pair);
        }
    }
    chafa_canvas_unref(canvas);
}

}  // namespace

void DrawSymbols(int rows) {
    GraphicsFocus focus = LastOutline();
    // A half cell is as wide as it is high; a pixel may grow to two of them.
    const GraphicsView* shown = Screen.Symbols.ViewShown ? &Screen.Symbols.View : nullptr;
    GraphicsView view = ChooseGraphicsView(COLS, rows * 2, focus, 2.0, shown);
    Screen.Symbols.View = view;
    Screen.Symbols.ViewShown = true;
    int columns = std::clamp(static_cast<int>(std::ceil(view.Width * view.Zoom)), 1, COLS);
    int canvasRows = std::clamp(static_cast<int>(std::ceil(view.Height * view.Zoom / 2)), 1, rows);
    ChafaCanvasMode mode = SymbolCanvasMode();
    if (DrawnDirectly(view, mode))
        DrawDirect(view, columns, canvasRows, mode);
    else
        DrawWithChafa(view, columns, canvasRows, mode);
    DrawStatusLine(view, focus);
    wmove(stdscr, 0, 0);
    SetCursorMode(0);
    Refresh();
}
