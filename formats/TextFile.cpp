#include "formats/TextFile.h"

#include "model/AtomicFile.h"
#include "model/Exceptions.h"

#include <cstring>

namespace {

const std::string TooLarge = "larger than " + std::to_string(MaxTextFileSize >> 20) + " MiB";

// Why the file cannot be read, in the loader's words; empty when it can.
std::string ProblemOf(const TFileRead& read) {
    switch (read.Result) {
    case fr_ok:
        return "";
    case fr_not_regular:
        return "not a regular file";
    case fr_too_large:
        return TooLarge;
    case fr_missing:
    case fr_cannot_open:
    case fr_cannot_read:
        break;
    }
    return std::strerror(read.Error);
}

} // namespace

std::string ReadTextFile(const std::string& fileName) {
    TFileRead read = ReadRegularFile(fileName, MaxTextFileSize);
    if (const std::string problem = ProblemOf(read); !problem.empty())
        throw EFileLoader("Cannot read file \"" + fileName + "\": " + problem);
    return std::move(read.Contents);
}

TLines SplitLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    TLines lines;
    const char* const end = text.data() + text.size();
    const char* start = text.data();
    while (start < end) {
        const char* stop = start;
        while (stop < end && *stop != '\r' && *stop != '\n')
            ++stop;
        lines.emplace_back(start, static_cast<std::size_t>(stop - start));
        if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n') ++stop;
        start = stop + 1;
    }
    return lines;
}
