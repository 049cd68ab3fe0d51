// Writes the bundled sample: HERO.PCX, a 640x480 16-colour sprite sheet with
// eight 32x48 frames of a walking figure, and a make_tvr.cfg that cuts it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "formats/pcx_image.h"
#include "formats/sheet.h"
#include "formats/types.h"

namespace {

constexpr int Width = 640;
constexpr int Height = 480;
constexpr int FrameWidth = 32;
constexpr int FrameHeight = 48;
constexpr int Columns = 4;
constexpr int Rows = 2;

std::vector<uint8_t> Pixels(Width* Height, 0);

void Plot(int x, int y, uint8_t color) {
    if (x >= 0 && y >= 0 && x < Width && y < Height) Pixels[y * Width + x] = color;
}

void FillRect(int x1, int y1, int x2, int y2, uint8_t color) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) Plot(x, y, color);
}

void FillCircle(double cx, double cy, double r, uint8_t color) {
    for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
        for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Plot(x, y, color);
}

void Line(double x1, double y1, double x2, double y2, double thickness, uint8_t color) {
    int steps = static_cast<int>(std::hypot(x2 - x1, y2 - y1) * 2) + 1;
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        FillCircle(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, thickness / 2, color);
    }
}

// One frame of the walk cycle, its top left corner at (left, top).
void DrawWalker(int left, int top, int phase) {
    const double pi = 3.14159265358979;
    double swing = std::sin(phase * 2 * pi / 8);
    double bob = std::fabs(std::cos(phase * 2 * pi / 8)) * 1.5;
    double hipX = left + 16, hipY = top + 30 - bob;
    double neckY = top + 15 - bob;
    FillRect(left, top, left + FrameWidth - 1, top + FrameHeight - 1, 1);       // sky
    FillRect(left, top + 44, left + FrameWidth - 1, top + FrameHeight - 1, 2);  // grass
    // Legs and arms swing in opposite directions.
    Line(hipX, hipY, hipX + 7 * swing, top + 43, 3, 8);
    Line(hipX, hipY, hipX - 7 * swing, top + 43, 3, 7);
    Line(hipX, neckY + 2, hipX - 6 * swing, neckY + 11, 2, 6);
    Line(hipX, neckY, hipX, hipY, 5, 4);  // body
    Line(hipX, neckY + 2, hipX + 6 * swing, neckY + 11, 2, 14);
    FillCircle(hipX, neckY - 5, 5, 14);                                // head
    Plot(static_cast<int>(hipX) + 2, static_cast<int>(neckY) - 6, 0);  // eye
}

// clang-format off
const formats::Palette16 Palette = {{
    {0, 0, 0},     {40, 60, 170},   {30, 150, 50},   {0, 170, 170},   {200, 40, 40}, {170, 0, 170},
    {150, 90, 30}, {210, 210, 210}, {110, 110, 110}, {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {250, 220, 90},  {255, 255, 255}}};
// clang-format on

bool WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace

int main() {
    // A checked backdrop, so the grid of frames stands out on the sheet.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) Plot(x, y, ((x / 16 + y / 16) & 1) ? 8 : 0);
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            DrawWalker(column * FrameWidth, row * FrameHeight, row * Columns + column);

    // HERO, grid at (0,0), 32x48 frames, placed at (160,100), 4x2 frames,
    // both headers on, time gap 5, wait gap 0.
    const std::vector<uint8_t> settings = {4,  'H', 'E', 'R', 'O', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0,
                                           48, 0,   160, 0,   100, 0, 4, 0, 2, 0, 1, 1, 5, 0};
    // Written as the command line writes a 16-colour sheet.
    const formats::Result<std::vector<uint8_t>> pcx =
        formats::WritePcx16(formats::Sheet{Width, Height, Pixels, Palette});
    if (!pcx.Ok() || !WriteFile("HERO.PCX", pcx.Value) || !WriteFile("make_tvr.cfg", settings)) {
        std::fputs("make_sample: cannot write the sample files\n", stderr);
        return 1;
    }
    return 0;
}
