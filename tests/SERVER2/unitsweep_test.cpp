// Units apart on every path. Two consolidating units share one server: A, whose users run the sweep, with its
// subordinate A1, and B with its subordinates B1 and B2. Every statement of the program's catalogue and every
// table RESOLVE may write is tried by an ordinary user and by an administrator of A, with every parameter
// naming B or one of its subordinates, before and after A lists those codes in its own catalogue of units.
//
// What comes back is compared with the same sweep over a twin database in which only B's own data differ
// (other amounts and names, one more row in every table): any difference is B's data reaching A, as a row or
// as a count. B's rows are compared by digest, taken as superuser, before and after: nothing of B may change.
#include "appserverconnection.h"
#include "datasetcodec.h"
#include "passwordhasher.h"
#include "pgconnection.h"
#include "remoteerror.h"
#include "requiredcolumns.h"
#include "servermessages.h"
#include "statementcatalogue.h"
#include "testappserver.h"
#include "testcluster.h"
#include "twzkbmmemtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <optional>
#include <regex>
#include <set>

using namespace std::chrono_literals;
using ServerMessages::toString;

namespace {

constexpr int kYear = 2025;
const std::vector<std::string> kForeignCodes = {"B", "B1", "B2"};

// What a try sends for parameters the functions read as numbers or report codes, so that the statement runs.
const std::map<std::string, Value>& usableValues() {
    static const std::map<std::string, Value> values = {
        {"pnam", Value(std::int64_t{kYear})}, {"pqui", Value(std::int64_t{0})},
        {"ppid", Value(std::int64_t{50})},    {"ptinh_sl", Value(std::int64_t{1})},
        {"pbactk", Value(std::int64_t{3})},   {"ploai_bc", Value(std::int64_t{1})},
        {"ploai_dv", Value(std::int64_t{0})}, {"pma_bc", Value(std::string("B01TC"))}};
    return values;
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One database of the two and its server.
class UnitWorld {
public:
    explicit UnitWorld(bool variant) : variant_(variant) {
        seed();
        // Few database connections: four sweeps of two twins run beside the rest of the suite.
        ApplicationServerOptions options;
        options.port = 0;
        options.passPhrase = TestAppServer::kPassPhrase;
        options.databaseConninfo = db_.appConninfo();
        options.poolSize = 3;
        server_ = std::make_unique<ApplicationServer>(options);
        server_->start();
    }

    // Logged on when first asked for: each log-on costs a slow password check.
    AppServerConnection& user(bool administrator) {
        auto& connection = administrator ? administrator_ : ordinary_;
        if (!connection) {
            connection = logOn(administrator ? "QT" : "KT");
            // The log-on stamped the user; nothing of the sweep may differ between the twins but B's data.
            admin_.exec(
                "UPDATE kveth.users SET ngay_doimk = TIMESTAMPTZ '2025-01-01 00:00+07' WHERE ma_dv2 = 'A'");
        }
        return *connection;
    }
    PgConnection& superuser() { return admin_; }

    // The rows of `table` of B and of its subordinates, as one digest.
    std::string digestOfB(const std::string& table) {
        return admin_
            .scalar("SELECT md5(coalesce(string_agg(t::text, '|' ORDER BY t::text), '')) FROM " + table +
                    " t WHERE ma_dv2 IN ('B', 'B1', 'B2')")
            .value_or("");
    }

    // Every row of B and of its subordinates, as one text.
    std::string digestOfB() {
        auto tables =
            admin_.exec("SELECT table_schema || '.' || table_name FROM information_schema.columns "
                        "WHERE column_name = 'ma_dv2' AND table_schema IN ('kveth', 'expdv', 'public') "
                        "ORDER BY 1");
        std::string digest;
        for (int i = 0; i < tables.rows(); ++i)
            digest += tables.value(i, 0) + "=" + digestOfB(tables.value(i, 0)) + ";";
        return digest;
    }

    // The reply to one request, or the error the server gave.
    std::string ask(bool administrator, WireOp op, const std::string& payload) {
        try {
            return user(administrator).call(op, payload, 60s);
        } catch (const RemoteError& e) {
            return std::string("!") + e.what();
        }
    }

private:
    std::unique_ptr<AppServerConnection> logOn(const std::string& user) {
        auto c = std::make_unique<AppServerConnection>();
        c->connect({"127.0.0.1", server_->port(), TestAppServer::kPassPhrase});
        c->logon("A", user, "đúng");
        return c;
    }

    // One salted hash serves both twins: each costs a slow hashing.
    static const std::string& passwordHash() {
        static const std::string hash = PasswordHasher::hash("đúng");
        return hash;
    }

    void seed() {
        const std::string year = std::to_string(kYear);
        admin_.exec("INSERT INTO public.dmdv(ma_dv2, ten_cq1, ten_cq2) VALUES ('A', 'BỘ A', 'SỞ A'), "
                    "('B', 'BỘ B', 'SỞ B'), ('A1', 'SỞ A', 'TRƯỜNG A1'), ('B1', 'SỞ B', 'TRƯỜNG B1'), "
                    "('B2', 'SỞ B', 'TRƯỜNG B2')");
        admin_.exec("INSERT INTO kveth.users(ma_dv2, username, ho_ten, useradmin, pwhash) VALUES "
                    "('A', 'KT', 'Kế toán A', 0, $1), ('A', 'QT', 'Quản trị A', 1, $1), "
                    "('B', 'KT', 'Kế toán B', 1, $1)",
                    {passwordHash()});
        // Every table that keeps rows of a consolidating unit gets B's.
        auto tables =
            admin_.exec("SELECT c.table_schema || '.' || c.table_name FROM information_schema.columns c "
                        "JOIN information_schema.tables t USING (table_schema, table_name) WHERE "
                        "c.column_name = 'ma_dv2' "
                        "AND c.table_schema IN ('kveth', 'expdv') AND t.table_type = 'BASE TABLE' "
                        "AND c.table_name NOT IN ('users', 'phienlv') ORDER BY 1");
        for (int i = 0; i < tables.rows(); ++i)
            for (int copy = 1; copy <= (variant_ ? 2 : 1); ++copy)
                insertRequiredColumns(admin_, tables.value(i, 0), "B", copy);
        // Catalogues, statements, a trial balance, deposits and map sets that the functions really read.
        for (const char* unit : {"A", "B"}) {
            admin_.exec(
                "INSERT INTO kveth.dmtk(ma_dv2, nam, ma_hieu, loai_tk, trong_bang) VALUES ($1, $2, '111', "
                "'C', 1) ON CONFLICT DO NOTHING",
                {unit, year});
            admin_.exec(
                "INSERT INTO kveth.dmlk(ma_dv2, nam, ma_hieu) VALUES ($1, $2, '070071') ON CONFLICT DO "
                "NOTHING",
                {unit, year});
            admin_.exec(
                "INSERT INTO kveth.dmmucchi(ma_dv2, nam, ma_hieu) VALUES ($1, $2, '6000') ON CONFLICT DO "
                "NOTHING",
                {unit, year});
        }
        admin_.exec(
            "INSERT INTO kveth.dmdv(ma_dv2, nam, ma_hieu, ten_hieu) VALUES ('A', $1, 'A1', 'TRƯỜNG A1'), "
            "('B', $1, 'B1', 'TRƯỜNG B1'), ('B', $1, 'B2', 'TRƯỜNG B2')",
            {year});
        for (const auto& [receiver, sender] :
             {std::pair{"A", "A1"}, std::pair{"B", "B1"}, std::pair{"B", "B2"}})
            deposit(receiver, sender, receiver == std::string("B") && variant_ ? 2 : 1);
        admin_.exec("SELECT kveth.pinsertb01tc('B', $1, 0, 'B1'), kveth.pinsertb02tc('B', $1, 0, 'B1'), "
                    "kveth.pinsertcdtk('B', $1, 0, 'B1'), kveth.pinsertb03tcth('B', $1), "
                    "kveth.pinserts02bth('B', $1, 0)",
                    {year});
        admin_.exec("SELECT kveth.pinsertb01tc('A', $1, 0, 'A1')", {year});
        if (variant_)
            varyB();
        // Ids the sweep takes come from the same point in both twins.
        admin_.exec("SELECT setval('kveth.g_id', 900000)");
    }

    // What `sender` deposited for `receiver`: a trial-balance account, the first line of each statement, a
    // B01/BCQT and an F01-01 line, and a map row of each set; `lines` of each.
    void deposit(const std::string& receiver, const std::string& sender, int lines) {
        const std::string year = std::to_string(kYear);
        for (int n = 1; n <= lines; ++n) {
            const std::string amount = std::to_string(100 * n + (receiver == "B" ? 11 : 0));
            admin_.exec("INSERT INTO expdv.ecdtk(ma_dv2, ma_dv, nam, tk_dv, ten_tk, du_no1, ps_no) VALUES "
                        "($1, $2, $3, $4, 'Tiền mặt', $5, $5)",
                        {receiver, sender, year, n == 1 ? "111" : "111" + std::to_string(n), amount});
            for (const auto& [source, report] :
                 {std::pair{"eb01tc", "B01TC"}, std::pair{"eb02tc", "B02TC"}, std::pair{"eb03atc", "B03TC"},
                  std::pair{"eb03btc", "B03BTC"}, std::pair{"eb04tc", "B04TC"},
                  std::pair{"eb04atc", "B04ATC"}, std::pair{"eb05tc", "B05TC"}})
                admin_.exec(
                    std::string("INSERT INTO expdv.") + source +
                        "(ma_dv2, ma_dv, nam, ma_ct, so_dau, so_cuoi, ma_kh) SELECT $1, $2, $3, min(ma_ct), "
                        "$4, $4, $5 FROM kveth.dmmaubctc WHERE ma_bc = $6",
                    {receiver, sender, year, amount, "KH" + std::to_string(n), report});
            admin_.exec("INSERT INTO expdv.eb01qt(ma_dv2, ma_dv, nam, ma_ct, loai_khoan_dv, tien) VALUES "
                        "($1, $2, $3, '01', '070071', $4)",
                        {receiver, sender, year, amount});
            admin_.exec(
                "INSERT INTO expdv.ef0101qt(ma_dv2, ma_dv, nam, loai_kp, loai_khoan_dv, muc_dv, tong_ps) "
                "VALUES ($1, $2, $3, '01', '070071', $4, $5)",
                {receiver, sender, year, n == 1 ? "6000" : "600" + std::to_string(n), amount});
            for (const char* map : {"tk_map", "lk_map", "muc_map"})
                admin_.exec(std::string("INSERT INTO expdv.") + map +
                                "(ma_dv2, ma_dv, nam, ma_hieu_dv, rcount) VALUES ($1, $2, $3, $4, $5)",
                            {receiver, sender, year, "M" + std::to_string(n), std::to_string(n)});
        }
    }

    // Every amount and name of B's rows other than in its twin.
    void varyB() {
        auto columns = admin_.exec(
            "SELECT c.table_schema || '.' || c.table_name, c.column_name, c.data_type, "
            "c.character_maximum_length "
            "FROM information_schema.columns c JOIN information_schema.tables t USING (table_schema, "
            "table_name) "
            "WHERE c.table_schema IN ('kveth', 'expdv') AND t.table_type = 'BASE TABLE' AND c.is_nullable = "
            "'YES' "
            "AND c.data_type IN ('numeric', 'bigint', 'integer', 'smallint', 'character varying', 'text') "
            "AND EXISTS (SELECT 1 FROM information_schema.columns u WHERE u.table_schema = c.table_schema "
            "AND u.table_name = c.table_name AND u.column_name = 'ma_dv2') AND c.column_name <> 'ma_dv2'");
        for (int i = 0; i < columns.rows(); ++i) {
            const std::string column = admin_.quoteIdentifier(columns.value(i, 1));
            const bool text = columns.value(i, 2) == "character varying" || columns.value(i, 2) == "text";
            const std::string value =
                text ? "left(coalesce(" + column + ", '') || 'v', " +
                           (columns.isNull(i, 3) ? std::string("1000") : columns.value(i, 3)) + ")"
                     : "coalesce(" + column + ", 0) + 3";
            try {
                admin_.exec("UPDATE " + columns.value(i, 0) + " SET " + column + " = " + value +
                            " WHERE ma_dv2 = 'B'");
            } catch (const PgError&) {
                // a column whose rule refuses the changed value keeps its own
            }
        }
    }

    bool variant_;
    TestDatabase db_;
    PgConnection admin_{db_.superuserConninfo()};
    std::unique_ptr<ApplicationServer> server_;
    std::unique_ptr<AppServerConnection> ordinary_;
    std::unique_ptr<AppServerConnection> administrator_;
};

// The two twins, asked the same things in the same order.
class UnitSweep : public ::testing::TestWithParam<std::tuple<bool, bool>> {
protected:
    bool listed() const { return std::get<0>(GetParam()); }
    bool administrator() const { return std::get<1>(GetParam()); }

    void SetUp() override {
        if (listed())
            listForeignCodes(real_);
        before_ = real_.digestOfB();
    }

    // The twin, for a test that compares answers: in the same state as the real one.
    void makeTwin() {
        twin_.emplace(true);
        if (listed())
            listForeignCodes(*twin_);
    }

    // A's administrator lists B and its subordinates in A's catalogue of units, as the unit form does.
    static void listForeignCodes(UnitWorld& world) {
        ResolverDelta delta;
        delta.tableName = "kveth.dmdv";
        for (const char* name : {"ma_dv2", "nam", "ma_hieu", "ten_hieu"}) {
            FieldDef field;
            field.name = name;
            if (field.name == "nam")
                field.type = ValueType::Int;
            delta.fields.push_back(field);
        }
        for (const auto& code : kForeignCodes)
            delta.rows.push_back(
                {RowStatus::Inserted,
                 {},
                 {Value("A"), Value(std::int64_t{kYear}), Value(code), Value("ĐƠN VỊ " + code)}});
        ASSERT_EQ(world.ask(true, WireOp::Resolve, toString(ServerMessages::encode(delta))).rfind("!", 0),
                  std::string::npos);
    }

    // Asks both twins at once; a difference names the request and what each twin answered. Returns the real
    // twin's answer.
    std::string askBoth(const std::string& what, WireOp op, const std::string& payload) {
        auto asked = std::async(std::launch::async,
                                [&] { return readable(twin_->ask(administrator(), op, payload)); });
        const std::string real = readable(real_.ask(administrator(), op, payload));
        const std::string twin = asked.get();
        ++asked_;
        if (real != twin)
            ADD_FAILURE() << what << " answers differently when only B's data differ:\n  " << real << "\n  "
                          << twin;
        return real;
    }

    // The error, or each result's field names and rows (not where a temporary table lives, which differs).
    static std::string readable(const std::string& reply) {
        if (reply.rfind("!", 0) == 0)
            return reply;
        try {
            std::string text;
            for (auto& result : ServerMessages::decodeResults(reply)) {
                if (!result) {
                    text += "-;";
                    continue;
                }
                TWzKbmMemTable table;
                std::move(*result).loadInto(table);
                for (const auto& field : table.FieldDefs())
                    text += field.name + " ";
                for (int r = 0; r < table.RecordCount(); ++r) {
                    text += "[";
                    for (int f = 0; f < table.FieldCount(); ++f)
                        text += table.RowAt(r)[f].toText() + ",";
                    text += "]";
                }
            }
            return text;
        } catch (const std::exception&) {
            return "(" + std::to_string(reply.size()) + " bytes)";
        }
    }

    static ParamList paramsFor(const StatementCatalogue::Statement& s, const std::string& code, bool usable) {
        ParamList params;
        for (const auto& name : s.scanned.names) {
            const auto it = usableValues().find(lower(name));
            params.add(name).setValue(usable && it != usableValues().end() ? it->second : Value(code));
        }
        return params;
    }

    std::string rowsOfB(const std::string& table) { return real_.digestOfB(table); }

    static std::string request(const std::vector<ServerMessages::Statement>& statements) {
        return toString(ServerMessages::encode(statements));
    }

    UnitWorld real_{false};
    std::optional<UnitWorld> twin_;
    std::string before_;
    int asked_ = 0;
};

TEST_P(UnitSweep, NoStatementShowsCountsOrChangesAnythingOfAnotherUnit) {
    makeTwin();
    const auto& catalogue = StatementCatalogue::instance();
    struct Producer {
        const StatementCatalogue::Statement* statement;
        std::string alone; // its answer with the parameters of its pairs
    };
    struct Reader {
        const StatementCatalogue::Statement* statement;
        std::set<std::string> tables; // the temporary tables it reads
    };
    std::vector<Producer> producers;
    std::vector<Reader> readers;
    static const std::regex temporaryTable(R"((?:from|join)\s+(tmp\w+))");
    for (const auto& s : catalogue.statements()) {
        std::string alone;
        for (const auto& code : kForeignCodes)
            for (bool usable : {true, false}) {
                const std::string reply =
                    askBoth(s.name + " with " + code + (usable ? "" : " in every parameter"), WireOp::Query,
                            request({{s.name, paramsFor(s, code, usable), 0}}));
                if (code == "B1" && usable)
                    alone = reply;
            }
        const std::string text = lower(s.text);
        if (text.find("from tmp") != std::string::npos) {
            Reader reader{&s, {}};
            for (std::sregex_iterator m(text.begin(), text.end(), temporaryTable), end; m != end; ++m)
                reader.tables.insert((*m)[1]);
            readers.push_back(std::move(reader));
        } else if (s.isGuarded() && !s.plainRead) { // a plain read leaves no temporary table
            producers.push_back({&s, alone});
        }
    }
    // A report's figures come back from its temporary tables in the same request. A pair whose answer another
    // pair of the same producer already gave is not asked: once the producer fails as it does alone, every
    // later pair fails so; once a reader misses a temporary table, so does every reader of that table.
    static const std::regex missing(R"re(^!relation "(tmp\w+)" does not exist)re");
    for (const auto& producer : producers) {
        std::set<std::string> notLeft;
        for (const auto& reader : readers) {
            if (std::ranges::any_of(reader.tables, [&](const auto& t) { return notLeft.contains(t); }))
                continue;
            const std::string reply =
                askBoth(producer.statement->name + " then " + reader.statement->name, WireOp::MultiQuery,
                        request({{producer.statement->name, paramsFor(*producer.statement, "B1", true), 1},
                                 {reader.statement->name, paramsFor(*reader.statement, "B1", true), 0}}));
            if (reply.starts_with("!") && reply == producer.alone)
                break;
            if (std::smatch table; std::regex_search(reply, table, missing))
                notLeft.insert(table[1]);
        }
    }
    EXPECT_GT(asked_, 1000);
    EXPECT_EQ(real_.digestOfB(), before_);
}

TEST_P(UnitSweep, NoResolveWritesARowOfAnotherUnit) {
    const auto& catalogue = StatementCatalogue::instance();
    int tables = 0;
    for (const auto& allowed : catalogue.resolvableTables()) {
        SCOPED_TRACE(allowed.name);
        const bool unitList = allowed.name == "public.dmdv";
        auto rows =
            real_.superuser().exec("SELECT * FROM " + allowed.name + " WHERE ma_dv2 = ANY ($1::text[])",
                                   {unitList ? "{B,B1,B2}" : "{B}"});
        ASSERT_GT(rows.rows(), 0);
        ++tables;
        for (int r = 0; r < rows.rows(); ++r) {
            ResolverDelta delta;
            delta.tableName = allowed.name;
            DeltaRow theirs;
            for (int c = 0; c < rows.columns(); ++c) {
                FieldDef field;
                field.name = rows.columnName(c);
                delta.fields.push_back(field);
                theirs.original.push_back(rows.isNull(r, c) ? Value() : Value(rows.value(r, c)));
            }
            // Changed in every text column but the unit's, or claimed as the session's own.
            DeltaRow changed = theirs;
            changed.status = RowStatus::Modified;
            changed.current = theirs.original;
            for (std::size_t f = 0; f < delta.fields.size(); ++f)
                if (delta.fields[f].name != "ma_dv2" && !changed.current[f].isNull())
                    changed.current[f] = Value(changed.current[f].toText() + "x");
            DeltaRow claimed = changed;
            for (std::size_t f = 0; f < delta.fields.size(); ++f)
                if (delta.fields[f].name == "ma_dv2")
                    claimed.original[f] = claimed.current[f] = Value("A");
            DeltaRow removed = theirs;
            removed.status = RowStatus::Deleted;
            DeltaRow copied = theirs;
            copied.status = RowStatus::Inserted;
            copied.current = theirs.original;
            copied.original.clear();
            for (const auto& [kind, attempt] : {std::pair{"changed", changed}, std::pair{"claimed", claimed},
                                                std::pair{"removed", removed}, std::pair{"copied", copied}}) {
                ResolverDelta one = delta;
                one.rows = {attempt};
                const std::string tried = rowsOfB(allowed.name);
                real_.ask(administrator(), WireOp::Resolve, toString(ServerMessages::encode(one)));
                // Checked at once: a later attempt could put a changed row back as it was.
                EXPECT_EQ(rowsOfB(allowed.name), tried) << kind << " row " << r;
            }
        }
    }
    EXPECT_EQ(tables, static_cast<int>(catalogue.resolvableTables().size()));
    EXPECT_EQ(real_.digestOfB(), before_);
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfterListing, UnitSweep,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()), [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Listed" : "NotListed") +
                                    (std::get<1>(info.param) ? "Administrator" : "User");
                         });

} // namespace
