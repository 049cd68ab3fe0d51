// The hand-over to a sibling binary: a sibling that is the running binary
// itself is refused with a message, never started again.
#include "pc/runtime/sibling.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

std::string OwnName() {
    char path[4096] = {};
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self(path, length > 0 ? static_cast<size_t>(length) : 0);
    return self.substr(self.rfind('/') + 1);
}

}  // namespace

TEST(SiblingDeathTest, ThatIsTheRunningBinaryIsRefused) {
    std::string name = OwnName();
    // Were it started, it would only list its tests and end with 0.
    char argument[] = "pc_tests";
    char list[] = "--gtest_list_tests";
    char* argv[] = {argument, list, nullptr};
    EXPECT_EXIT(RunSibling(name.c_str(), argv), testing::ExitedWithCode(1), "is this binary itself");
}

TEST(SiblingDeathTest, ThatIsMissingIsNamed) {
    char argument[] = "pc_tests";
    char* argv[] = {argument, nullptr};
    EXPECT_EXIT(RunSibling("make_tvr-nowhere", argv), testing::ExitedWithCode(1),
                "make_tvr-nowhere is missing beside make_tvr");
}
