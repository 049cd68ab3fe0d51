// The graphics screen as a pixel image (sixel, kitty, iTerm2), for
// terminals that take one. The whole picture goes once; after that only the
// cells where the screen changed (the new outline) go, as an image placed
// at its cell. A new view or palette sends the whole picture again.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>

#include "pc/machine/vga.h"
#include "screen_internal.h"
#include "terminal_internal.h"

namespace {

// A terminal may report any pixel size (a 65535x65535 window of 80x25
// cells is 819x2621 pixels a cell). Larger cells than these are not
// believed, and the picture is never drawn larger than twice the screen:
// the canvas stays a few megabytes whatever is reported.
constexpr int MaxCellPixels = 256;
constexpr int MaxDeviceWidth = 2 * ScreenWidth;
constexpr int MaxDeviceHeight = 2 * ScreenHeight;
constexpr int64_t MaxCanvasBytes = 16LL * 1024 * 1024;
// kitty keeps every image placed; after this many parts the whole picture
// goes again, which removes them.
constexpr int MaxParts = 200;
constexpr size_t PlaneBytes = static_cast<size_t>(ScreenWidth / 8) * ScreenHeight;

bool CellPixels(int& cellWidth, int& cellHeight) {
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    cellWidth = std::min(size.ws_xpixel / size.ws_col, MaxCellPixels);
    cellHeight = std::min(size.ws_ypixel / size.ws_row, MaxCellPixels);
    return cellWidth > 0 && cellHeight > 0;
}

ChafaPixelMode PixelMode() {
    switch (Screen.Protocol) {
        case PixelProtocol::Kitty:
            return CHAFA_PIXEL_MODE_KITTY;
        case PixelProtocol::Iterm:
            return CHAFA_PIXEL_MODE_ITERM2;
        default:
            return CHAFA_PIXEL_MODE_SIXELS;
    }
}

void MoveTo(int row, int column) {
    std::string move = TerminalString("cup");
    const char* bytes = move.empty() ? nullptr : tiparm(move.c_str(), row, column);
    if (bytes) WriteAll(STDOUT_FILENO, bytes, std::strlen(bytes));
}

// The cells (columns x rows from column, row) of the view as an image at
// their place. The status line goes first, so that the library's idea of
// the cursor (at 0,0) is where it is put back.
void SendImage(const GraphicsView& view, const GraphicsFocus& focus, int column, int row, int columns, int rows,
               int cellWidth, int cellHeight, bool whole) {
    int width = columns * cellWidth, height = rows * cellHeight;
    int zoom = static_cast<int>(view.Zoom);
    bool enlarged = view.Zoom >= 1;
    if (enlarged)
        FillPixels(view, width, height, zoom, zoom, column * cellWidth, row * cellHeight);
    else
        FillPixels(view, 0, 0, 0, 0);
    int pixelsWidth = enlarged ? width : view.Width, pixelsHeight = enlarged ? height : view.Height;
    ChafaCanvas* canvas = NewCanvas(columns, rows, PixelMode(), CHAFA_CANVAS_MODE_TRUECOLOR, cellWidth, cellHeight);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, Screen.Pixels.data(), pixelsWidth,
                                 pixelsHeight, pixelsWidth * 4);
    GString* image = chafa_canvas_print(canvas, Screen.TermInfo);
    chafa_canvas_unref(canvas);

    if (whole) werase(stdscr);
    DrawStatusLine(view, focus);
    wmove(stdscr, 0, 0);
    SetCursorMode(0);
    Refresh();
    if (whole) ClearPixelImages();
    MoveTo(row, column);
    WriteAll(STDOUT_FILENO, image->str, image->len);
    g_string_free(image, TRUE);
    MoveTo(0, 0);
    Screen.ImagesShown = true;
}

void SavePlanes(PixelViewState& images) {
    images.Planes.resize(PlaneCount * PlaneBytes);
    for (int p = 0; p < PlaneCount; ++p) std::memcpy(images.Planes.data() + p * PlaneBytes, Vga.Planes[p], PlaneBytes);
}

// The screen's rectangle, in bytes across and rows down, where the planes
// differ from those sent; false when nothing differs.
bool ChangedRegion(const PixelViewState& images, int& firstByte, int& lastByte, int& firstRow, int& lastRow) {
    constexpr int RowBytes = ScreenWidth / 8;
    firstByte = RowBytes;
    lastByte = -1;
    firstRow = ScreenHeight;
    lastRow = -1;
    for (int p = 0; p < PlaneCount; ++p) {
        const uint8_t* now = Vga.Planes[p];
        const uint8_t* sent = images.Planes.data() + p * PlaneBytes;
        for (int y = 0; y < ScreenHeight; ++y) {
            const uint8_t* a = now + y * RowBytes;
            const uint8_t* b = sent + y * RowBytes;
            if (std::memcmp(a, b, RowBytes) == 0) continue;
            firstRow = std::min(firstRow, y);
            lastRow = std::max(lastRow, y);
            int first = 0, last = RowBytes - 1;
            while (a[first] == b[first]) ++first;
            while (a[last] == b[last]) --last;
            firstByte = std::min(firstByte, first);
            lastByte = std::max(lastByte, last);
        }
    }
    return lastRow >= 0;
}

}  // namespace

bool DrawPixels(int rows) {
    int cellWidth = 0, cellHeight = 0;
    if (!CellPixels(cellWidth, cellHeight)) return false;
    GraphicsFocus focus = LastOutline();
    int deviceWidth = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(COLS) * cellWidth, MaxDeviceWidth));
    int deviceHeight = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(rows) * cellHeight, MaxDeviceHeight));
    PixelViewState& images = Screen.Images;
    bool sameCells = images.Valid && images.CellWidth == cellWidth && images.CellHeight == cellHeight;
    GraphicsView view = ChooseGraphicsView(deviceWidth, deviceHeight, focus, 1.0, sameCells ? &images.View : nullptr);
    int columns = std::clamp(static_cast<int>(std::ceil(view.Width * view.Zoom / cellWidth)), 1, COLS);
    int canvasRows = std::clamp(static_cast<int>(std::ceil(view.Height * view.Zoom / cellHeight)), 1, rows);
    if (static_cast<int64_t>(columns) * cellWidth * canvasRows * cellHeight * 4 > MaxCanvasBytes) return false;
    Palette palette = CurrentPalette();

    bool partial = sameCells && images.View == view && images.Columns == columns && images.Rows == canvasRows &&
                   images.Colors == palette && view.Zoom >= 1 &&
                   (Screen.Protocol != PixelProtocol::Kitty || images.PartsSent < MaxParts);
    if (partial) {
        int firstByte, lastByte, firstRow, lastRow;
        if (!ChangedRegion(images, firstByte, lastByte, firstRow, lastRow)) {
            DrawStatusLine(view, focus);
            Refresh();
            return true;
        }
        // Screen pixels to cells of the image.
        int zoom = static_cast<int>(view.Zoom);
        int left = std::max(firstByte * 8, view.Left), right = std::min(lastByte * 8 + 7, view.Left + view.Width - 1);
        int top = std::max(firstRow, view.Top), bottom = std::min(lastRow, view.Top + view.Height - 1);
        SavePlanes(images);
        if (left > right || top > bottom) {  // all of it outside the view
            DrawStatusLine(view, focus);
            Refresh();
            return true;
        }
        int column = (left - view.Left) * zoom / cellWidth;
        int lastColumn = std::min(((right - view.Left + 1) * zoom - 1) / cellWidth, columns - 1);
        int row = (top - view.Top) * zoom / cellHeight;
        int lastCellRow = std::min(((bottom - view.Top + 1) * zoom - 1) / cellHeight, canvasRows - 1);
        int partRows = lastCellRow - row + 1;
        if (Screen.Protocol == PixelProtocol::Sixel) {
            // A sixel image is cut to whole bands of six pixel rows.
            int step = 6 / std::gcd(6, cellHeight);
            partRows = std::min((partRows + step - 1) / step * step, canvasRows);
            row = std::min(row, canvasRows - partRows);
        }
        int partColumns = lastColumn - column + 1;
        if (static_cast<int64_t>(partColumns) * partRows * 2 <= static_cast<int64_t>(columns) * canvasRows) {
            SendImage(view, focus, column, row, partColumns, partRows, cellWidth, cellHeight, false);
            ++images.PartsSent;
            return true;
        }
    }
    SendImage(view, focus, 0, 0, columns, canvasRows, cellWidth, cellHeight, true);
    images.Valid = true;
    images.View = view;
    images.Columns = columns;
    images.Rows = canvasRows;
    images.CellWidth = cellWidth;
    images.CellHeight = cellHeight;
    images.Colors = palette;
    images.PartsSent = 0;
    SavePlanes(images);
    return true;
}
