#include "text/TextBuffer.h"

#include <gtest/gtest.h>

namespace quorvel::text {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Refilled with texts of about the same size, the buffer keeps its memory; a large text grows it
// with little room beyond its size.
TEST(PrepareBuffer, ReusesItsMemoryForTextsOfAboutTheSameSize) {
    Text buffer;
    PrepareBuffer(buffer, 10 * kMiB);
    EXPECT_TRUE(buffer.empty());
    EXPECT_GE(buffer.capacity(), 10 * kMiB);
    EXPECT_LT(buffer.capacity(), 10 * kMiB + 10 * kMiB / 32);
    buffer.assign(10 * kMiB, 'x');
    const char* memory = buffer.data();

    for (std::size_t size : {10 * kMiB + 1, 10 * kMiB - 1000, 9 * kMiB}) {
        PrepareBuffer(buffer, size);
        EXPECT_TRUE(buffer.empty());
        buffer.assign(size, 'y');
        EXPECT_EQ(buffer.data(), memory) << size;
    }
}

TEST(PrepareBuffer, GivesBackWhatAMuchLargerTextLeft) {
    Text buffer;
    PrepareBuffer(buffer, 10 * kMiB);
    PrepareBuffer(buffer, 100);
    EXPECT_TRUE(buffer.empty());
    EXPECT_GE(buffer.capacity(), 100u);
    EXPECT_LT(buffer.capacity(), kMiB);
}

} // namespace
} // namespace quorvel::text
