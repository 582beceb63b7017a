#include "dialogs/QtPath.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <vector>

namespace {

QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The most bytes one character of the file system's encoding takes (UTF-8's four).
constexpr std::size_t MaxCharacterBytes = 4;

// The bytes are whole characters of the file system's encoding: decoded and encoded again, they are
// the same bytes.
bool Encoded(std::string_view bytes) {
    const QByteArray b = Bytes(bytes);
    return QFile::encodeName(QFile::decodeName(b)) == b;
}

// The bytes of the encoded character that `text` starts with; 0 when it starts with none.
std::size_t CharacterBytes(std::string_view text) {
    for (std::size_t length = 1; length <= std::min(text.size(), MaxCharacterBytes); ++length)
        if (Encoded(text.substr(0, length))) return length;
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
