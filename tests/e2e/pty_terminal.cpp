/*
 * Runs a program on a pseudo-terminal and plays both the terminal and the user at it. What the
 * program writes is read from the master side by Pump and fed to a libvterm emulator, whose cells
 * the tests then inspect. Keys go the other way: the emulator encodes them and hands the bytes to
 * OnOutput, which writes them to the master. Nothing runs in the background, so the screen
 * advances only while one of the waiting methods pumps. RunWithoutTerminal starts a program on
 * plain pipes instead, sharing the same child setup.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pc/runtime/runtime.h"

namespace {

// Monotonic time, so that setting the system clock cannot stretch or cut a deadline.
int64_t NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// U+2550, for instance, takes the three-byte branch and becomes E2 95 90.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::vector<uint32_t> DecodeUtf8(const std::string& text) {
    std::vector<uint32_t> result;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits: for length 3 it is 0x0F, so E2 gives 2, and
        // each following byte adds six bits.
        uint32_t c = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        result.push_back(c);
        i += length;
    }
    return result;
}

void WriteAll(int fd, const char* bytes, size_t length) { (void)WriteAllBytes(fd, bytes, length); }

// In the child: the directory, redirections and signal state, then the
// program with exactly the environment given.
[[noreturn]] void ExecChild(const RunOptions& options) {
    // _exit, not exit: the forked child must not run the test runner's exit handlers or flush its
    // copied buffers. 126 means the setup failed, 127 below that the program could not be
    // executed.
    if (!options.Directory.empty() && chdir(options.Directory.c_str()) != 0) _exit(126);
    if (!options.StderrPath.empty()) {
        int fd = open(options.StderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(126);
        dup2(fd, 2);
        close(fd);
    }
    if (!options.StdoutPath.empty()) {
        int fd = open(options.StdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(126);
        dup2(fd, 1);
        close(fd);
    }
    std::vector<char*> argv, envp;
    // The pointers refer to the strings in options, which stay alive until execve replaces the
    // process.
    for (const std::string& a : options.Arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : options.Environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Signals the test runner ignores or blocks must not carry over.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // An ignored signal stays ignored across execve, so each is set back to its default; the calls
    // for SIGKILL and SIGSTOP merely fail.
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    // execve does not search PATH, so the first argument must be a path to the program.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

}  // namespace

std::vector<std::string> XtermEnvironment(const std::string& home) {
    std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "HOME=" + home, "PATH=/usr/bin:/bin"};
    // The environment is otherwise fixed, so sanitizer settings of the test run have to be passed
    // on by hand.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

PtyTerminal::PtyTerminal(int rows, int columns, int cellWidth, int cellHeight)
    : Rows_(rows), Columns_(columns), CellWidth_(cellWidth), CellHeight_(cellHeight) {
    Vt_ = vterm_new(rows, columns);
    vterm_set_utf8(Vt_, 1);
    vterm_output_set_callback(Vt_, OnOutput, this);
    Screen_ = vterm_obtain_screen(Vt_);
    // libvterm keeps the pointer to this table, which is why it is a member and not a local.
    Callbacks_.settermprop = OnTermProp;
    Callbacks_.bell = OnBell;
    vterm_screen_set_callbacks(Screen_, &Callbacks_, this);
    vterm_screen_enable_altscreen(Screen_, 1);
    vterm_screen_reset(Screen_, 1);
}

PtyTerminal::~PtyTerminal() {
    // Once reaped, the process number may belong to another process, so it must not be signalled
    // again.
    if (Pid_ > 0 && !Reaped_) {
        kill(Pid_, SIGKILL);
        waitpid(Pid_, nullptr, 0);
    }
    if (Master_ >= 0) close(Master_);
    if (Slave_ >= 0) close(Slave_);
    vterm_free(Vt_);
}

// Feeds the emulator directly, as if the bytes had been printed; they never pass through the
// pseudo-terminal.
void PtyTerminal::Show(const std::string& bytes) { vterm_input_write(Vt_, bytes.data(), bytes.size()); }

struct winsize PtyTerminal::Size() const {
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(Rows_);
    size.ws_col = static_cast<unsigned short>(Columns_);
    size.ws_xpixel = static_cast<unsigned short>(Columns_ * CellWidth_);
    size.ws_ypixel = static_cast<unsigned short>(Rows_ * CellHeight_);
    return size;
}

void PtyTerminal::Start(const RunOptions& options) {
    struct winsize size = Size();
    int ready[2] = {-1, -1};
    // The pipe holds the child back until the typed-ahead keys are written; without such keys
    // there is no pipe and no wait.
    if (!options.TypedAhead.empty() && pipe(ready) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid == 0) {
        if (ready[0] >= 0) {
            // Until the keys are in the terminal's input (or the test gave up).
            close(ready[1]);
            char byte;
            while (read(ready[0], &byte, 1) < 0 && errno == EINTR) {
            }
            close(ready[0]);
        }
        ExecChild(options);
    }
    if (ready[0] >= 0) {
        close(ready[0]);
        // The program has not run yet, so the keys are taken under the terminal's initial line
        // settings. Closing the write end then releases the child.
        WriteAll(master, options.TypedAhead.data(), options.TypedAhead.size());
        close(ready[1]);
    }
    Pid_ = pid;
    Master_ = master;
    fcntl(Master_, F_SETFL, fcntl(Master_, F_GETFL) | O_NONBLOCK);
    // Holding the slave side open keeps the terminal alive after the program ends, so its last
    // output and line settings can still be read. O_NOCTTY keeps it from becoming the test
    // runner's controlling terminal.
    Slave_ = open(ptsname(Master_), O_RDWR | O_NOCTTY);
}

void PtyTerminal::Pump(int timeoutMs) {
    int64_t end = NowMs() + timeoutMs;
    for (;;) {
        int64_t left = end - NowMs();
        pollfd fd{Master_, POLLIN, 0};
        int ready = poll(&fd, 1, static_cast<int>(left > 0 ? left : 0));
        if (ready <= 0) return;
        char buffer[65536];
        ssize_t n = read(Master_, buffer, sizeof buffer);
        if (n <= 0) return;
        Output_.append(buffer, static_cast<size_t>(n));
        vterm_input_write(Vt_, buffer, static_cast<size_t>(n));
        // Past the deadline poll gets 0, so bytes already waiting are still read and the first
        // empty poll ends the loop; Pump(0) therefore drains what is there.
        vterm_screen_flush_damage(Screen_);
        // Keep reading while output flows; a quiet moment ends the pump.
        end = std::min(end, NowMs() + 50);
    }
}

bool PtyTerminal::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    int64_t end = NowMs() + timeoutMs;
    for (;;) {
        // Tested before the clock, so the condition gets one more look after the last pump, and
        // one look even with a timeout of 0.
        if (done()) return true;
        if (NowMs() >= end) return false;
        Pump(20);
    }
}

bool PtyTerminal::WaitForText(int row, const std::string& text, int timeoutMs) {
    return WaitFor([&] { return Row(row).find(text) != std::string::npos; }, timeoutMs);
}

// Returns the raw wait status, not the exit code, or nullopt when the program had to be killed at
// the deadline. Pumping between checks keeps a program from blocking on a full terminal buffer and
// never ending.
std::optional<int> PtyTerminal::WaitExit(int timeoutMs) {
    int64_t end = NowMs() + timeoutMs;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(Pid_, &status, WNOHANG);
        if (done == Pid_) {
            Reaped_ = true;
            Pump(50);  // what it wrote last
            return status;
        }
        if (NowMs() >= end) {
            kill(Pid_, SIGKILL);
            waitpid(Pid_, nullptr, 0);
            Reaped_ = true;
            return std::nullopt;
        }
        Pump(20);
    }
}

// Receives encoded keys and also the emulator's replies to queries in the program's output. While
// KeyBytes has set Capture_, the bytes go there and the program sees nothing.
void PtyTerminal::OnOutput(const char* bytes, size_t length, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (self->Capture_) {
        self->Capture_->append(bytes, length);
        return;
    }
    WriteAll(self->Master_, bytes, length);
}

int PtyTerminal::OnTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) self->AltScreen_ = value->boolean;
    if (prop == VTERM_PROP_CURSORVISIBLE) self->CursorVisible_ = value->boolean;
    return 1;
}

int PtyTerminal::OnBell(void* user) {
    ++static_cast<PtyTerminal*>(user)->Bells_;
    return 1;
}

// The encoding follows the modes the program has set: Up is ESC [ A normally, ESC O A in
// application cursor mode.
void PtyTerminal::Key(VTermKey key, VTermModifier modifier) { vterm_keyboard_key(Vt_, key, modifier); }

void PtyTerminal::Text(const std::string& utf8) {
    for (uint32_t c : DecodeUtf8(utf8)) vterm_keyboard_unichar(Vt_, c, VTERM_MOD_NONE);
}

// Bypasses the emulator's encoding, so a byte such as 0x03 reaches the terminal's line settings as
// it is.
void PtyTerminal::Raw(const std::string& bytes) { WriteAll(Master_, bytes.data(), bytes.size()); }

void PtyTerminal::Resize(int rows, int columns) {
    // Output already written was meant for the old size, so it is drawn before the emulator
    // changes. The program is told last, so its redraw meets the new size.
    Pump(0);
    Rows_ = rows;
    Columns_ = columns;
    vterm_set_size(Vt_, rows, columns);
    struct winsize size = Size();
    ioctl(Master_, TIOCSWINSZ, &size);  // the kernel tells the program with SIGWINCH
}

// Reaches the program's process alone, not its process group.
void PtyTerminal::Signal(int signal) { kill(Pid_, signal); }

// Rows count from 0. Cells never written read as spaces, and trailing spaces are dropped, so a
// blank row is an empty string.
std::string PtyTerminal::Row(int row) const {
    std::string text;
    for (int column = 0; column < Columns_; ++column) {
        uint32_t c = Character(row, column);
        AppendUtf8(text, c == 0 ? ' ' : c);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

uint32_t PtyTerminal::Character(int row, int column) const { return Cell(row, column).chars[0]; }

VTermScreenCell PtyTerminal::Cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(Screen_, VTermPos{row, column}, &cell);
    return cell;
}

VTermPos PtyTerminal::CursorPosition() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(Vt_), &position);
    return position;
}

struct termios PtyTerminal::LineSettings() const {
    struct termios settings {};
    tcgetattr(Slave_ >= 0 ? Slave_ : Master_, &settings);
    return settings;
}

void PtyTerminal::SetLineSettings(const struct termios& settings) { tcsetattr(Slave_, TCSANOW, &settings); }

// Tells what the key would send in the modes now set, without sending it. Capture_ has to be
// cleared before returning, since it points to a local.
std::string PtyTerminal::KeyBytes(VTermKey key) {
    std::string bytes;
    Capture_ = &bytes;
    vterm_keyboard_key(Vt_, key, VTERM_MOD_NONE);
    Capture_ = nullptr;
    return bytes;
}

// Any StdoutPath or StderrPath in the options wins over the pipes, because ExecChild redirects
// after them.
PlainRun RunWithoutTerminal(const RunOptions& options, int timeoutMs) {
    PlainRun run;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        setsid();  // no controlling terminal either
        ExecChild(options);
    }
    // With the parent's write ends open, the reads below would never reach end of file.
    close(out[1]);
    close(err[1]);
    int64_t end = NowMs() + timeoutMs;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int openCount = 2;
    while (openCount > 0 && NowMs() < end) {
        // Both pipes are watched together, so a program that fills one while the other is silent
        // cannot stall.
        if (poll(fds, 2, static_cast<int>(end - NowMs())) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished stream no longer wakes the loop.
                fds[i].fd = -1;
                --openCount;
            } else {
                (i == 0 ? run.Stdout : run.Stderr).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    for (pollfd& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int status = 0;
    // The streams may close before the process ends; the wait shares the deadline set for reading.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (NowMs() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return run;  // Status stays -1: it did not end by itself
        }
        usleep(10000);
    }
    run.Status = status;
    return run;
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "make_tvr_e2e_XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp");
    Path = buffer.data();
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code form does not throw on a failed removal; an exception leaving a destructor
    // would end the test run.
    std::filesystem::remove_all(Path, ignored);
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}
