// Framed text windows holding up to 20 lines, and the one-line notice box.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int MaxWindowLines = 20;

struct TextWindow {
    uint8_t X1, Y1, X2, Y2;
    uint8_t LineCount;
    uint8_t Foreground;
    uint8_t Background;
    uint8_t DisabledColor;
    std::string Lines[MaxWindowLines + 1];  // 1-based; entry 0 unused
    uint8_t Selectable[MaxWindowLines + 1];
    uint8_t Framed;
    uint8_t Shadow;
    uint8_t Explode;
    uint8_t FrameStyle;
    uint8_t FrameForeground;
    uint8_t FrameBackground;
};

void InitWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t foreground, uint8_t background,
                uint8_t lineCount, TextWindow& window);
void SetLine(uint8_t index, const std::string& text, TextWindow& window);
void EnableLine(uint8_t index, TextWindow& window);
void DisableLine(uint8_t index, TextWindow& window);
void SetDisabledColor(uint8_t color, TextWindow& window);
void EnableShadow(TextWindow& window);
void EnableExplode(TextWindow& window);
void SetFrameStyle(uint8_t style, TextWindow& window);
void DrawWindow(TextWindow& window);
void MessageBox(int16_t row, const std::string& text);

// The lines a window really has: a record filled in by hand may claim more
// than it holds.
inline int UsedLineCount(const TextWindow& window) {
    return window.LineCount < MaxWindowLines ? window.LineCount : MaxWindowLines;
}
