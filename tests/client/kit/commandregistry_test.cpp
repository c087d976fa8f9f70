/*
 * Exercises a registry that ties command names to callbacks. Lookup is case-sensitive, and Run
 * passes the caller's context to the callback and returns whether the name was known. Registering
 * a name again replaces its callback, and an exception thrown by a callback ends up as an error
 * box instead of leaving Run.
 */
#include "commandregistry.h"
#include "msgboxrecorder.h"
#include "qtapp.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(CommandRegistry, RunsTheNamedCommandAndIgnoresUnknownNames) {
    ensureQtApp();
    CommandRegistry commands;
    CommandContext seen;
    int runs = 0;
    commands.Register("actChonNamExecute", [&](const CommandContext& c) {
        seen = c;
        ++runs;
    });
    EXPECT_TRUE(commands.Contains("actChonNamExecute"));
    EXPECT_FALSE(commands.Contains("actchonnamexecute"));
    EXPECT_TRUE(commands.Run("actChonNamExecute", {nullptr, nullptr, "Chọn năm làm việc", 108010}));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen.caption, "Chọn năm làm việc");
    EXPECT_EQ(seen.id, 108010);
    EXPECT_FALSE(commands.Run("Action18Execute", {}));

    commands.Register("actChonNamExecute", [&](const CommandContext&) { runs += 10; });
    commands.Run("actChonNamExecute", {});
    // 1 + 10 = 11 shows that the second callback alone ran; had the first been kept beside it, the
    // counter would be 12.
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(commands.Methods(), QStringList{"actChonNamExecute"});
}

TEST(CommandRegistry, AFailingCommandIsShownNotSwallowed) {
    ensureQtApp();
    CommandRegistry commands;
    commands.Register("KiemTraSL", [](const CommandContext&) { throw std::runtime_error("Mất kết nối"); });
    MsgBoxRecorder messages;
    // True means that the name was found, not that the command succeeded: the callback throws
    // here.
    EXPECT_TRUE(commands.Run("KiemTraSL", {}));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].text, "Mất kết nối");
    EXPECT_EQ(messages.requests[0].dialogType, MsgType::Error);
}

} // namespace
