#pragma once
// Texts other than file names (QtPath.h) cross into Qt here: one byte is one Latin-1 character,
// both ways.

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

// A stored caption in Qt's form. "&" marks the access key and "&&" stands for one "&", as in Qt; an
// "&" before a blank or at the end marks no key, so it shows as itself.
inline QString CaptionText(std::string_view stored) {
    QString caption;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const bool ampersand = stored[i] == '&';
        if (ampersand && i + 1 < stored.size() && stored[i + 1] == '&') {
            caption += QStringLiteral("&&");
            ++i;
        } else if (ampersand && (i + 1 == stored.size() || stored[i + 1] == ' ')) {
            caption += QStringLiteral("&&");
        } else {
            caption += QChar::fromLatin1(stored[i]);
        }
    }
    return caption;
}
