#pragma once
// Texts cross into Qt here: one byte is one Latin-1 character, both ways.

#include <QString>

#include <string>
#include <string_view>

inline QString ToQ(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Characters above FFh have no byte; they become '?'.
inline std::string FromQ(const QString& text) {
    return text.toLatin1().toStdString();
}
