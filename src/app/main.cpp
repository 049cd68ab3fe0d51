#include "app/driver.h"
#include "platform/frontends/terminal/terminal.h"

int main() {
    PowerOn();
    RunProgram();
}
