// make_tvr --window view: the player on the window front end, with no code
// of its own there: the frame shows in the window, q ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/waits.h"
#include "x_client.h"

namespace {

struct ViewInWindow {
    pid_t Pid = -1;
    std::string StderrPath = "/tmp/make_tvr_window_view_" + std::to_string(getpid()) + ".err";

    ViewInWindow() {
        Pid = fork();
        if (Pid == 0) {
            int null = open("/dev/null", O_RDWR);
            int err = open(StderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0);
            dup2(null, 1);
            dup2(err, 2);
            execl(MAKE_TVR_BINARY, MAKE_TVR_BINARY, "--window", "view", SAMPLE_GOLDEN, "--fps", "20",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~ViewInWindow() {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        std::remove(StderrPath.c_str());
    }
    std::optional<int> WaitExit(int ms) {
        std::optional<int> status = WaitForExit(Pid, ms);
        if (status) Pid = -1;
        return status;
    }
    std::string Stderr() const {
        std::ifstream in(StderrPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST(WindowView, ShowsTheFramesAndEndsOnQ) {
    ViewInWindow view;
    ASSERT_GT(view.Pid, 0);
    unsigned long window = 0;
    WaitUntil([&] { return (window = FindWindowNamed("make_tvr")) != 0; });
    ASSERT_NE(window, 0u) << "no window appeared; " << view.Stderr();
    // The sample's sky is colour 1: blue in the standard VGA palette.
    bool blue = WaitUntil([&] {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = GrabWindow(window, width, height);
        return std::count(pixels.begin(), pixels.end(), 0x0000AAu) > 0;
    });
    EXPECT_TRUE(blue) << "no frame in the window";
    std::string id = std::to_string(window);
    ASSERT_EQ(std::system(("timeout 10 xdotool windowfocus --sync " + id + " key q > /dev/null 2>&1").c_str()), 0);
    std::optional<int> status = view.WaitExit(10000);
    ASSERT_TRUE(status) << "view did not end on q";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << view.Stderr();
    EXPECT_EQ(view.Stderr(), "");
}

}  // namespace
