// What the terminal shows: start-up of colours and glyphs, and which of the
// parts draws (the text page, the graphics views, the notice that the
// terminal is too small).
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>

#include "frontends/cp437.h"
#include "pc/machine/vga.h"
#include "screen_internal.h"
#include "terminal_internal.h"

extern char** environ;

ScreenState Screen;

void SetCursorMode(int mode) {
    // The last mode set is remembered, so drawing code can ask for a mode on every update without
    // repeating the library call.
    if (Screen.CursorMode == mode) return;
    curs_set(mode);
    Screen.CursorMode = mode;
}

void Put(int row, int column, wchar_t character, attr_t attributes, int pair) {
    wchar_t text[2] = {character, L'\0'};
    cchar_t cell;
    // The pair is passed twice: the short argument cannot hold numbers above SHRT_MAX, so ncurses
    // takes the full int through the last pointer, and the short is then only a placeholder.
    setcchar(&cell, text, attributes, static_cast<short>(pair > SHRT_MAX ? 0 : pair), &pair);
    mvwadd_wch(stdscr, row, column, &cell);
}

// Each byte becomes one cell, so the text must be plain single-byte characters; what would pass
// the right edge is cut off.
void PutText(int row, int column, const std::string& text, attr_t attributes) {
    for (size_t i = 0; i < text.size() && column + static_cast<int>(i) < COLS; ++i)
        Put(row, column + static_cast<int>(i), static_cast<unsigned char>(text[i]), attributes, 0);
}

void Refresh() {
    wnoutrefresh(stdscr);
    doupdate();
}

// Colour pairs for every (foreground, background) of the text page: with 16
// colours one pair each; with 8, bright foregrounds are bold and pair 0
// holds light grey on black so that all 64 fit where only 64 exist.
int TextPair(int foreground, int background) {
    // Pairs run from 1 (black on black) to 1 + 15 * 8 + 7 = 128, which is why StartColors asks for
    // more than 128 pairs before choosing this depth.
    if (Screen.Depth == ColorDepth::Sixteen) return 1 + foreground * 8 + background;
    int index = (foreground & 7) * 8 + background;
    // Light grey on black has index 56 and becomes pair 0; black on black, whose index is 0, takes
    // the freed 56. The swap keeps the 64 numbers distinct.
    if (index == 7 * 8) return 0;
    if (index == 0) return 7 * 8;
    return index;
}

namespace {

bool TerminalHasLineDrawing(char letter) {
    std::string pairs = TerminalString("acsc");
    // The string alternates a line-drawing letter with the terminal's own code for it, so only the
    // even positions are compared; an odd last character is ignored.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == letter) return true;
    }
    return false;
}

bool CanShow(char32_t character) {
    // A glyph of any other width would push the rest of its row out of its columns. Outside UTF-8
    // the locale must also be able to encode it.
    if (wcwidth(static_cast<wchar_t>(character)) != 1) return false;
    if (Screen.Unicode) return true;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    return std::wcrtomb(bytes, static_cast<wchar_t>(character), &state) != static_cast<size_t>(-1);
}

void StartGlyphs() {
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
            // Only the alternate character set bit is kept; colour and the other attributes come
            // from the cell's own look.
            Screen.Glyphs[code] = Glyph{text[0], attributes & A_ALTCHARSET};
        } else {
            Screen.Glyphs[code] = Glyph{static_cast<wchar_t>(fallback.Ascii), A_NORMAL};
        }
    }
}

void StartColors() {
    Screen.Depth = ColorDepth::None;
    if (!has_colors() || start_color() != OK) return;
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        // Depth is set before the loops because TextPair reads it to number the pairs.
        Screen.Depth = ColorDepth::Sixteen;
        // Bright colours are the ANSI counterpart of the low three bits plus 8: f = 9 uses
        // AnsiOfPc[1] + 8. Backgrounds stop at 7 because the top attribute bit means blinking.
        for (int f = 0; f < 16; ++f) {
            for (int b = 0; b < 8; ++b)
                init_pair(static_cast<short>(TextPair(f, b)), static_cast<short>(AnsiOfPc[f & 7] + (f & 8)),
                          static_cast<short>(AnsiOfPc[b]));
        }
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        Screen.Depth = ColorDepth::Eight;
        // Pair 0 cannot be set with init_pair, so the default colours are made light grey on black
        // instead, and the loop below skips it.
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (int f = 0; f < 8; ++f) {
            for (int b = 0; b < 8; ++b) {
                int pair = TextPair(f, b);
                if (pair != 0)
                    init_pair(static_cast<short>(pair), static_cast<short>(AnsiOfPc[f]),
                              static_cast<short>(AnsiOfPc[b]));
            }
        }
    }
}

// Works out in advance how each attribute byte is drawn. 0x9E is blinking, foreground 14 on
// background 1: pair 114 with 16 colours, pair 49 and bold with 8, reverse and bold with none.
void StartLooks() {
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
                // Text in its own background colour is invisible on a PC, but without colours it
                // would appear, so it is marked to be left blank.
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
    // The first protocol found wins, so a terminal that offers several gets kitty before iTerm2
    // before sixel.
    if (chafa_term_info_have_seq(Screen.TermInfo, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
        Screen.Protocol = PixelProtocol::Kitty;
    else if (chafa_term_info_have_seq(Screen.TermInfo, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE))
        Screen.Protocol = PixelProtocol::Iterm;
    else if (chafa_term_info_have_seq(Screen.TermInfo, CHAFA_TERM_SEQ_BEGIN_SIXELS))
        Screen.Protocol = PixelProtocol::Sixel;
}

}  // namespace

// The order matters: the looks depend on the colour depth, and the glyphs on Unicode being set.
// The terminal library must already run, since colours and capabilities are asked of it.
void StartScreen(bool unicode) {
    Screen.Unicode = unicode;
    StartColors();
    StartLooks();
    StartGlyphs();
    StartGraphics();
    Screen.Shown = Showing::Nothing;
}

bool ScreenLargeEnough() { return COLS >= TextColumns && LINES >= TextRows; }

// Nothing never equals a wanted mode, so the next PresentScreen with enough room takes the fresh
// start path.
void InvalidateScreen() { Screen.Shown = Showing::Nothing; }

bool GraphicsFrameOwed() {
    // Nothing is owed until a graphics frame has been drawn and recorded; from then on a differing
    // change count means a newer one.
    return Screen.Shown == Showing::Graphics && Screen.Changes.GraphicsValid &&
           Screen.Changes.GraphicsChange != Vga.ChangeCount;
}

void PresentScreen() {
    if (!ScreenLargeEnough()) {
        PresentNotice();
        return;
    }
    Showing wanted = Vga.VideoMode == GraphicsMode ? Showing::Graphics : Showing::Text;
    if (Screen.Shown != wanted) {
        // A fresh start: the terminal is cleared, so that nothing of the
        // last mode (pixel images included) stays.
        ClearPixelImages();
        werase(stdscr);
        // Makes the next refresh repaint the whole terminal rather than only what the library
        // believes has changed.
        clearok(curscr, TRUE);
        Screen.Shown = wanted;
        // The records of what is on the terminal no longer hold after the clearing. If they were
        // kept, unchanged cells would be skipped and stay blank.
        ForgetShown(Screen.Changes);
        Screen.Symbols.Valid = false;
        // The next symbol view is then chosen without regard to the one shown before.
        Screen.Symbols.ViewShown = false;
        Screen.Images.Valid = false;
    }
    if (wanted == Showing::Graphics)
        PresentGraphics();
    else
        PresentText();
}

void DrawSymbolsByLibraryOnly(bool libraryOnly) {
    Screen.SymbolsByLibraryOnly = libraryOnly;
    // Forgets the last frame, so the next present draws it again the other way even if the picture
    // has not changed.
    Screen.Changes.GraphicsValid = false;
    Screen.Symbols.Valid = false;
}

// The answer depends on the protocol StartGraphics found, so it is complete only after
// StartScreen.
std::string PixelImageReset() {
    // kitty keeps images apart from the text; they are deleted by command.
    if (Screen.Protocol == PixelProtocol::Kitty) return "\033_Ga=d,d=A\033\\";
    return "";
}

void ClearPixelImages() {
    // The flag makes repeated calls harmless, both on a mode change and when the terminal is given
    // back.
    if (!Screen.ImagesShown) return;
    Screen.ImagesShown = false;
    std::string reset = PixelImageReset();
    // Written straight to the terminal, past the library's buffers, so it takes effect before the
    // next refresh. For protocols other than kitty the string is empty.
    WriteAll(STDOUT_FILENO, reset.data(), reset.size());
}
