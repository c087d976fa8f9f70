// What an office does to its server at once: many accountants starting together, and one logged-on user's
// malformed frame, which must not cost the server more than its operation can need.
#include "appserverconnection.h"
#include "framecodec.h"
#include "pgconnection.h"
#include "processmemory.h"
#include "quickpasswordhash.h"
#include "servermessages.h"
#include "testappserver.h"
#include "testcluster.h"
#include "tlschannel.h"
#include "tlscontext.h"
#include "wireerror.h"
#include "wirekey.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The burst measures the wire and the log-on, not how long fifty hashes of the program's own cost take on a
// machine that runs the rest of the suite beside it.
class OfficeLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        PgConnection admin(db_.superuserConninfo());
        admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'SỞ A')");
        admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('DV1', 'KT', $1)",
                   {quickPasswordHash("đúng")});
    }

    TestDatabase db_;
    TestAppServer server_{db_};
};

void putLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

TEST_F(OfficeLoadTest, FiftyClientsFromOneAddressAllLogOn) {
    std::atomic<int> loggedOn{0};
    std::vector<std::string> failures(50);
    std::vector<std::thread> clients;
    for (int i = 0; i < 50; ++i)
        clients.emplace_back([&, i] {
            try {
                AppServerConnection c;
                c.connect(server_.endpoint());
                c.logon("DV1", "KT", "đúng");
                ++loggedOn;
            } catch (const std::exception& e) {
                failures[static_cast<std::size_t>(i)] = e.what();
            }
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(loggedOn, 50);
    for (const auto& f : failures)
        EXPECT_EQ(f, "");
}

TEST_F(OfficeLoadTest, AOneMegabyteFrameClaimingTheWholeCapCostsUnderSixtyFourMegabytes) {
    TlsContext context(TlsContext::Role::Client, WireKey::fromPassPhrase(TestAppServer::kPassPhrase));
    auto channel = TlsChannel::connect("127.0.0.1", server_.endpoint().port, context,
                                       std::chrono::steady_clock::now() + 60s);
    const FrameCodec codec;
    channel->sendEncoded(codec.encode(Frame{WireOp::Logon, 0, 1,
                                            ServerMessages::toString(ServerMessages::encode(
                                                ServerMessages::LogonRequest{"DV1", "KT", "đúng"}))}),
                         std::chrono::steady_clock::now() + 60s);
    auto reply = channel->receiveFrame(codec, std::chrono::steady_clock::now() + 60s);
    ASSERT_TRUE(reply && !reply->isError());

    // 1 MiB of LZ4 body that says it unpacks to 256 MiB, as a RESOLVE: a logged-on user's largest
    // ordinary request.
    const std::uint32_t claimed = 256u << 20;
    const std::string block((1u << 20) + (64u << 10), '\x1f');
    std::string frame;
    putLe(frame, FrameCodec::kHeaderSize + 4 + block.size(), 4);
    putLe(frame, static_cast<std::uint16_t>(WireOp::Resolve), 2);
    putLe(frame, FrameFlag::Compressed, 2);
    putLe(frame, 2, 8);
    putLe(frame, claimed, 4);
    frame += block;

    const long before = memoryMiB();
    resetPeakMemory();
    bool answered = false;
    try {
        channel->sendEncoded(frame, std::chrono::steady_clock::now() + 60s);
        answered = channel->receiveFrame(codec, std::chrono::steady_clock::now() + 60s).has_value();
    } catch (const WireError&) {
        // the server hung up during the send
    }
    EXPECT_FALSE(answered) << "the server hangs up on such a frame";
    EXPECT_LT(peakMemoryMiB() - before, 64);
}
