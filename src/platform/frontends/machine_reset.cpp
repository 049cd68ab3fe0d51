/*
 * Resets the machine's parts one after another, from video and BIOS to status text, in the order
 * PowerOn uses.
 */
#include "platform/frontends/machine_reset.h"

#include "platform/graphics/graphics.h"
#include "platform/machine/bios.h"
#include "platform/machine/vga.h"
#include "platform/runtime/console.h"
#include "platform/runtime/runtime.h"
#include "platform/status_text.h"

void ResetMachine() {
    ResetVga();
    ResetBios();
    ResetConsole();
    ResetRuntime();
    ResetGraphics();
    ResetStatusText();
}
