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
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "x_client.h"

namespace {

void Sleep(int ms) {
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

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
        for (int waited = 0; waited <= ms; waited += 10) {
            int status = 0;
            if (waitpid(Pid, &status, WNOHANG) == Pid) {
                Pid = -1;
                return status;
            }
            Sleep(10);
        }
        return std::nullopt;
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
    for (int waited = 0; waited < 20000 && window == 0; waited += 50) {
        window = FindWindowNamed("make_tvr");
        if (window == 0) Sleep(50);
    }
    ASSERT_NE(window, 0u) << "no window appeared; " << view.Stderr();
    // The sample's sky is colour 1: blue in the standard VGA palette.
    bool blue = false;
    for (int tries = 0; tries < 200 && !blue; ++tries) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = GrabWindow(window, width, height);
        blue = std::count(pixels.begin(), pixels.end(), 0x0000AAu) > 0;
        if (!blue) Sleep(50);
    }
    EXPECT_TRUE(blue) << "no frame in the window";
    std::string id = std::to_string(window);
    ASSERT_EQ(std::system(("timeout 10 xdotool windowfocus --sync " + id + " key q > /dev/null 2>&1").c_str()), 0);
    std::optional<int> status = view.WaitExit(10000);
    ASSERT_TRUE(status) << "view did not end on q";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << view.Stderr();
    EXPECT_EQ(view.Stderr(), "");
}

}  // namespace
