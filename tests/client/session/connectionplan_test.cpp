/*
 * Checks which server a client tries first and second, and how entries are split from and picked
 * out of lists. The random source is passed in as a function, so each case fixes its numbers and
 * expects one exact result. For an internet plan the draws are used in order: server and port of
 * the first try, then server and port of the second. A single-machine first try uses none, leaving
 * them to the internet server behind it.
 */
#include "connectionplan.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>

namespace {

// Draws that come out in the given order, then repeat the last one.
ConnectionPlan::Draw draws(std::vector<std::int64_t> values) {
    // The counter is shared because copying the returned function must not restart the sequence.
    // The list needs at least one value, since the index is capped at size minus one.
    auto next = std::make_shared<std::size_t>(0);
    return [values, next] {
        const auto v = values[std::min(*next, values.size() - 1)];
        ++*next;
        return v;
    };
}

using Attempt = ConnectionPlan::Attempt;
using Kind = ConnectionPlan::Kind;

} // namespace

TEST(ConnectionPlan, ChoosesLanInternetOrSingleMachine) {
    struct Case {
        const char* name;
        ConnectionPlan::Inputs in;
        std::vector<std::int64_t> draws;
        Kind kind;
        Attempt first;
        // Empty when the plan has no second try.
        std::optional<Attempt> second;
    };
    const std::vector<std::string> two = {"203.0.113.1", "203.0.113.2"};
    // Worked example, the drawn internet case with 1, 3, 7, 2: 1 picks the second server and 3
    // gives port 6161 + 3 = 6164. The second try takes the other server, whatever the 7 says, and
    // 2 gives port 6163.
    const std::vector<Case> cases = {
        {"LAN server: one host, no second try",
         {true, " 192.168.1.20 ", 6262, two, "203.0.113.1"},
         {0},
         Kind::Lan,
         {"192.168.1.20", 6262, 1},
         {}},
        {"LAN wins even when nothing was requested",
         {true, "lan", 6262, {}, ""},
         {0},
         Kind::Lan,
         {"lan", 6262, 1},
         {}},
        {"internet: drawn server and port, then the other server on another port",
         {false, "", 0, two, "203.0.113.1"},
         {1, 3, 7, 2},
         Kind::Internet,
         {"203.0.113.2", 6164, 1},
         Attempt{"203.0.113.1", 6163, 1}},
        {"negative draws count by their size",
         {false, "", 0, two, "203.0.113.1"},
         {-1, -4, 0, 0},
         Kind::Internet,
         {"203.0.113.2", 6165, 1},
         Attempt{"203.0.113.1", 6161, 1}},
        {"the other port skips the one just tried",
         {false, "", 0, two, "x"},
         {0, 0, 0, 0},
         Kind::Internet,
         {"203.0.113.1", 6161, 1},
         Attempt{"203.0.113.2", 6162, 1}},
        {"two equal entries: the second try keeps the server instead of looping",
         {false, "", 0, {"203.0.113.9", " 203.0.113.9"}, "x"},
         {0, 0, 5, 0},
         Kind::Internet,
         {"203.0.113.9", 6161, 1},
         Attempt{"203.0.113.9", 6162, 1}},
        {"a single internet server",
         {false, "", 0, {"203.0.113.9"}, "x"},
         {0, 4, 0, 3},
         Kind::Internet,
         {"203.0.113.9", 6165, 1},
         Attempt{"203.0.113.9", 6164, 1}},
        // The in-process server is the user's own socket, never a port that another user could take.
        {"no internet server: single machine",
         {false, "", 0, {}, "203.0.113.1", "/run/user/1000/zared4/appserver-7.sock"},
         {0},
         Kind::SingleMachine,
         {"/run/user/1000/zared4/appserver-7.sock", 0, 5},
         {}},
        {"nothing requested: single machine, then an internet server",
         {false, "", 0, two, "", "/run/user/1000/zared4/appserver-7.sock"},
         {1, 2},
         Kind::SingleMachine,
         {"/run/user/1000/zared4/appserver-7.sock", 0, 5},
         Attempt{"203.0.113.2", 6163, 1}},
        {"loopback requested",
         {false, "", 0, {}, " 127.0.0.1 ", "/tmp/zared4-0/appserver-9.sock"},
         {0},
         Kind::SingleMachine,
         {"/tmp/zared4-0/appserver-9.sock", 0, 5},
         {}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh draw function, so its sequence starts at the first number.
        const auto plan = ConnectionPlan::Make(c.in, draws(c.draws));
        EXPECT_EQ(plan.kind, c.kind) << c.name;
        EXPECT_EQ(plan.first, c.first) << c.name << ": " << plan.first.host << ":" << plan.first.port;
        EXPECT_EQ(plan.second, c.second) << c.name;
    }
}

TEST(ConnectionPlan, PicksAnotherUpdateBaseOrTheSameWhenAllAreEqual) {
    const std::vector<std::string> bases = {"http://a:82", "http://b:82"};
    // With false the current entry is excluded, so no draw, large or negative, may bring it back.
    for (std::int64_t d : {0, 1, 2, 3, -7})
        EXPECT_EQ(ConnectionPlan::PickEntry(bases, false, "http://a:82", draws({d})), "http://b:82");
    // No different entry exists here; the call must return the same one instead of searching
    // forever.
    EXPECT_EQ(ConnectionPlan::PickEntry({"http://a:82", "http://a:82"}, false, "http://a:82", draws({1})),
              "http://a:82");
    EXPECT_EQ(ConnectionPlan::PickEntry({}, true, "", draws({0})), "");
    // The smallest 64-bit number has no positive counterpart, so plain negation would overflow.
    // Its size, 2^63, is even and therefore picks index 0 of two.
    EXPECT_EQ(ConnectionPlan::PickEntry(bases, true, "", draws({std::numeric_limits<std::int64_t>::min()})),
              "http://a:82");
    // Blanks around entries are trimmed, and empty entries, also after the last comma, are
    // dropped.
    EXPECT_EQ(ConnectionPlan::SplitList(" 203.0.113.1, ,203.0.113.2 ,"),
              (std::vector<std::string>{"203.0.113.1", "203.0.113.2"}));
}
