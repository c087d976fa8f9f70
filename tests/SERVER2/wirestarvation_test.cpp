// Peers that never finish a handshake or a frame hold no worker: a fresh client is served while they last.
#include "appserverconnection.h"
#include "framecodec.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "testappserver.h"
#include "tlschannel.h"
#include "tlscontext.h"
#include "twzkbmmemtable.h"
#include "wireattack.h"
#include "wireerror.h"
#include "wirekey.h"
#include "wireserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

namespace {

const char* kStatements = R"(
-- @name unitName: the unit's name
SELECT ten_cq2 FROM public.dmdv WHERE ma_dv2 = :pma_dv2
)";

TEST(WireStarvation, SilentSocketsAndHalfFramesLeaveTheServerToAFreshClient) {
    TestDatabase db;
    StatementCatalogue catalogue({kStatements});
    PgConnection admin(db.superuserConninfo());
    admin.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq2) VALUES ('DV1', 'Sở Tài chính')");
    admin.exec("INSERT INTO kveth.users(ma_dv2, username, pwhash) VALUES ('DV1', 'KT', $1)",
               {PasswordHasher::hash("đúng")});
    TestAppServer app(db, &catalogue);

    WireAttack attack(app.endpoint().port, TestAppServer::kPassPhrase);
    // Held up by the peers it would be served only as the server's time-outs dropped them, and the attack
    // renews them: a deadline far above any machine's log-on tells the two apart.
    auto served = std::async(std::launch::async, [&] {
        auto fresh = app.logOn("DV1", "KT", "đúng");
        TWzKbmMemTable t;
        t.SetStatement("unitName", catalogue.text("unitName"));
        fresh->open(t);
        return t.FieldByName("ten_cq2").asText();
    });
    const bool inTime = served.wait_for(90s) == std::future_status::ready;
    const int renewed = attack.stop();
    ASSERT_TRUE(inTime) << "the fresh client was not served while the attack lasted";
    EXPECT_EQ(served.get(), "Sở Tài chính") << renewed << " attacking peers renewed meanwhile";
}

TEST(WireStarvation, AStartedFrameThatStopsIsGivenItsTimeThenClosed) {
    TestDatabase db;
    TestAppServer app(db);
    TlsContext client(TlsContext::Role::Client, WireKey::fromPassPhrase(TestAppServer::kPassPhrase));
    auto channel =
        TlsChannel::connect("127.0.0.1", app.endpoint().port, client, std::chrono::steady_clock::now() + 60s);
    FrameCodec codec;
    const std::string frame = codec.encode(Frame{WireOp::Ping, 0, 1, std::string(4000, 'x')});
    // The server's clock for the frame starts when its first bytes arrive, after this.
    const auto start = std::chrono::steady_clock::now();
    channel->sendEncoded(frame.substr(0, 10), start + 60s);
    // The server gives the rest of the frame its time, then closes: the read sees the end, not a reply.
    bool closed = false;
    try {
        closed = !channel->receiveFrame(codec, start + 120s).has_value();
    } catch (const WireError& error) {
        closed = error.kind() == WireError::Kind::Disconnected;
    }
    EXPECT_TRUE(closed);
    EXPECT_GE(std::chrono::steady_clock::now() - start, WireServerOptions().requestReadTimeout);
}

} // namespace
