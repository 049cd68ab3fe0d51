// make_tvr --window view: the player on the window front end, with no code
// of its own there: the frame shows in the window as large as it fits, q
// ends it.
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

// Runs the built program as a child process and judges it only from outside: by what the X server
// holds for its window, by its exit status and by its error output. The constructor forks and
// execs with stderr going to a file named after the test's own pid; the test then polls for the
// window, a blue pixel and the scaled frame, sends q and collects the status. Pid carries the
// ownership: while it is positive the destructor still has a child to kill and reap.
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
            // Reached only when execl fails. _exit skips the exit handlers and stdio buffers
            // copied from the test program, and 127 then fails the status check.
            _exit(127);
        }
    }
    ~ViewInWindow() {
        // A failed fork leaves Pid at -1, and kill with -1 would signal every process the user may
        // signal.
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        std::remove(StderrPath.c_str());
    }
    std::optional<int> WaitExit(int ms) {
        std::optional<int> status = WaitForExit(Pid, ms);
        // The system may reuse a collected pid, so it is forgotten here before the destructor can
        // kill a stranger.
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
    // The 32x48 frame at the largest whole scale above the strip (a
    // 1280x960 window less 32 rows: 19), centred; the strip light grey
    // behind its words.
    int width = 0, height = 0, left = 0, top = 0, right = -1, bottom = -1;
    bool zoomed = WaitUntil([&] {
        std::vector<uint32_t> pixels = GrabWindow(window, width, height);
        // The extents start inverted on each poll: with no lit pixel, right - left + 1 is -width
        // and cannot match.
        left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height - 32; ++y)
            for (int x = 0; x < width; ++x)
                if ((pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != 0)
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                    bottom = std::max(bottom, y);
        long grey = std::count(pixels.end() - 32 * width, pixels.end(), 0xAAAAAAu);
        // The frame must measure 608x912, and grey must fill more than half of the strip's 32
        // rows.
        return right - left + 1 == 32 * 19 && bottom - top + 1 == 48 * 19 && grey > 16 * width;
    });
    EXPECT_TRUE(zoomed) << "the window is " << width << "x" << height << "; the frame " << right - left + 1 << "x"
                        << bottom - top + 1 << " at " << left << "," << top;
    // (1280 - 608) / 2 is 336 from the left; below, (928 - 912) / 2 is 8 from the top.
    EXPECT_EQ(left, (1280 - 32 * 19) / 2);
    EXPECT_EQ(top, (960 - 32 - 48 * 19) / 2);
    std::string id = std::to_string(window);
    // --sync waits until the window has the focus, so the key that follows reaches it; timeout
    // turns a hang into a failed assertion.
    ASSERT_EQ(std::system(("timeout 10 xdotool windowfocus --sync " + id + " key q > /dev/null 2>&1").c_str()), 0);
    std::optional<int> status = view.WaitExit(10000);
    ASSERT_TRUE(status) << "view did not end on q";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << view.Stderr();
    EXPECT_EQ(view.Stderr(), "");
}

}  // namespace
