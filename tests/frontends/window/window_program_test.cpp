// make_tvr --window as a user runs it: a real window on the X server, keys
// typed through the X server (xdotool), the file and the exit code out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/screen_grid.h"
#include "support/waits.h"
#include "x_client.h"

extern char** environ;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct WindowProgram {
    std::string Dir;
    pid_t Pid = -1;
    std::string StderrPath;
    std::string StdoutPath;

    explicit WindowProgram(const std::string& dir)
        : Dir(dir), StderrPath(dir + "/.stderr"), StdoutPath(dir + "/.stdout") {}
    ~WindowProgram() {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }

    // Starts make_tvr --window in Dir; without the display when asked, or
    // on another display.
    void Start(bool withDisplay = true, const std::string& otherDisplay = "") {
        std::vector<std::string> environment;
        bool replaced = !otherDisplay.empty();
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool display = entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                           entry.rfind("XDG_RUNTIME_DIR=", 0) == 0;
            if ((!withDisplay || replaced) && display) continue;
            environment.push_back(entry);
        }
        if (replaced) environment.push_back("DISPLAY=" + otherDisplay);
        Pid = fork();
        ASSERT_GE(Pid, 0);
        if (Pid == 0) {
            if (chdir(Dir.c_str()) != 0) _exit(126);
            int null = open("/dev/null", O_RDWR);
            int err = open(StderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int out = open(StdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(null, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> envp;
            for (std::string& e : environment) envp.push_back(e.data());
            envp.push_back(nullptr);
            char* argv[] = {const_cast<char*>(MAKE_TVR_BINARY), const_cast<char*>("--window"), nullptr};
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
    }

    std::optional<int> WaitExit(int ms) {
        std::optional<int> status = WaitForExit(Pid, ms);
        if (status) Pid = -1;
        return status;
    }

    // The program's window once it is shown, focused for the keys to come.
    std::string Window() {
        std::string id =
            CommandOutput("timeout 20 xdotool search --sync --onlyvisible --name '^make_tvr(:|$)' 2>/dev/null | head -n 1");
        if (!id.empty()) CommandOutput("timeout 10 xdotool windowfocus --sync " + id);
        return id;
    }

    // Whether the window's title (the status text) comes to read text.
    bool WaitForTitle(const std::string& window, const std::string& text) {
        return WaitUntil([&] {
            return CommandOutput("timeout 10 xdotool getwindowname " + window + " 2>/dev/null").find(text) !=
                   std::string::npos;
        });
    }

    std::string Stderr() const { return ReadText(StderrPath); }
    std::string Stdout() const { return ReadText(StdoutPath); }
    std::string File(const std::string& name) const { return ReadText(Dir + "/" + name); }
};

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void Type(const std::string& keys) { CommandOutput("xdotool key --delay 15 " + keys); }

std::string Repeat(const std::string& key, int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += key + " ";
    return keys;
}

struct WindowProgramTest : testing::Test {
    ScratchDirectory Scratch;
    void SetUp() override { ASSERT_EQ(std::system("'" MAKE_SAMPLE_BINARY "' > /dev/null"), 0); }
};

}  // namespace

TEST_F(WindowProgramTest, ConvertsTheBundledSampleWithKeysTypedOnTheXServer) {
    WindowProgram program(Scratch.Path);
    program.Start();
    std::string window = program.Window();
    ASSERT_FALSE(window.empty()) << "no window appeared; " << program.Stderr();
    // Any key leaves the title screen; the bar goes down to the convert
    // item; each of the eight frames takes a key.
    Type("x");
    Type(Repeat("Down", 16) + "Return");
    ASSERT_TRUE(program.WaitForTitle(window, "frame 1 of 8")) << program.Stderr();
    EXPECT_FALSE(Exists(Scratch.Path + "/HERO.tvr")) << "written only after the last frame";
    Type(Repeat("space", 8));
    std::optional<int> status = program.WaitExit(30000);
    EXPECT_TRUE(ExitedWith(status, 0)) << DescribeStatus(status) << "\n" << program.Stderr();
    EXPECT_EQ(program.File("HERO.tvr"), ReadText(SAMPLE_GOLDEN));
    EXPECT_EQ(program.Stderr(), "");
    // The line the terminal prints too.
    EXPECT_EQ(program.Stdout(), "make_tvr: wrote HERO.tvr: 8 frames of 32x48 pixels, 6227 bytes\n");
}

// Ctrl-C in the window, and closing the window, stop the conversion at once:
// exit code 255, "^C", no animation file.
TEST_F(WindowProgramTest, CtrlCAndClosingTheWindowStopAtOnce) {
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "the window closed" : "Ctrl-C");
        WindowProgram program(Scratch.Path);
        program.Start();
        std::string window = program.Window();
        ASSERT_FALSE(window.empty()) << "no window appeared; " << program.Stderr();
        Type("x");
        Type(Repeat("Down", 16) + "Return");
        // The frames are taken one by one: stopped on the second.
        ASSERT_TRUE(program.WaitForTitle(window, "frame 1 of 8")) << program.Stderr();
        Type("space");
        ASSERT_TRUE(program.WaitForTitle(window, "frame 2 of 8")) << program.Stderr();
        if (close)
            ASSERT_TRUE(AskWindowToClose(std::stoul(window)));
        else
            Type("ctrl+c");
        std::optional<int> status = program.WaitExit(10000);
        EXPECT_TRUE(ExitedWith(status, 255)) << DescribeStatus(status) << "\n" << program.Stderr();
        EXPECT_FALSE(Exists(Scratch.Path + "/HERO.tvr"));
        EXPECT_EQ(program.Stderr(), "^C\n");
    }
}

TEST_F(WindowProgramTest, WithoutADisplaySaysSoAndEndsWithCode1) {
    WindowProgram program(Scratch.Path);
    program.Start(false);
    std::optional<int> status = program.WaitExit(10000);
    EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
    EXPECT_EQ(program.Stderr().rfind("make_tvr: --window needs a display", 0), 0u) << program.Stderr();
    EXPECT_FALSE(Exists(Scratch.Path + "/HERO.tvr"));
}

// A display no server answers: one line of ours, naming it, and nothing
// from the display libraries' own probing.
TEST_F(WindowProgramTest, ADisplayThatIsNotThereIsOneLineNamingIt) {
    WindowProgram program(Scratch.Path);
    program.Start(true, ":4999");
    std::optional<int> status = program.WaitExit(10000);
    EXPECT_TRUE(ExitedWith(status, 1)) << DescribeStatus(status);
    std::string said = program.Stderr();
    EXPECT_EQ(said.rfind("make_tvr: --window cannot open the display :4999", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}
