#include "app/driver.h"
#include "platform/frontend.h"

int main() {
    PowerOn();
    RunProgram();
}
