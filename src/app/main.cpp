#include <cstdio>
#include <cstring>

#include "app/driver.h"
#include "platform/frontend.h"
#ifdef MAKE_TVR_WINDOW
#include "platform/frontends/window/window.h"
#endif

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--window") == 0) {
#ifdef MAKE_TVR_WINDOW
        PowerOnWindow();
        RunProgram();
#else
        std::fprintf(stderr, "make_tvr: this build has no window (it was built without SDL2)\n");
        return 1;
#endif
    }
    PowerOn();
    RunProgram();
}
