// Memory running out in the libraries the terminal front end draws with.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "frontends/scripted/scripted.h"
#include "frontends/terminal/session.h"
#include "pc/runtime/runtime.h"
#include "support/faults.h"

// GLib's allocator, as the graphics library calls it.
extern "C" void* g_malloc(unsigned long bytes);

// An allocation GLib cannot make, small enough that its report can still
// be made, ends in the error stop with 203 instead of GLib's trap.
TEST(FrontEndMemoryTest, AGLibAllocationThatFailsStopsWith203) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the process at an allocation this large";
#else
    int code = RunInChild([] {
        ScriptedPowerOn();
        InstallMemoryStops();
        int stop = RunScripted([] {
            volatile unsigned long huge = 1UL << 46;
            g_malloc(huge);
        });
        return OwedConsoleText().find("out of memory in the graphics library") != std::string::npos ? stop : 1;
    });
    EXPECT_EQ(code, HeapOverflow);
#endif
}
