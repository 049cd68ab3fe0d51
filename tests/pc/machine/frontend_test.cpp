// The front-end table: with no front end attached there is no screen,
// keyboard or clock, and no way out that ends the process, so the machine
// says so and aborts instead of running on.
#include "pc/machine/frontend.h"

#include <gtest/gtest.h>

TEST(FrontEndTest, WithNothingAttachedTheMachineAbortsWithAMessage) {
    // A fresh process, in which nothing has attached a front end yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ActiveFrontEnd(), "used before a front end was attached");
}
