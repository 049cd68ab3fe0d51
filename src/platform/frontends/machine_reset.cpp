#include "platform/frontends/machine_reset.h"

#include "platform/graphics/graphics.h"
#include "platform/machine/bios.h"
#include "platform/machine/vga.h"
#include "platform/runtime/console.h"
#include "platform/runtime/runtime.h"

void ResetMachine() {
    ResetVga();
    ResetBios();
    ResetConsole();
    ResetRuntime();
    ResetGraphics();
}
