/*
 * Keeps the files of one command apart and writes its outputs together. FindClash compares the
 * files before writing, and a caller stops when it returns a message. CommandOutputs then holds
 * the bytes in memory until Write runs its three passes: prepare the files, send the streams,
 * place the files. The Handle in each Output carries a prepared file from the first pass to the
 * last, or to the destructor.
 */
#include "cli/outputs.h"

#include <cerrno>

#include "pc/runtime/host_files.h"
#include "pc/runtime/runtime.h"

namespace {

HostFileIdentity IdentityOf(const CommandFile& file) {
    if (file.Path == "-") return IdentifyStandardStream(file.Output);
    return IdentifyHostFile(file.Path);
}

}  // namespace

std::optional<std::string> FindClash(std::span<const CommandFile> files) {
    std::vector<HostFileIdentity> identities;
    identities.reserve(files.size());
    // Identities are taken once per file, so identities[i] belongs to files[i] in every pair
    // below.
    for (const CommandFile& file : files) identities.push_back(IdentityOf(file));
    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t j = i + 1; j < files.size(); ++j) {
            const CommandFile &a = files[i], &b = files[j];
            if (a.SharedWith != 0 && a.SharedWith == b.SharedWith) continue;
            // Standard input is read once; a terminal named twice is still one stream.
            bool bothStandard = a.Path == "-" && b.Path == "-" && a.Output == b.Output;
            if (!bothStandard && !SameHostIdentity(identities[i], identities[j])) continue;
            // A file may be read twice; a stream only once.
            if (!bothStandard && !a.Output && !b.Output && identities[i].Regular) continue;
            std::string name = a.Path == "-" ? (a.Output ? "standard output" : "standard input") : PrintableText(a.Path);
            return name + ": " + b.Role + " would be " + a.Role + " itself; nothing written";
        }
    }
    return std::nullopt;
}

std::string ShownOutput(const std::string& path) { return path == "-" ? "standard output" : PrintableText(path); }

std::string OutputErrorText(int error) {
    if (error == EFBIG) return "the file size limit does not leave room for it";
    return HostErrorText(error);
}

CommandOutputs::~CommandOutputs() {
    // Handles still set here belong to files prepared before Write stopped early; streams and
    // placed files hold -1.
    for (Output& output : outputs_)
        if (output.Handle >= 0) AbandonHostFile(output.Handle);
}

void CommandOutputs::Add(std::string path, std::vector<uint8_t> bytes, bool mayReplace) {
    Output output;
    // The path is examined before the next line moves from it.
    output.Stream = path == "-" || HostPathIsStream(path);
    output.Path = std::move(path);
    output.Bytes = std::move(bytes);
    output.MayReplace = mayReplace;
    outputs_.push_back(std::move(output));
}

std::optional<CommandOutputs::Failure> CommandOutputs::Write() {
    for (size_t i = 0; i < outputs_.size(); ++i) {
        Output& output = outputs_[i];
        if (output.Stream) continue;
        if (int error = PrepareHostFile(output.Path, output.Bytes, output.MayReplace, output.Handle); error != 0)
            return Failure{i, error};
    }
    // Bytes sent to a stream cannot be taken back, so streams wait until every file is prepared,
    // and a stream that fails still stops the files from being placed.
    for (size_t i = 0; i < outputs_.size(); ++i) {
        Output& output = outputs_[i];
        if (!output.Stream) continue;
        int error = WriteHostStream(output.Path, output.Bytes);
        if (error == 0 && output.Path == "-") error = CloseStandardOutput();
        if (error != 0) return Failure{i, error};
    }
    for (size_t i = 0; i < outputs_.size(); ++i) {
        Output& output = outputs_[i];
        if (output.Handle < 0) continue;
        int error = PlaceHostFile(output.Handle);
        // Cleared before the error is tested, so the destructor will not abandon a handle already
        // passed to PlaceHostFile.
        output.Handle = -1;
        if (error != 0) return Failure{i, error};
    }
    return std::nullopt;
}
