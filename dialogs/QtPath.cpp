#include "dialogs/QtPath.h"

#include <QByteArray>
#include <QFile>

#include <vector>

namespace {

QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

struct TSequence {
    unsigned char FirstLead, LastLead;
    std::size_t Length;
    unsigned char SecondLow, SecondHigh; // the range of the byte after the lead
};

// The well-formed byte sequences of UTF-8, the file system's encoding on this platform.
constexpr TSequence Sequences[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

// The bytes of the encoded character that `text` starts with; 0 when it starts with none.
std::size_t CharacterBytes(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (byte(0) < 0x80) return 1;
    for (const TSequence& s : Sequences) {
        if (byte(0) < s.FirstLead || byte(0) > s.LastLead) continue;
        if (text.size() < s.Length || byte(1) < s.SecondLow || byte(1) > s.SecondHigh) return 0;
        for (std::size_t i = 2; i < s.Length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
        return s.Length;
    }
    return 0;
}

// Where a shown piece ends: in the text's bytes and in the shown characters.
struct TBoundary {
    std::size_t Bytes;
    qsizetype Characters;
};

// Every boundary between shown pieces, the start and the end included.
std::vector<TBoundary> Boundaries(std::string_view text) {
    std::vector<TBoundary> boundaries{{0, 0}};
    std::size_t at = 0;
    qsizetype shown = 0;
    while (at < text.size()) {
        const std::size_t length = CharacterBytes(text.substr(at));
        shown += length == 0 ? 1 : QFile::decodeName(Bytes(text.substr(at, length))).size();
        at += length == 0 ? 1 : length;
        boundaries.push_back({at, shown});
    }
    return boundaries;
}

} // namespace

QString PathToQ(std::string_view path) {
    return QFile::decodeName(Bytes(path));
}

std::optional<std::string> PathFromQ(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    if (path.contains(QChar::ReplacementCharacter) || QFile::decodeName(bytes) != path) return std::nullopt;
    return bytes.toStdString();
}

QString PathRefusal(const QString& path) {
    return "\"" + path +
           "\" cannot be used: the file system's encoding has no bytes for part of this name, and any "
           "others would name another file. Rename it, or choose another.";
}

QString ShownText(std::string_view text) {
    QString shown;
    std::size_t run = 0; // start of the characters not yet shown
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = CharacterBytes(text.substr(at));
        if (length != 0) {
            at += length;
            continue;
        }
        shown += QFile::decodeName(Bytes(text.substr(run, at - run)));
        shown += QChar::fromLatin1(text[at]);
        run = ++at;
    }
    return shown + QFile::decodeName(Bytes(text.substr(run)));
}

std::string ShownCut(std::string_view text, qsizetype head, qsizetype tail, std::string_view between) {
    const std::vector<TBoundary> boundaries = Boundaries(text);
    const qsizetype total = boundaries.back().Characters;
    std::size_t headEnd = 0;
    for (const TBoundary& b : boundaries)
        if (b.Characters <= head) headEnd = b.Bytes;
    std::size_t tailStart = text.size();
    for (auto b = boundaries.rbegin(); b != boundaries.rend(); ++b)
        if (total - b->Characters <= tail && b->Bytes >= headEnd) tailStart = b->Bytes;
    return std::string(text.substr(0, headEnd)) + std::string(between) + std::string(text.substr(tailStart));
}
