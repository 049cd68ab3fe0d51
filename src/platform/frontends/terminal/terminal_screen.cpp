// What the terminal shows: the text page with PC colours and code page 437
// glyphs, the graphics screen through chafa, or a notice that the terminal
// is too small.
#define NCURSES_NOMACROS
#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <unordered_map>
#include <vector>

#include <chafa.h>

#include "platform/frontends/cp437.h"
#include "eight_colors.h"
#include "platform/machine/bios.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/text_memory.h"
#include "platform/machine/vga.h"
#include "platform/status_text.h"
#include "terminal_internal.h"
#include "view.h"

extern char** environ;

namespace {

// Chosen once by StartColors. It settles how TextPair numbers pairs, how StartLooks turns
// attributes into looks and which canvas mode symbols use. None also covers a terminal whose
// colours or pairs are too few.
enum class ColorDepth { None, Eight, Sixteen };
enum class PixelProtocol { None, Kitty, Iterm, Sixel };
// Nothing never equals the mode PresentScreen wants, so setting it forces a cleared terminal and a
// full redraw.
enum class Showing { Nothing, Text, Graphics, Notice };

struct Glyph {
    wchar_t Character;
    attr_t Attributes;  // A_ALTCHARSET for line drawing
};

// How one PC attribute byte appears on this terminal, worked out ahead for all 256 values so that
// drawing a cell is a table lookup.
struct CellLook {
    attr_t Attributes;
    short Pair;
    bool Blank;  // the character cannot be seen: draw a blank
};

struct CursorState {
    bool Visible;
    int Row, Column;
    bool operator==(const CursorState&) const = default;
};

struct ScreenState {
    bool Unicode = false;
    ColorDepth Depth = ColorDepth::None;
    Glyph Glyphs[256];
    CellLook Looks[256];
    Showing Shown = Showing::Nothing;
    // The text page as last drawn, character and attribute bytes alternating as in TextMemory. Its
    // contents count only while ShadowValid is set.
    uint8_t Shadow[TextMemorySize];
    bool ShadowValid = false;
    CursorState Cursor{};
    bool CursorKnown = false;
    int CursorMode = -1;  // as last given to curs_set
    // Graphics.
    PixelProtocol Protocol = PixelProtocol::None;
    ChafaTermInfo* TermInfo = nullptr;
    // GraphicsValid, the two change counts and Focus record what the last picture was drawn from;
    // PresentGraphics redraws when one of them no longer matches.
    bool GraphicsValid = false;
    uint32_t GraphicsChange = 0;
    uint32_t StatusChange = 0;
    GraphicsFocus Focus{};
    bool ImagesShown = false;
    std::vector<uint8_t> Pixels;
    std::unordered_map<int, int> GraphicsPairs;  // (foreground << 16 | background) -> pair
    int NextGraphicsPair = 0;
};
ScreenState Screen;

// The table swaps the lowest and highest of the three colour bits, so it is its own inverse: 3
// gives 6 and 6 gives 3. GraphicsPair relies on this to go from ANSI to PC with the same table.
constexpr int AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // PC 1 is blue, ANSI 1 is red; and back

void SetCursorMode(int mode) {
    if (Screen.CursorMode == mode) return;
    curs_set(mode);
    Screen.CursorMode = mode;
}

void Put(int row, int column, wchar_t character, attr_t attributes, int pair) {
    wchar_t text[2] = {character, L'\0'};
    cchar_t cell;
    // The short argument cannot hold a pair above 32767, so ncurses gets the full number through
    // the last pointer. Pair 40000 is passed as 0 in the short and as 40000 behind the pointer.
    setcchar(&cell, text, attributes, static_cast<short>(pair > SHRT_MAX ? 0 : pair), &pair);
    mvwadd_wch(stdscr, row, column, &cell);
}

void PutText(int row, int column, const std::string& text, attr_t attributes) {
    // Each byte fills one cell, and text past the right edge is cut off rather than carried on to
    // the next row.
    for (size_t i = 0; i < text.size() && column + static_cast<int>(i) < COLS; ++i)
        Put(row, column + static_cast<int>(i), static_cast<unsigned char>(text[i]), attributes, 0);
}

// --- Start-up ---------------------------------------------------------------

bool TerminalHasLineDrawing(char letter) {
    // The acsc string is a list of two-character pairs: the line-drawing letter, then what the
    // terminal prints for it. Stepping by two compares letters with letters; an odd character at
    // the end is ignored.
    std::string pairs = TerminalString("acsc");
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == letter) return true;
    }
    return false;
}

bool CanShow(char32_t character) {
    // A glyph must take exactly one column. A wide one would push the rest of the row along, and
    // one of no width or an unprintable one (wcwidth gives 0 or -1) would leave its cell without a
    // character.
    if (wcwidth(static_cast<wchar_t>(character)) != 1) return false;
    if (Screen.Unicode) return true;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    return std::wcrtomb(bytes, static_cast<wchar_t>(character), &state) != static_cast<size_t>(-1);
}

void StartGlyphs() {
    // Three choices in order: the code page's own glyph, the terminal's line-drawing character,
    // then plain ASCII. The result is stored per code, so DrawTextCell never has to ask what the
    // terminal can show.
    for (int code = 0; code < 256; ++code) {
        char32_t glyph = Cp437Glyph(static_cast<uint8_t>(code));
        if (CanShow(glyph)) {
            Screen.Glyphs[code] = Glyph{static_cast<wchar_t>(glyph), A_NORMAL};
            continue;
        }
        Cp437Fallback fallback = Cp437FallbackFor(static_cast<uint8_t>(code));
        if (fallback.LineDrawing != '\0' && TerminalHasLineDrawing(fallback.LineDrawing)) {
            wchar_t text[CCHARW_MAX + 1];
            attr_t attributes = 0;
            short pair = 0;
            getcchar(NCURSES_WACS(fallback.LineDrawing), text, &attributes, &pair, nullptr);
            // Of the attributes, just A_ALTCHARSET is kept: colour, bold and blink come from the
            // cell's look when it is drawn.
            Screen.Glyphs[code] = Glyph{text[0], attributes & A_ALTCHARSET};
        } else {
            Screen.Glyphs[code] = Glyph{static_cast<wchar_t>(fallback.Ascii), A_NORMAL};
        }
    }
}

// Colour pairs for every (foreground, background) of the text page: with 16
// colours one pair each; with 8, bright foregrounds are bold and pair 0
// holds light grey on black so that all 64 fit where only 64 exist.
int TextPair(int foreground, int background) {
    // Gives pairs 1 to 128, leaving pair 0 alone: black on black is 1, light grey on black is 1 +
    // 7 * 8 + 0 = 57, and white on light grey is 1 + 15 * 8 + 7 = 128.
    if (Screen.Depth == ColorDepth::Sixteen) return 1 + foreground * 8 + background;
    int index = (foreground & 7) * 8 + background;
    // Light grey on black and black on black trade places: index 56 becomes pair 0 and index 0
    // becomes pair 56. Each of the 64 combinations still has a pair of its own.
    if (index == 7 * 8) return 0;
    if (index == 0) return 7 * 8;
    return index;
}

void StartColors() {
    Screen.Depth = ColorDepth::None;
    if (!has_colors() || start_color() != OK) return;
    // The text page uses pairs up to 128, so there must be at least 129 counting pair 0.
    // GraphicsPair makes its extra pairs from 129 on.
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        Screen.Depth = ColorDepth::Sixteen;
        // Brightness is carried over by adding 8 after the hue is translated: PC 9 is hue 1, which
        // is ANSI 4, and becomes terminal colour 12.
        for (int f = 0; f < 16; ++f) {
            for (int b = 0; b < 8; ++b)
                init_pair(static_cast<short>(TextPair(f, b)), static_cast<short>(AnsiOfPc[f & 7] + (f & 8)),
                          static_cast<short>(AnsiOfPc[b]));
        }
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        Screen.Depth = ColorDepth::Eight;
        // Pair 0 cannot be set with init_pair, so its colours are set here, to the light grey on
        // black that TextPair expects of it. The loop below skips it for the same reason.
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (int f = 0; f < 8; ++f) {
            for (int b = 0; b < 8; ++b) {
                int pair = TextPair(f, b);
                if (pair != 0) init_pair(static_cast<short>(pair), static_cast<short>(AnsiOfPc[f]),
                                         static_cast<short>(AnsiOfPc[b]));
            }
        }
    }
}

void StartLooks() {
    // Bits 0 to 3 are the foreground, 4 to 6 the background and 7 the blink. Attribute 0x1E is
    // foreground 14 on background 1: pair 114 with sixteen colours, pair 49 and bold with eight,
    // reverse and bold with none.
    for (int attribute = 0; attribute < 256; ++attribute) {
        int foreground = attribute & 0x0F;
        int background = (attribute >> 4) & 0x07;
        CellLook look{attribute & 0x80 ? A_BLINK : A_NORMAL, 0, false};
        switch (Screen.Depth) {
        case ColorDepth::Sixteen:
            look.Pair = static_cast<short>(TextPair(foreground, background));
            break;
        case ColorDepth::Eight:
            look.Pair = static_cast<short>(TextPair(foreground, background));
            if (foreground & 8) look.Attributes |= A_BOLD;
            break;
        case ColorDepth::None:
            if (background != 0) look.Attributes |= A_REVERSE;
            if (foreground & 8) look.Attributes |= A_BOLD;
            // Text in its own background colour is invisible on a PC, but without colours it would
            // become readable. Drawing a blank keeps it hidden.
            look.Blank = foreground == background;
            break;
        }
        Screen.Looks[attribute] = look;
    }
}

void StartGraphics() {
    // One thread: chafa's worker pool waits for ever for workers it could
    // not start (no memory for their stacks, a process limit), which hung
    // the graphics screen. The screen is small enough for one thread.
    chafa_set_n_threads(1);
    ChafaTermDb* database = chafa_term_db_get_default();
    Screen.TermInfo = chafa_term_db_detect(database, environ);
    Screen.Protocol = PixelProtocol::None;
    // The first protocol found wins, in the order kitty, iTerm2, sixel. With none of them,
    // Protocol stays None and PresentGraphics draws with characters.
    if (chafa_term_info_have_seq(Screen.TermInfo, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
        Screen.Protocol = PixelProtocol::Kitty;
    else if (chafa_term_info_have_seq(Screen.TermInfo, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE))
        Screen.Protocol = PixelProtocol::Iterm;
    else if (chafa_term_info_have_seq(Screen.TermInfo, CHAFA_TERM_SEQ_BEGIN_SIXELS))
        Screen.Protocol = PixelProtocol::Sixel;
}

// --- Text --------------------------------------------------------------------

void DrawTextCell(int index) {
    // Two bytes a cell, the character first. With 80 columns, index 85 is row 1, column 5, and
    // uses bytes 170 and 171.
    uint8_t character = TextMemory[index * 2];
    uint8_t attribute = TextMemory[index * 2 + 1];
    const CellLook& look = Screen.Looks[attribute];
    const Glyph& glyph = Screen.Glyphs[look.Blank ? ' ' : character];
    Put(index / TextColumns, index % TextColumns, glyph.Character, glyph.Attributes | look.Attributes, look.Pair);
}

// Brings the terminal up to date with text memory and the BIOS cursor, touching only cells that
// differ from the shadow. Without a valid shadow, the whole page is drawn.
void PresentText() {
    bool changed = false;
    constexpr int RowBytes = TextColumns * 2;
    for (int row = 0; row < TextRows; ++row) {
        // Most rows are as they were: one comparison passes each of them.
        const int first = row * RowBytes;
        if (Screen.ShadowValid && std::memcmp(Screen.Shadow + first, TextMemory + first, RowBytes) == 0) continue;
        for (int i = row * TextColumns; i < (row + 1) * TextColumns; ++i) {
            if (Screen.ShadowValid && Screen.Shadow[i * 2] == TextMemory[i * 2] &&
                Screen.Shadow[i * 2 + 1] == TextMemory[i * 2 + 1])
                continue;
            DrawTextCell(i);
            changed = true;
        }
        // The copy is made after the row's cells were compared; made earlier, it would hide the
        // changes from the loop above.
        std::memcpy(Screen.Shadow + first, TextMemory + first, RowBytes);
    }
    Screen.ShadowValid = true;

    // A cursor placed outside the page counts as hidden, which also keeps wmove within the 80x25
    // cells known to fit on the terminal.
    CursorState cursor{BiosCursorVisible() && Bios.CursorRow < TextRows && Bios.CursorColumn < TextColumns,
                       Bios.CursorRow, Bios.CursorColumn};
    // All hidden cursors get the same position, so moving one compares as equal and causes no
    // update.
    if (!cursor.Visible) cursor.Row = cursor.Column = 0;
    if (!Screen.CursorKnown || !(cursor == Screen.Cursor)) changed = true;
    // The usual case when nothing happened: nothing is sent to the terminal.
    if (!changed) return;
    Screen.Cursor = cursor;
    Screen.CursorKnown = true;
    // A hidden cursor may stay wherever the update left it: no movement
    // is sent for it.
    leaveok(stdscr, cursor.Visible ? FALSE : TRUE);
    // This has to follow the drawing, because Put leaves the library's cursor beside the last cell
    // it wrote.
    wmove(stdscr, cursor.Row, cursor.Column);
    SetCursorMode(cursor.Visible ? 1 : 0);
    wnoutrefresh(stdscr);
    doupdate();
}

// --- The notice ----------------------------------------------------------------

std::vector<std::string> Wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        // The 1 is the space between words: at width 10, "keys" and "wait" need 4 + 1 + 4 = 9 and
        // share a line. A word wider than the width still gets a line to itself, which PutText
        // then cuts.
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void PresentNotice() {
    // Drawn once and then left alone. Its text holds the terminal's size, so a change of size must
    // go through InvalidateScreen, as Resize does, or the old numbers would stay.
    if (Screen.Shown == Showing::Notice) return;
    Screen.Shown = Showing::Notice;
    ClearPixelImages();
    werase(stdscr);
    clearok(curscr, TRUE);
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", COLS, LINES);
    std::string text = std::string("The terminal is ") + size +
                       ": make_tvr needs at least 80x25. Please enlarge it; keys wait until then.";
    std::vector<std::string> lines = Wrap(text, std::max(COLS, 1));
    // Centred, but never above the first row or left of the first column: 3 lines on 11 rows start
    // at row 4. Lines beyond the bottom are dropped by the loop.
    int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
    for (size_t i = 0; i < lines.size() && top + static_cast<int>(i) < LINES; ++i) {
        int left = std::max(0, (COLS - static_cast<int>(lines[i].size())) / 2);
        PutText(top + static_cast<int>(i), left, lines[i], A_BOLD);
    }
    SetCursorMode(0);
    wnoutrefresh(stdscr);
    doupdate();
}

// --- Graphics ------------------------------------------------------------------

struct Palette {
    uint8_t Rgb[16][3];
};

Palette CurrentPalette() {
    // Gathered once for each picture, so that FillPixels does one table lookup per pixel instead
    // of working out the colour again.
    Palette palette;
    for (int i = 0; i < 16; ++i) {
        DisplayedColor(static_cast<uint8_t>(i), palette.Rgb[i]);
        // With eight colours the choice among them is made here, by hue.
        if (Screen.Depth == ColorDepth::Eight) EightColorRgb(NearestOfEightColors(palette.Rgb[i]), palette.Rgb[i]);
    }
    return palette;
}

// The view as RGBA, for chafa. Enlarged, every screen pixel becomes a block
// of scaleX x scaleY pixels, so pixels stay sharp and the same size (a row or
// column more than the view may show at the far edges); shrunk, the view goes
// as it is, for chafa to scale down without dropping thin lines.
void FillPixels(const GraphicsView& view, int width, int height, int scaleX, int scaleY) {
    Palette palette = CurrentPalette();
    // A scaleX of 0 marks a shrunk view. The callers' scaleY is then 0 too, so neither may be used
    // as a divisor; the size passed in gives way to the view's own.
    bool enlarged = scaleX > 0;
    if (!enlarged) {
        width = view.Width;
        height = view.Height;
    }
    // Filling with 255 sets every alpha byte to opaque, so the loop writes just red, green and
    // blue and steps over the fourth byte.
    Screen.Pixels.assign(static_cast<size_t>(width) * height * 4, 255);
    uint8_t* out = Screen.Pixels.data();
    for (int y = 0; y < height; ++y) {
        int screenY = view.Top + (enlarged ? y / scaleY : y);
        for (int x = 0; x < width; ++x) {
            int screenX = view.Left + (enlarged ? x / scaleX : x);
            const uint8_t* rgb = palette.Rgb[ScreenPixel(screenX, screenY)];
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
            out += 4;
        }
    }
}

void DrawStatusLine(const GraphicsView& view, const GraphicsFocus& focus) {
    // What the program says it is doing comes first; the view's geometry
    // follows where there is room.
    std::string status = StatusText().empty() ? "" : " " + StatusText() + "  |";
    // The three parts fit even with each number at its longest, 11 characters: 17 + 61 + 59 = 137
    // of 160 bytes. That keeps the space left for each snprintf positive; a longer text here needs
    // the sum done again.
    char line[160];
    int used = std::snprintf(line, sizeof line, " Graphics 640x480");
    // Shown when part of the screen is out of view. Both corners are inclusive, hence the -1: a
    // view 320 wide from 100 ends at 419.
    if (view.Width < ScreenWidth || view.Height < ScreenHeight)
        used += std::snprintf(line + used, sizeof line - used, ", showing (%d,%d)-(%d,%d)", view.Left, view.Top,
                              view.Left + view.Width - 1, view.Top + view.Height - 1);
    if (focus.Valid)
        std::snprintf(line + used, sizeof line - used, ", frame (%d,%d)-(%d,%d)", focus.X1, focus.Y1, focus.X2,
                      focus.Y2);
    std::string text = status + line;
    // Cuts a long text and pads a short one, so the reversed bar spans the full width and leaves
    // no remains of the previous text.
    text.resize(static_cast<size_t>(COLS), ' ');
    PutText(LINES - 1, 0, text, A_REVERSE);
}

ChafaCanvasMode SymbolCanvasMode() {
    // The 240-colour mode needs many pairs, since each combination of foreground and background
    // takes one; with fewer than 4096 the 16-colour mode is used instead.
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

// The pair for terminal colours of the graphics view. The text page's pairs
// serve where they fit; others are made as needed, after them. Should the
// terminal run out of pairs, the nearest text colours stand in.
int GraphicsPair(int foreground, int background) {
    // Goes from terminal colours back to PC numbers for TextPair. ANSI 12 is hue 4, PC 1, plus
    // brightness: PC 9. The background loses its brightness, as the text page has just eight
    // backgrounds.
    auto textPair = [](int ansiForeground, int ansiBackground) {
        int pcForeground = AnsiOfPc[ansiForeground & 7] | (ansiForeground & 8);
        return TextPair(Screen.Depth == ColorDepth::Sixteen ? pcForeground : pcForeground & 7,
                        AnsiOfPc[ansiBackground & 7]);
    };
    if (foreground < 16 && background < 8) return textPair(foreground, background);
    // Both colours packed into one key, foreground in the high bits, so a combination seen before
    // gets its old pair back instead of using up a new one.
    int key = foreground << 16 | background;
    auto known = Screen.GraphicsPairs.find(key);
    if (known != Screen.GraphicsPairs.end()) return known->second;
    // 0 means that none has been made yet; numbering starts just after the text page's last pair,
    // 128.
    if (Screen.NextGraphicsPair == 0) Screen.NextGraphicsPair = 129;
    // On failure nothing is stored and the counter stays put. A foreground from 16 up becomes
    // light grey and a background from 16 up black; lower colours keep their hue.
    if (Screen.NextGraphicsPair >= COLOR_PAIRS || init_extended_pair(Screen.NextGraphicsPair, foreground, background) != OK)
        return textPair(foreground < 16 ? foreground : 7, background < 16 ? background : 0);
    Screen.GraphicsPairs.emplace(key, Screen.NextGraphicsPair);
    return Screen.NextGraphicsPair++;
}

ChafaCanvas* NewCanvas(int columns, int rows, ChafaPixelMode pixelMode, ChafaCanvasMode canvasMode, int cellWidth,
                       int cellHeight) {
    // The caller owns the canvas and must release it with chafa_canvas_unref, as both drawing
    // functions do. The configuration and symbol map are released here once the canvas exists.
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, columns, rows);
    chafa_canvas_config_set_pixel_mode(config, pixelMode);
    chafa_canvas_config_set_canvas_mode(config, canvasMode);
    // Cell sizes matter for pixel output, where they fix the image's size; DrawSymbols passes 0
    // and keeps chafa's default.
    if (cellWidth > 0) chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);  // keep the picture's own colours
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_work_factor(config, 0.3f);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    if (Screen.Unicode) {
        chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                                           CHAFA_SYMBOL_TAG_SPACE));
        // Wide symbols have to go because DrawSymbols puts each canvas cell into one terminal
        // column.
        chafa_symbol_map_remove_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE |
                                                                              CHAFA_SYMBOL_TAG_BAD |
                                                                              CHAFA_SYMBOL_TAG_LEGACY));
    } else {
        chafa_symbol_map_add_by_tags(symbols, CHAFA_SYMBOL_TAG_ASCII);
    }
    chafa_canvas_config_set_symbol_map(config, symbols);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_symbol_map_unref(symbols);
    chafa_canvas_config_unref(config);
    return canvas;
}

void DrawSymbols(int rows) {
    GraphicsFocus focus = LastOutline();
    // A half cell is as wide as it is high; a pixel may grow to two of them.
    GraphicsView view = ChooseGraphicsView(COLS, rows * 2, focus, 2.0);
    // Rounded up so that a partly covered cell is still drawn, then kept within the terminal. A
    // view of 640x480 at zoom 0.125 takes 80 columns and, with two half cells to a row, 30 rows.
    int columns = std::clamp(static_cast<int>(std::ceil(view.Width * view.Zoom)), 1, COLS);
    int canvasRows = std::clamp(static_cast<int>(std::ceil(view.Height * view.Zoom / 2)), 1, rows);
    // chafa sees 8x8 pixels in a cell, so a screen pixel at zoom z is 8z of
    // them across and 4z down.
    bool enlarged = view.Zoom >= 1;
    // Below 1 this truncates to 0, which FillPixels gets as its sign for a shrunk view. At zoom 2
    // a screen pixel becomes a block of 16x8, so a view 40 wide fills 80 columns, 640 pixels.
    int zoom = static_cast<int>(view.Zoom);
    int width = enlarged ? columns * 8 : view.Width;
    int height = enlarged ? canvasRows * 8 : view.Height;
    FillPixels(view, width, height, enlarged ? 8 * zoom : 0, 4 * zoom);
    ChafaCanvasMode mode = SymbolCanvasMode();
    ChafaCanvas* canvas = NewCanvas(columns, canvasRows, CHAFA_PIXEL_MODE_SYMBOLS, mode, 0, 0);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, Screen.Pixels.data(), width, height,
                                 width * 4);
    werase(stdscr);
    for (int y = 0; y < canvasRows; ++y) {
        for (int x = 0; x < columns; ++x) {
            gunichar character = chafa_canvas_get_char_at(canvas, x, y);
            int foreground = 0, background = 0;
            chafa_canvas_get_raw_colors_at(canvas, x, y, &foreground, &background);
            int pair = 0;
            // Without colours, pair 0 serves for all cells and the raw colours are ignored.
            // Otherwise a colour outside the terminal's range, such as chafa's negative value for
            // a transparent one, becomes 0 before a pair is looked up.
            if (mode != CHAFA_CANVAS_MODE_FGBG) {
                foreground = foreground >= 0 && foreground < COLORS ? foreground : 0;
                background = background >= 0 && background < COLORS ? background : 0;
                pair = GraphicsPair(foreground, background);
            }
            Put(y, x, character ? static_cast<wchar_t>(character) : L' ', A_NORMAL, pair);
        }
    }
    chafa_canvas_unref(canvas);
    DrawStatusLine(view, focus);
    wmove(stdscr, 0, 0);
    SetCursorMode(0);
    wnoutrefresh(stdscr);
    doupdate();
}

bool CellPixels(int& cellWidth, int& cellHeight) {
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    // Some terminals report their size in pixels as 0. The division then gives 0, the function
    // returns false and PresentGraphics falls back to symbols. 800 pixels over 80 columns make a
    // cell 10 wide.
    cellWidth = size.ws_xpixel / size.ws_col;
    cellHeight = size.ws_ypixel / size.ws_row;
    return cellWidth > 0 && cellHeight > 0;
}

void DrawPixels(int rows, int cellWidth, int cellHeight) {
    GraphicsFocus focus = LastOutline();
    GraphicsView view = ChooseGraphicsView(COLS * cellWidth, rows * cellHeight, focus, 1.0);
    // At zoom 1 with cells 9 pixels wide, a view of 640 needs 71.1 columns, so 72; the image is
    // then 648 wide, in whole cells.
    int columns = std::clamp(static_cast<int>(std::ceil(view.Width * view.Zoom / cellWidth)), 1, COLS);
    int canvasRows = std::clamp(static_cast<int>(std::ceil(view.Height * view.Zoom / cellHeight)), 1, rows);
    bool enlarged = view.Zoom >= 1;
    int zoom = static_cast<int>(view.Zoom);
    int width = enlarged ? columns * cellWidth : view.Width;
    int height = enlarged ? canvasRows * cellHeight : view.Height;
    FillPixels(view, width, height, enlarged ? zoom : 0, zoom);
    ChafaPixelMode pixelMode = Screen.Protocol == PixelProtocol::Kitty   ? CHAFA_PIXEL_MODE_KITTY
                               : Screen.Protocol == PixelProtocol::Iterm ? CHAFA_PIXEL_MODE_ITERM2
                                                                         : CHAFA_PIXEL_MODE_SIXELS;
    ChafaCanvas* canvas =
        NewCanvas(columns, canvasRows, pixelMode, CHAFA_CANVAS_MODE_TRUECOLOR, cellWidth, cellHeight);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, Screen.Pixels.data(), width, height,
                                 width * 4);
    GString* image = chafa_canvas_print(canvas, Screen.TermInfo);
    chafa_canvas_unref(canvas);

    // The blank cells and the status line go out before the image: sent after it, they could wipe
    // it. This also leaves the cursor at the top left, where the image has to start.
    werase(stdscr);
    DrawStatusLine(view, focus);
    wmove(stdscr, 0, 0);
    SetCursorMode(0);
    wnoutrefresh(stdscr);
    doupdate();
    // The image goes where the library has put the cursor, which is then
    // put back where the library believes it is.
    ClearPixelImages();
    WriteAll(STDOUT_FILENO, image->str, image->len);
    g_string_free(image, TRUE);
    // The image was written behind the library's back and may have moved the cursor. Unless it
    // returns to 0,0, later updates, which are relative to the believed position, would land in
    // the wrong place.
    std::string home = TerminalString("cup");
    const char* move = home.empty() ? nullptr : tiparm(home.c_str(), 0, 0);
    if (move) WriteAll(STDOUT_FILENO, move, std::strlen(move));
    // Set after the new image is out, so that the next ClearPixelImages removes this one; the call
    // above dealt with its predecessor.
    Screen.ImagesShown = true;
}

void PresentGraphics() {
    GraphicsFocus focus = LastOutline();
    // Presenting may be asked for many times without a change, and a picture is costly to build
    // and send. It is skipped unless the video state, the outline or the status text has changed,
    // or the screen was invalidated.
    bool sameFocus = focus.Valid == Screen.Focus.Valid && focus.X1 == Screen.Focus.X1 &&
                     focus.Y1 == Screen.Focus.Y1 && focus.X2 == Screen.Focus.X2 && focus.Y2 == Screen.Focus.Y2;
    if (Screen.GraphicsValid && Vga.ChangeCount == Screen.GraphicsChange && sameFocus &&
        StatusTextChanges() == Screen.StatusChange)
        return;
    Screen.GraphicsValid = true;
    Screen.GraphicsChange = Vga.ChangeCount;
    Screen.StatusChange = StatusTextChanges();
    Screen.Focus = focus;
    int rows = LINES - 1;  // the last line tells what is shown
    int cellWidth = 0, cellHeight = 0;
    if (Screen.Protocol != PixelProtocol::None && CellPixels(cellWidth, cellHeight))
        DrawPixels(rows, cellWidth, cellHeight);
    else
        DrawSymbols(rows);
}

}  // namespace

void StartScreen(bool unicode) {
    // The order matters: StartLooks needs the depth StartColors finds, and StartGlyphs reads
    // Unicode through CanShow. StartGraphics must have run before PowerOn asks for
    // PixelImageReset, which depends on the protocol.
    Screen.Unicode = unicode;
    StartColors();
    StartLooks();
    StartGlyphs();
    StartGraphics();
    Screen.Shown = Showing::Nothing;
}

// DeliverKeys uses the same test, so keys are held back exactly while the notice is due.
bool ScreenLargeEnough() { return COLS >= TextColumns && LINES >= TextRows; }

// Draws nothing itself; the next PresentScreen clears the terminal and redraws, whichever mode is
// then wanted.
void InvalidateScreen() { Screen.Shown = Showing::Nothing; }

void PresentScreen() {
    if (!ScreenLargeEnough()) {
        PresentNotice();
        return;
    }
    // Coming back from the notice also counts as a change of mode, because Shown is then Notice,
    // so the full screen is drawn again.
    Showing wanted = Vga.VideoMode == GraphicsMode ? Showing::Graphics : Showing::Text;
    if (Screen.Shown != wanted) {
        // A fresh start: the terminal is cleared, so that nothing of the
        // last mode (pixel images included) stays.
        ClearPixelImages();
        werase(stdscr);
        clearok(curscr, TRUE);
        Screen.Shown = wanted;
        Screen.ShadowValid = false;
        Screen.CursorKnown = false;
        Screen.GraphicsValid = false;
    }
    if (wanted == Showing::Graphics)
        PresentGraphics();
    else
        PresentText();
}

// Used in two ways: ClearPixelImages writes it in normal running, and PowerOn stores it in the
// emergency reset, since a fatal signal handler cannot build strings.
std::string PixelImageReset() {
    // kitty keeps images apart from the text; they are deleted by command.
    if (Screen.Protocol == PixelProtocol::Kitty) return "\033_Ga=d,d=A\033\\";
    return "";
}

void ClearPixelImages() {
    // Callers need not know whether an image is up: the flag makes repeated calls do nothing until
    // DrawPixels has shown another.
    if (!Screen.ImagesShown) return;
    Screen.ImagesShown = false;
    std::string reset = PixelImageReset();
    WriteAll(STDOUT_FILENO, reset.data(), reset.size());
}
