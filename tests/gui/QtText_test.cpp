#include "dialogs/QtText.h"

#include <gtest/gtest.h>

TEST(QtText, EveryByteSurvivesTheRoundTrip) {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    const QString q = ToQ(bytes);
    ASSERT_EQ(q.size(), 256);
    EXPECT_EQ(q[0xE9], QChar(0xE9));
    EXPECT_EQ(FromQ(q), bytes);
}

TEST(QtText, CharactersWithoutAByteBecomeQuestionMarks) {
    EXPECT_EQ(FromQ(QString::fromUtf8("A\u20acB")), "A?B");
}
