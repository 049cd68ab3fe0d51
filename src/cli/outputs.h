// What convert and unpack share: the files one command reads and writes,
// checked against one another before anything is written, and its outputs
// put in place all or none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct CommandFile {
    std::string Role;  // "the picture", "the sheet (-o)": how a message names it
    std::string Path;  // "-": standard input for an input, standard output for an output
    bool Output = false;
    int SharedWith = 0;  // files of one non-zero tag may be one file (the settings read and saved back)
};

// The first two files that are one (by device and inode, or by the path a
// file not there yet would have), as the message after "make_tvr: ",
// naming both roles;
// nullopt when every file is its own.
std::optional<std::string> FindClash(std::span<const CommandFile> files);

// "standard output" for "-", else the path as it may be shown.
std::string ShownOutput(const std::string& path);

// Why an output could not be written, in words (a file size limit named as
// such).
std::string OutputErrorText(int error);

// The outputs of one command. Files are written beside their names and
// flushed first, all of them; only then are the streams (standard output,
// a device, a FIFO) written and the files put in place, so that a file
// that cannot be written leaves every output as it was.
class CommandOutputs {
public:
    CommandOutputs() = default;
    CommandOutputs(const CommandOutputs&) = delete;
    CommandOutputs& operator=(const CommandOutputs&) = delete;
    ~CommandOutputs();

    // Without mayReplace, a file must not exist when it is put in place.
    void Add(std::string path, std::vector<uint8_t> bytes, bool mayReplace);

    struct Failure {
        size_t Index;  // of the output, in the order added
        int Error;     // an errno; EEXIST for a name taken without -f
    };
    // Writes everything; the first failure, after which nothing more is
    // put in place.
    std::optional<Failure> Write();

private:
    struct Output {
        std::string Path;
        std::vector<uint8_t> Bytes;
        bool MayReplace = false;
        bool Stream = false;
        int Handle = -1;  // a prepared file not yet in place
    };
    std::vector<Output> outputs_;
};
