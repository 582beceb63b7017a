#include "model/MemoryImage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EISPException& e) {
        EXPECT_EQ(e.Source, "");
        EXPECT_EQ(e.Hint, "");
        return e.Message;
    }
    return "<no exception>";
}

} // namespace

TEST(HexList, NewBufferIsEmptyAndRefusesEveryAccess) {
    THexList b;
    EXPECT_EQ(b.Size(), 0u);
    EXPECT_EQ(b.LastUsedAddress(), -1);
    EXPECT_EQ(b.UsedSize(), 0u);
    EXPECT_EQ(b.GetFileName(), "");
    EXPECT_EQ(MessageOf([&] { b.GetValue(0); }), "THexList:GetValue:00000000 out of range");
    EXPECT_EQ(MessageOf([&] { b.SetStatus(0, ps_read); }), "Set Status of Address: 00000000 out of range");
}

TEST(HexList, BoundMessages) {
    THexList b;
    b.SetSize(64);
    EXPECT_EQ(MessageOf([&] { b.GetValue(64); }), "THexList:GetValue:00000040 out of range");
    EXPECT_EQ(MessageOf([&] { b.SetValue(static_cast<std::uint32_t>(-1), 1); }),
              "Set Value of Address: FFFFFFFF out of range");
    EXPECT_EQ(MessageOf([&] { b.GetStatus(100); }), "Get Status of Address: 00000064 out of range");
    EXPECT_EQ(MessageOf([&] { b.SetStatus(64, ps_read); }), "Set Status of Address: 00000040 out of range");
    b.SetValue(63, 0x12);
    EXPECT_EQ(b.GetValue(63), 0x12);
    EXPECT_EQ(b.GetStatus(63), ps_normal);
}

TEST(HexList, UsedSizes) {
    struct Case {
        std::uint32_t size;
        std::vector<std::uint32_t> written;
        std::int64_t last;
        std::uint32_t used;
    };
    const Case cases[] = {
        {64, {}, -1, 0},
        {64, {0x25}, 0x2F, 0x26},
        {64, {0}, 0x0F, 1},
        {64, {3, 63}, 63, 64},
        // A size that is not a multiple of 16 never yields an address past the end.
        {20, {18}, 19, 19},
    };
    for (const Case& c : cases) {
        THexList b;
        b.SetSize(c.size);
        for (auto a : c.written)
            b.SetValue(a, 0x00);
        EXPECT_EQ(b.LastUsedAddress(), c.last) << c.size;
        EXPECT_EQ(b.UsedSize(), c.used) << c.size;
    }
}

TEST(HexList, SetSizeClearsAndMarkAllFailedKeepsData) {
    THexList b;
    b.SetSize(32);
    b.SetValue(5, 0x55);
    b.SetStatus(5, ps_verified);
    b.MarkAllFailed();
    EXPECT_EQ(b.GetValue(5), 0x55);
    for (std::uint32_t a = 0; a < 32; ++a)
        EXPECT_EQ(b.GetStatus(a), ps_failed);
    b.SetSize(32);
    EXPECT_EQ(b.GetValue(5), 0xFF);
    EXPECT_EQ(b.GetStatus(5), ps_normal);
}

TEST(HexList, DataPtrIsBoundChecked) {
    THexList b;
    b.SetSize(256);
    std::uint8_t* page = b.DataPtr(128, 128);
    page[0] = 0xAB;
    EXPECT_EQ(b.GetValue(128), 0xAB);
    EXPECT_NO_THROW(b.DataPtr(256, 0));
    EXPECT_THROW(b.DataPtr(200, 64), EISPException);
    EXPECT_THROW(b.DataPtr(0xFFFFFFF0u, 0x20), EISPException);
}
