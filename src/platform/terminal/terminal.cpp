#include <cstdio>
#include <cstdlib>

#include "platform/frontend.h"

// Placeholder until the terminal front end is in place.
void PowerOn() {
    std::fputs("make_tvr: the terminal front end is not built yet\n", stderr);
    std::exit(1);
}
