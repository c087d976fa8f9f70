/*
 * Checks the limits that keep one client from taking up the server: the quota on unfinished
 * requests, and the reading of the configured limits. The quota test holds places in a vector and
 * gives them back one by one, so the order of its steps decides which cap is hit. The second test
 * reads the limits from a temporary server.conf, then compares the built-in defaults with the
 * shipped file and the manual.
 */
#include "installationsettings.h"
#include "servinglimits.h"
#include "streamquota.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Fills in a session by hand, with no registry or log-on, giving just the token, unit and user
// name that tell sessions and users apart here.
std::unique_ptr<ServerSession> sessionOf(const std::string& token, const std::string& unit,
                                         const std::string& user) {
    auto session = std::make_unique<ServerSession>();
    session->info.token = token;
    session->info.unit = unit;
    session->info.userName = user;
    return session;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// With caps of 2 per session and 3 per user, the first session fills its own cap, then the second
// session takes the user's last place.
TEST(StreamQuotaTest, ASessionAndAUserHoldTheirCapsOthersGoOnAndRefusalsAreLoggedOnce) {
    std::vector<std::string> lines;
    StreamQuota quota(2, 3, [&](const std::string& line) { lines.push_back(line); });
    const auto firstSession = sessionOf("t1", "DV1", "KT"), secondSession = sessionOf("t2", "DV1", "KT");
    // Same name, another unit: another user.
    const auto elsewhereSession = sessionOf("t3", "DV2", "KT");
    const ServerSession &first = *firstSession, &second = *secondSession, &elsewhere = *elsewhereSession;

    // The places must be kept, since a request counts for as long as its place is held.
    std::vector<StreamQuota::Place> places{quota.enter(first), quota.enter(first)};
    try {
        quota.enter(first);
        ADD_FAILURE() << "a third request of one session";
    } catch (const StreamQuota::Refused& refused) {
        EXPECT_STREQ(refused.what(),
                     "Phiên làm việc đã có đủ 2 yêu cầu đang chạy hoặc chưa nhận xong kết quả; "
                     "hãy chờ các yêu cầu đó xong rồi thử lại.");
    }
    places.push_back(quota.enter(second));
    try {
        // This session holds only one of its two places, so it is the user's cap that refuses: 2 +
        // 1 are already taken.
        quota.enter(second);
        ADD_FAILURE() << "a fourth request of one user";
    } catch (const StreamQuota::Refused& refused) {
        EXPECT_NE(std::string(refused.what()).find("Người dùng KT đã có đủ 3 yêu cầu"), std::string::npos)
            << refused.what();
    }
    places.push_back(quota.enter(elsewhere));

    // A place given back (by its last holder) is a place to take.
    StreamQuota::Place copy = places.front();
    // The copy still holds the place, so erasing it from the vector frees nothing and the next
    // entry is refused. After the reset the user holds 2 of 3 and can enter again.
    places.erase(places.begin());
    EXPECT_THROW(quota.enter(second), StreamQuota::Refused);
    copy.reset();
    EXPECT_NO_THROW(places.push_back(quota.enter(second)));

    ASSERT_EQ(lines.size(), 1u) << "three refusals in a minute, one line";
    // The line was written at the first refusal, so it counts 1 and names the session's cap, not
    // the user's.
    EXPECT_EQ(lines.front(),
              "Giới hạn yêu cầu: từ chối 1 yêu cầu vì phiên làm việc đã có 2 yêu cầu chưa xong; "
              "nhiều nhất từ DV1/KT (1).");
}

TEST(ServingLimitsTest, ServerConfSetsEachLimitShowsItsDefaultAndTheManualTellsIt) {
    const fs::path dir = fs::temp_directory_path() / ("zared4-limits-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path defaults = dir / "server.conf";
    std::ofstream(defaults) << "server.streams.session=3\nserver.streams.user=12\nserver.reply.stall=45\n"
                               "server.connection.sessionless=20\nserver.connections.address=64\n";
    // Set outright so that a umask leaving group write on cannot get the defaults file refused.
    fs::permissions(defaults, fs::perms(0644));
    {
        InstallationSettings settings((dir / "zared4.conf").string(), defaults.string());
        const ServingLimits limits = ServingLimits::read(settings);
        EXPECT_EQ(limits.streamsPerSession, 3u);
        EXPECT_EQ(limits.streamsPerUser, 12u);
        EXPECT_EQ(limits.replyStall, std::chrono::seconds(45));
        EXPECT_EQ(limits.sessionless, std::chrono::seconds(20));
        EXPECT_EQ(limits.connectionsPerAddress, 64u);
        // Goes into the service's own file, which outranks the 45 in server.conf. Text that is no
        // number makes the whole read throw instead of falling back to a default.
        settings.setValue(ServingLimits::kReplyStall, "nửa phút");
        EXPECT_THROW(ServingLimits::read(settings), std::runtime_error);
    }
    fs::remove_all(dir);

    // The shipped file shows every key with its default, commented out; the manual names each key.
    const ServingLimits defaultLimits;
    const std::string shipped = readAll(fs::path(ZARED4_SOURCE_DIR) / "packaging" / "server.conf");
    const std::string manual = readAll(fs::path(ZARED4_SOURCE_DIR) / "packaging" / "zared4-server.8");
    // Counts and seconds are brought to one type so that a single loop can print and compare them.
    const std::pair<const char*, long long> keys[] = {
        {ServingLimits::kStreamsPerSession, static_cast<long long>(defaultLimits.streamsPerSession)},
        {ServingLimits::kStreamsPerUser, static_cast<long long>(defaultLimits.streamsPerUser)},
        {ServingLimits::kReplyStall, defaultLimits.replyStall.count()},
        {ServingLimits::kSessionless, defaultLimits.sessionless.count()},
        {ServingLimits::kConnectionsPerAddress, static_cast<long long>(defaultLimits.connectionsPerAddress)},
    };
    for (const auto& [key, value] : keys) {
        // The closing line break keeps a default from matching a longer number that starts with
        // the same digits.
        EXPECT_NE(shipped.find("\n#" + std::string(key) + "=" + std::to_string(value) + "\n"),
                  std::string::npos)
            << key;
        // Only the key's name is looked for, so the manual's wording and any value it gives are
        // not checked here.
        EXPECT_NE(manual.find(key), std::string::npos) << key;
    }
}
