#include "frontends/headless/headless.h"

#include <cstdint>

#include "pc/machine/frontend.h"
#include "pc/reset/machine_reset.h"
#include "pc/machine/bios.h"
#include "pc/machine/status_text.h"

namespace {

constexpr uint8_t EnterCharacter = 13;
constexpr uint8_t EnterScanCode = 0x1C;

struct HeadlessState {
    int64_t Time;
    int KeysGiven;
};
HeadlessState Headless{};

void HeadlessPresent() {}

void HeadlessWait(int64_t deadline) {
    if (deadline == NoDeadline) {
        // Only a wait with nothing else to wake it for is a wait for a key.
        if (BiosPushKey(EnterCharacter, EnterScanCode)) ++Headless.KeysGiven;
        return;
    }
    if (deadline > Headless.Time) Headless.Time = deadline;
}

int64_t HeadlessNow() { return Headless.Time; }
bool HeadlessCanShowGraphics() { return true; }
void HeadlessBell() {}
void HeadlessRestore() {}
[[noreturn]] void HeadlessExit(int code) { throw HeadlessStop{code}; }

}  // namespace

void HeadlessPowerOn() {
    Headless = HeadlessState{};
    AttachFrontEnd(FrontEnd{HeadlessPresent, HeadlessWait, HeadlessNow, HeadlessCanShowGraphics, HeadlessBell,
                            HeadlessRestore, HeadlessExit});
    ResetMachine();
    // Nobody sees it; the capture need not word a thousand of them.
    SetStatusTextShown(false);
}

int HeadlessKeysGiven() { return Headless.KeysGiven; }
