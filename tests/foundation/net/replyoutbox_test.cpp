/*
 * Drives one ReplyOutbox with a cap of 1000 bytes and keeps a plain string as the model of what
 * must come out. The push helper grows the outbox and the model together; take copies from the
 * front and then pops, and the two strings must match once the outbox is drained. The folder is
 * looked at as soon as the cap is passed.
 */
#include "replyoutbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(ReplyOutboxTest, KeepsTheOrderAcrossMemoryAndFileHoldingLittleInMemoryAndNoNamedFile) {
    const fs::path folder = fs::temp_directory_path() / ("zared4-outbox-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    constexpr std::size_t kCap = 1000;
    ReplyOutbox outbox(folder.string(), kCap);
    std::string expected;
    std::size_t mostInMemory = 0;
    // Pieces small and large, pushed while part of what came before is taken, a piece at a time.
    auto push = [&](std::size_t size, char first) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(first + i % 13);
        outbox.push(bytes);
        expected += bytes;
        mostInMemory = std::max(mostInMemory, outbox.inMemory());
    };
    std::string taken;
    auto take = [&](std::size_t most) {
        const std::string_view piece = outbox.front();
        // The front may be shorter than what is asked for, so the same clipped count goes to the
        // copy and to pop.
        const std::size_t count = std::min(most, piece.size());
        taken.append(piece.substr(0, count));
        outbox.pop(count);
    };
    push(600, 'a');
    push(300, 'b');
    push(5000, 'c'); // over the cap: from here on the file
    EXPECT_TRUE(fs::is_empty(folder)) << "the file has no name";
    push(10, 'd');
    take(200);
    EXPECT_EQ(outbox.front().substr(0, 1), std::string_view(expected).substr(200, 1))
        << "the rest comes again";
    push(300 * 1024, 'e');
    for (int more = 0; !outbox.empty(); ++more) {
        take(700);
        // New pieces arrive while draining goes on; the bound on rounds lets the loop end.
        if (more % 50 == 0 && more < 1000)
            push(50, 'f');
    }
    EXPECT_EQ(taken, expected);
    EXPECT_LE(mostInMemory, kCap + 256 * 1024) << "the cap and one piece read back from the file";
    push(100, 'g');
    outbox.clear();
    EXPECT_TRUE(outbox.empty());
    EXPECT_TRUE(outbox.front().empty());
    fs::remove_all(folder);
}
