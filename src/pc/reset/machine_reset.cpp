/*
 * Returns the machine to power-on by running each module's own reset in turn, keeping no state
 * itself.
 */
#include "pc/reset/machine_reset.h"

#include "pc/graphics/graphics.h"
#include "pc/machine/bios.h"
#include "pc/machine/vga.h"
#include "pc/runtime/console.h"
#include "pc/runtime/runtime.h"
#include "pc/machine/status_text.h"

void ResetMachine() {
    ResetVga();
    ResetBios();
    ResetConsole();
    ResetRuntime();
    ResetGraphics();
    ResetStatusText();
}
