/*
 * Holds the text page and blanks it cell by cell.
 */
#include "pc/machine/text_memory.h"

uint8_t TextMemory[TextMemorySize];

void ClearTextMemory() {
    for (int i = 0; i < TextMemorySize; i += 2) {
        TextMemory[i] = 0x20;
        TextMemory[i + 1] = 0x07;
    }
}
