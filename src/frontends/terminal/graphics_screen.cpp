// The graphics screen: which view draws it (pixel images where the terminal
// takes them, else block symbols), and what the two views share: the
// palette, the picture as RGBA, colour pairs, chafa canvases, the status
// line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "eight_colors.h"
#include "frontends/zoom.h"
#include "pc/machine/vga.h"
#include "pc/machine/status_text.h"
#include "screen_internal.h"
#include "terminal_internal.h"

Palette CurrentPalette() {
    Palette palette;
    for (int i = 0; i < 16; ++i) {
        DisplayedColor(static_cast<uint8_t>(i), palette.Rgb[i]);
        // With eight colours the choice among them is made here, by hue.
        if (Screen.Depth == ColorDepth::Eight) EightColorRgb(NearestOfEightColors(palette.Rgb[i]), palette.Rgb[i]);
    }
    return palette;
}

void FillPixels(const GraphicsView& view, int width, int height, int scaleX, int scaleY, int fromX, int fromY) {
    Palette palette = CurrentPalette();
    bool enlarged = scaleX > 0;
    if (!enlarged) {
        width = view.Width;
        height = view.Height;
        fromX = fromY = 0;
        scaleX = scaleY = 1;
    }
    Screen.Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    uint8_t* out = Screen.Pixels.data();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    int lastScreenY = -1;
    for (int y = 0; y < height; ++y) {
        int screenY = view.Top + (fromY + y) / scaleY;
        if (screenY == lastScreenY) {
            // An enlarged pixel's further rows are the first one again.
            std::memcpy(out, out - rowBytes, rowBytes);
            out += rowBytes;
            continue;
        }
        lastScreenY = screenY;
        for (int x = 0; x < width; ++x) {
            int screenX = view.Left + (fromX + x) / scaleX;
            const uint8_t* rgb = palette.Rgb[ScreenPixel(screenX, screenY)];
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
            out += 4;
        }
    }
}

void DrawStatusLine(const GraphicsView& view, const GraphicsFocus& focus) {
    if (focus.Valid && focus.Fill) {
        // An area shown for itself: what it is and how large.
        std::string text(1, ' ');
        text += ZoomInfo(StatusText(), view.Zoom);
        text.resize(static_cast<size_t>(COLS), ' ');
        PutText(LINES - 1, 0, text, A_REVERSE);
        return;
    }
    // What the program says it is doing comes first; the view's geometry
    // follows where there is room.
    std::string status = StatusText().empty() ? "" : " " + StatusText() + "  |";
    char line[160];
    int used = std::snprintf(line, sizeof line, " Graphics 640x480");
    if (view.Width < ScreenWidth || view.Height < ScreenHeight)
        used += std::snprintf(line + used, sizeof line - used, ", showing (%d,%d)-(%d,%d)", view.Left, view.Top,
                              view.Left + view.Width - 1, view.Top + view.Height - 1);
    if (focus.Valid)
        std::snprintf(line + used, sizeof line - used, ", frame (%d,%d)-(%d,%d)", focus.X1, focus.Y1, focus.X2,
                      focus.Y2);
    std::string text = status + line;
    text.resize(static_cast<size_t>(COLS), ' ');
    PutText(LINES - 1, 0, text, A_REVERSE);
}

// The text page's pairs serve where they fit; others are made as needed,
// after them. Should the terminal run out of pairs, the nearest text colours
// stand in.
int GraphicsPair(int foreground, int background) {
    auto textPair = [](int ansiForeground, int ansiBackground) {
        int pcForeground = AnsiOfPc[ansiForeground & 7] | (ansiForeground & 8);
        return TextPair(Screen.Depth == ColorDepth::Sixteen ? pcForeground : pcForeground & 7,
                        AnsiOfPc[ansiBackground & 7]);
    };
    if (foreground < 16 && background < 8) return textPair(foreground, background);
    int key = foreground << 16 | background;
    auto known = Screen.GraphicsPairs.find(key);
    if (known != Screen.GraphicsPairs.end()) return known->second;
    if (Screen.NextGraphicsPair == 0) Screen.NextGraphicsPair = 129;
    if (Screen.NextGraphicsPair >= COLOR_PAIRS ||
        init_extended_pair(Screen.NextGraphicsPair, foreground, background) != OK)
        return textPair(foreground < 16 ? foreground : 7, background < 16 ? background : 0);
    Screen.GraphicsPairs.emplace(key, Screen.NextGraphicsPair);
    return Screen.NextGraphicsPair++;
}

ChafaCanvas* NewCanvas(int columns, int rows, ChafaPixelMode pixelMode, ChafaCanvasMode canvasMode, int cellWidth,
                       int cellHeight) {
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, columns, rows);
    chafa_canvas_config_set_pixel_mode(config, pixelMode);
    chafa_canvas_config_set_canvas_mode(config, canvasMode);
    if (cellWidth > 0) chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);  // keep the picture's own colours
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_work_factor(config, 0.3f);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    if (Screen.Unicode) {
        chafa_symbol_map_add_by_tags(symbols,
                                     static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
        chafa_symbol_map_remove_by_tags(
            symbols,
            static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_BAD | CHAFA_SYMBOL_TAG_LEGACY));
    } else {
        chafa_symbol_map_add_by_tags(symbols, CHAFA_SYMBOL_TAG_ASCII);
    }
    chafa_canvas_config_set_symbol_map(config, symbols);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_symbol_map_unref(symbols);
    chafa_canvas_config_unref(config);
    return canvas;
}

void PresentGraphics() {
    bool graphicsChanged = TakeGraphicsChange(Screen.Changes);
    bool statusChanged = TakeStatusChange(Screen.Changes);
    if (!graphicsChanged && !statusChanged) return;
    int rows = LINES - 1;  // the last line tells what is shown
    // What one view left on the terminal is not the other's to build on.
    if (Screen.Protocol != PixelProtocol::None && DrawPixels(rows)) {
        Screen.Symbols.Valid = false;
        Screen.Symbols.ViewShown = false;
        return;
    }
    if (Screen.Images.Valid) {
        Screen.Images.Valid = false;
        ClearPixelImages();
    }
    DrawSymbols(rows);
}
