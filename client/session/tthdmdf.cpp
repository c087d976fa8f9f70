/*
 * Holds the client's shared session: the connection pool, the queries bound to it, the user's data
 * and, on a single machine, the server run inside this process. The constructor binds the queries
 * and reads the settings. Logon then calls ConnectSrv, which follows a ConnectionPlan, and on
 * success fills the user fields that SetQueryParams, OpenSYSVAR and the parameter readers rely on.
 * Connecting, starting the local server and logging on run behind a wait form, and their
 * exceptions come back as text; connection failures are kept in lastConnectError_ for Logon to
 * show.
 */
#include "tthdmdf.h"

#include "adminbootstrap.h"
#include "asciitext.h"
#include "clientsettings.h"
#include "crandom.h"
#include "dailylog.h"
#include "dataerror.h"
#include "inprocessserver.h"
#include "installationsettings.h"
#include "msgbox.h"
#include "programdatafolder.h"
#include "remoteerror.h"
#include "statements.h"
#include "twait.h"
#include "wireerror.h"
#include "wztext.h"

#include <QDate>
#include <QFile>

#include <set>
#include <stdexcept>

namespace {

// The instance THDMDF() hands out. The constructor sets it, so a later instance takes the place of
// an earlier one.
TTHDMDF* current = nullptr;

const QString kConnectingText = QStringLiteral("Đang kết nối đến máy chủ...");

// The pointer to member lets one constant table serve any instance: defineQueries applies it to
// its own object. An empty tableName makes SetFldFlag leave the query alone.
struct QuerySpec {
    TWzClientQuery TTHDMDF::*query;
    StatementName statement;
    const char* keyFields;
    const char* tableName;
};

// The shared queries: their statements, and where their rows are written back.
const QuerySpec kQueries[] = {
    {&TTHDMDF::qdDMDV, Statements::qdDMDV, "ma_dv2;nam;ma_hieu", "kveth.dmdv"},
    {&TTHDMDF::qdDMNV, Statements::qdDMNV, "ma_dv2;nam;ma_hieu", "kveth.dmnv"},
    {&TTHDMDF::qdDMKHOI, Statements::qdDMKHOI, "ma_dv2;nam;ma_hieu", "kveth.dmkhoi"},
    {&TTHDMDF::qdDMLK, Statements::qdDMLK, "ma_dv2;nam;ma_hieu", "kveth.dmlk"},
    {&TTHDMDF::qdDMTK, Statements::qdDMTK, "ma_dv2;nam;ma_hieu", "kveth.dmtk"},
    {&TTHDMDF::qdDMHDSN, Statements::qdDMHDSN, "ma_dv2;nam;ma_hieu", "kveth.dmhdsn"},
    {&TTHDMDF::qdDMMUCCHI, Statements::qdDMMUCCHI, "ma_dv2;nam;ma_hieu", "kveth.dmmucchi"},
    {&TTHDMDF::qdDMMUCTHU, Statements::qdDMMUCTHU, "ma_dv2;nam;ma_hieu", "kveth.dmmucthu"},
    {&TTHDMDF::qdDMMUCCHI0, Statements::qdDMMUCCHI0, "", ""},
    {&TTHDMDF::qdDMMUCTHU0, Statements::qdDMMUCTHU0, "", ""},
    {&TTHDMDF::qdDMPLP, Statements::qdDMPLP, "ma_dv2;nam;ma_hieu", "kveth.dmplp"},
    {&TTHDMDF::qdDMPLP2, Statements::qdDMPLP2, "ma_dv2;nam;ma_hieu", "kveth.dmmucthu"},
    {&TTHDMDF::qdDMPLP3, Statements::qdDMPLP3, "ma_dv2;nam;ma_hieu", "kveth.dmmucthu"},
    {&TTHDMDF::qdDMNKPK, Statements::qdDMNKPK, "", ""},
    {&TTHDMDF::qdDMNKPK2, Statements::qdDMNKPK2, "ma_dv2;nam;ma_hieu", "kveth.dmnkpk"},
    {&TTHDMDF::qdKBNKP, Statements::qdKBNKP, "", ""},
    {&TTHDMDF::qdNam, Statements::qdNam, "", ""},
    {&TTHDMDF::qNam, Statements::qNam, "*", ""},
    {&TTHDMDF::pdNAMMOI, Statements::pdNAMMOI, "", ""},
    {&TTHDMDF::qdSysvar, Statements::qSysvar, "ma_dv2;nam;varname", "kveth.sysvar"},
    {&TTHDMDF::qSysvar, Statements::qSysvar, "ma_Dv2;nam;varname", "kveth.sysvar"},
    {&TTHDMDF::qDonviInfo, Statements::qDonviInfo, "ma_dv2", "public.dmdv"},
    {&TTHDMDF::qDonvi, Statements::qDonvi, "ma_dv2", "public.dmdv"},
    {&TTHDMDF::qUserInfo, Statements::qUserInfo, "ma_dv2;username", "kveth.users"},
    {&TTHDMDF::qdUSERS, Statements::qdUSERS, "", ""},
    {&TTHDMDF::qUSERS, Statements::qUSERS, "ma_dv2;username", "kveth.users"},
    {&TTHDMDF::qUSERGROUPS, Statements::qUSERGROUPS, "ma_dv2;ma_hieu", "kveth.usergroups"},
    {&TTHDMDF::qUMenu, Statements::qUMenu, "ma_dv2;username;id", "kveth.umenu"},
    {&TTHDMDF::qUgMenu, Statements::qUgMenu, "ma_dv2;usergname;id", "kveth.ugmenu"},
    {&TTHDMDF::qUserCfg, Statements::qUserCfg, "ma_dv2", "kveth.usercfg"},
    {&TTHDMDF::qMenuD, Statements::qMenuD, "id", "kveth.menud"},
    {&TTHDMDF::qMenuD2, Statements::qMenuD2, "id", "kveth.menud"},
    {&TTHDMDF::qFildName, Statements::qFildName, "", ""},
};

struct FieldDisplay {
    const char* field;
    const char* label;
    int width = 0;
};

// How grids show a catalogue query's fields; applied again after every open, as each open brings the
// server's field definitions.
void setDisplay(TWzClientQuery& query, std::vector<FieldDisplay> labels, std::vector<const char*> hidden) {
    // The handler owns both lists, but they hold bare character pointers, so the names and labels
    // must live as long as the query; string literals do. Assigning it replaces an AfterOpen
    // handler set before.
    query.AfterOpen = [labels = std::move(labels), hidden = std::move(hidden)](TWzClientQuery& q) {
        for (const auto& l : labels)
            q.SetDisplay(l.field, l.label, l.width);
        for (const char* field : hidden)
            q.HideFields({field});
    };
}

void showPlainMessage(const QString& text) {
    MsgBox(MsgDefault::Ok, text, MsgType::Information, MsgButtons::Ok);
}

void showErrorMessage(const QString& text) {
    MsgBox(MsgDefault::Ok, text, MsgType::Error, MsgButtons::Ok);
}

// Runs step behind the wait form; its exception, if any, comes back as the result instead of being shown.
QString runBehindWait(const QString& text, const std::function<void()>& step) {
    QString failure;
    TWait wait(text);
    const bool ended = wait.Start1([&] {
        // Only the exception's text gets out of here. A caller that treats one exception type
        // differently must catch it inside its own step, as connectOnce does with WireError and
        // Logon with RemoteError.
        try {
            step();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    });
    // Callers take an empty text for success, so a run that did not end properly needs a text even
    // when no exception supplied one.
    if (!ended && failure.isEmpty())
        failure = QStringLiteral("Lỗi không xác định khi đang thực hiện.");
    return failure;
}

} // namespace

TTHDMDF& THDMDF() {
    if (!current)
        throw std::logic_error("The client data module has not been created");
    return *current;
}

TTHDMDF::TTHDMDF(const QString& appFolder) : settings_(std::make_unique<InstallationSettings>()) {
    current = this;
    defineQueries();
    qMDS.Client = &CnnPool;
    // The wait dialog's stop reaches the statements the session runs on the server.
    TWait::SetStopHandler([this] { CnnPool.requestCancel(); });
    M_Nam = QDate::currentDate().year();
    appPath = NormalizeFolder(appFolder);
    M_Tmp = GetTempFolder();
    GetserverParmeter();
    // Must follow GetserverParmeter: the answer depends on the LAN fields that it fills.
    SERVLOCAL = SingleMachineDefault();
}

TTHDMDF::~TTHDMDF() {
    // The stop handler captures this object, so it is removed first. The pool then lets go of its
    // connections before the local server they may lead to is stopped.
    TWait::SetStopHandler({});
    CnnPool.disconnect();
    StopLocalServer();
    // A newer instance may have taken the place; clearing it then would make THDMDF() throw while
    // that one is still alive.
    if (current == this)
        current = nullptr;
}

void TTHDMDF::defineQueries() {
    // Besides binding each query, this fills queries_, the list SetQueryParams walks. A query left
    // out of the table gets no connection here and no unit or year there.
    for (const auto& spec : kQueries) {
        TWzClientQuery& q = this->*spec.query;
        q.SetConnection(&CnnPool);
        q.SetStatement(spec.statement);
        q.SetKeyFields(spec.keyFields);
        q.SetTableName(spec.tableName);
        queries_.push_back(&q);
    }
    const std::vector<const char*> unitAndYear = {"MA_DV2", "NAM"};
    setDisplay(qdDMDV,
               {{"MA_HIEU", "Mã đơn vị"}, {"TEN_HIEU", "Tên đơn vị", 80}, {"TEN_RG", "Tên rút gọn", 30}},
               {"MA_DVCT", "MA_DV2"});
    setDisplay(qdDMTK,
               {{"MA_HIEU", "Số hiệu TK"},
                {"TEN_HIEU", "Tên tài khoản", 80},
                {"LOAI_TK", "Loại tài khoản", 10},
                {"TK_DU_NCL", "Dạng số dư", 4}},
               {"BAC_TK", "TRONG_BANG", "MA_DV2", "NAM"});
    setDisplay(
        qdDMHDSN,
        {{"MA_HIEU", "Mã HĐSN"}, {"TEN_HIEU", "Tên hoạt động sự nghiệp", 80}, {"TEN_RG", "Tên rút gọn", 30}},
        {"MA_DV2", "NAM", "CHITIET"});
    setDisplay(qdDMKHOI, {{"MA_HIEU", "Mã khối"}, {"TEN_HIEU", "Tên khối", 80}}, unitAndYear);
    setDisplay(qdDMLK, {{"MA_HIEU", "Mã LK"}, {"TEN_HIEU", "Tên LK", 80}}, {"MA_ME", "MA_DV2", "NAM"});
    setDisplay(qdDMNV, {{"MA_HIEU", "Mã nguồn"}, {"TEN_HIEU", "Tên nguồn", 80}}, unitAndYear);
    // The catalogue form's query of the same table shows as its lookups do.
    for (TWzClientQuery* sources : {&qdDMNKPK, &qdDMNKPK2})
        setDisplay(*sources,
                   {{"MA_HIEU", "Mã NKP"}, {"TEN_HIEU", "Tên nguồn kinh phí", 80}, {"CHITIET", "C", 5}},
                   unitAndYear);
    for (TWzClientQuery* items : {&qdDMMUCCHI, &qdDMMUCTHU, &qdDMPLP, &qdDMPLP2})
        setDisplay(
            *items,
            {{"MA_HIEU", "Mục, tiểu mục"}, {"TEN_HIEU", "Tên mục, tiểu mục", 80}, {"MA_HIEU1", "Thuộc mục"}},
            {"MA_DV2", "NAM", "NHOM_TN", "CHK"});
    setDisplay(qdUSERS, {{"USERNAME", "Người sử dụng"}, {"HO_TEN", "Họ và tên"}},
               {"USERADMIN", "USERPASS", "USERGROUP", "DEV", "USERID", "MA_DV2"});
}

void TTHDMDF::GetserverParmeter() {
    std::optional<std::string> address;
    try {
        const ClientSettings client;
        address = client.value(ClientSettings::kServerAddress);
        lanPassPhrase_ = client.value(InstallationSettings::kWirePassPhrase);
        // The account's file overrides the machine's key by key: a wrong key must name the file it came from.
        if (lanPassPhrase_) {
            const auto own = SettingsFile::read(ClientSettings::userPath(), SettingsFile::Readers::Owner);
            lanPassPhraseFile_ = own && own->count(InstallationSettings::kWirePassPhrase)
                                     ? ClientSettings::userPath()
                                     : ClientSettings::kMachineFile;
        }
    } catch (const std::exception& e) {
        // Settings that cannot be read lead to a request to quit, not to another way of
        // connecting: M_RunInLan is left unset here, and the caller has to look at quitRequested_.
        WriteLog(e.what());
        showErrorMessage(QString::fromUtf8(e.what()));
        quitRequested_ = true;
        return;
    }
    // Without an address the client is not put into LAN mode. A pass phrase read above still
    // counts, because ConnectSrv prefers it for internet servers too.
    if (!address)
        return;
    if (TrimText(QString::fromStdString(*address)).isEmpty()) {
        WriteLog("client.conf không có địa chỉ máy chủ");
        showErrorMessage("Thông tin về máy chủ sai, bạn phải lấy lại thông tin máy chủ từ SERVER");
        quitRequested_ = true;
    }
    M_RunInLan = true;
    M_IpLan = QString::fromStdString(*address);
    M_PortLan = kLanPort;
}

ConnectionPlan::Inputs TTHDMDF::planInputs(const QString& requestedAddress) const {
    // Both ConnectSrv and SingleMachineDefault build their plan from these inputs, so the
    // predicted kind and the real one follow the same settings and differ only through the
    // requested address.
    ConnectionPlan::Inputs in;
    in.runInLan = M_RunInLan;
    in.lanHost = M_IpLan.toStdString();
    in.lanPort = M_PortLan;
    in.internetServers = internetServers();
    in.requestedAddress = requestedAddress.toStdString();
    in.localSocket = Local.serverSocket;
    return in;
}

std::vector<std::string> TTHDMDF::internetServers() const {
    return ConnectionPlan::SplitList(settings_->value(InstallationSettings::kInternetServers));
}

QString TTHDMDF::FirstInternetServer() const {
    const auto servers = internetServers();
    return servers.empty() ? QString() : QString::fromStdString(servers.front());
}

QString TTHDMDF::GetRandomIp(bool aFirst) {
    // Only picks a name, without connecting. The host of the pool's present endpoint is the one to
    // avoid when aFirst is false.
    return QString::fromStdString(
        ConnectionPlan::PickEntry(internetServers(), aFirst, CnnPool.endpoint().host, RandomInt64));
}

int TTHDMDF::GetRandomPort(bool aFirst) {
    return ConnectionPlan::PickPort(aFirst, CnnPool.endpoint().port, RandomInt64);
}

QString TTHDMDF::GetRandomHttp(bool aFirst) {
    const auto bases = ConnectionPlan::UpdateBases(settings_->value(InstallationSettings::kUpdateBase));
    // M_Http is both the previous choice and the new one, so repeated calls with aFirst false move
    // away from the base used last. It becomes empty when the setting yields no bases.
    M_Http =
        QString::fromStdString(ConnectionPlan::PickEntry(bases, aFirst, M_Http.toStdString(), RandomInt64));
    return M_Http;
}

bool TTHDMDF::connectOnce(const std::string& host, std::uint16_t port, int tries,
                          const std::string& passPhrase, const std::string& passPhraseFile) {
    const QString failure = runBehindWait(kConnectingText, [&] {
        try {
            // tries includes the first attempt, so the 5 tries of the local server pass 4 here and
            // a single try passes 0.
            CnnPool.connect(ServerEndpoint{host, port, passPhrase}, tries - 1);
        } catch (const WireError& e) {
            // A wrong key can come from either of several settings files, so the message gains the
            // name of the one used. Other wire errors go on unchanged, and runBehindWait turns
            // both into text.
            if (e.kind() != WireError::Kind::WrongKey)
                throw;
            throw std::runtime_error(std::string(e.what()) + " Khóa của máy này ở tệp " + passPhraseFile +
                                     ".");
        }
    });
    if (failure.isEmpty())
        return true;
    // Success does not clear this text: after a failed first attempt and a good second one it
    // still holds the first error. The return value alone tells whether there is a connection.
    lastConnectError_ = failure;
    return false;
}

// Tries the plan's first attempt and then its second, if there is one, so a client whose local
// server does not start can still reach an internet server. SERVLOCAL follows the kind of server
// being tried, not the outcome. Exceptions end as false with their text in lastConnectError_.
bool TTHDMDF::ConnectSrv(const QString& fServerAdress) {
    lastConnectError_.clear();
    try {
        const ConnectionPlan plan = ConnectionPlan::Make(planInputs(fServerAdress), RandomInt64);
        // Whatever server comes next, no request may reuse a connection to the previous one.
        CnnPool.disconnect();

        // The office's pass phrase comes with its client settings; the account's own file keeps it otherwise.
        const std::string passPhrase =
            lanPassPhrase_.value_or(settings_->value(InstallationSettings::kWirePassPhrase));
        const std::string passPhraseFile = lanPassPhrase_ ? lanPassPhraseFile_ : settings_->path();
        bool ready = true;
        // The two phrases part only on a single machine: the local server gets the account's own
        // secret, while the internet fallback below still needs passPhrase.
        std::string firstPassPhrase = passPhrase;
        SERVLOCAL = plan.kind == ConnectionPlan::Kind::SingleMachine;
        if (SERVLOCAL) {
            ready = startLocalServer();
            // The same secret that startLocalServer hands to the server, so that both ends use one
            // phrase.
            firstPassPhrase = settings_->secret(InstallationSettings::kWirePassPhrase);
        }
        if (ready && connectOnce(plan.first.host, plan.first.port, plan.first.tries, firstPassPhrase,
                                 SERVLOCAL ? settings_->path() : passPhraseFile))
            return true;
        // Messages of startLocalServer hold a carriage return between heading and detail. The
        // logged copy has a blank instead, which keeps the entry on one line; lastConnectError_
        // keeps the break for the message box.
        WriteLog("Lỗi " + plan.first.host + " (" +
                 QString(lastConnectError_).replace(u'\r', u' ').toStdString() + ")");
        if (!plan.second)
            return false;
        // The fallback is an internet server: this machine's database is not the one in use.
        SERVLOCAL = false;
        return connectOnce(plan.second->host, plan.second->port, plan.second->tries, passPhrase,
                           passPhraseFile);
    } catch (const std::exception& e) {
        lastConnectError_ = QString::fromUtf8(e.what());
        WriteLog(e.what());
        return false;
    }
}

bool TTHDMDF::startLocalServer() {
    // A repeated log-on reuses the running server. One that has stopped is not revived but
    // replaced by a new object.
    if (localServer_ && localServer_->isRunning())
        return true;
    const QString dataFolder = ProgramDataFolder::Root();
    localServer_ = std::make_unique<InProcessServer>(
        Local, settings_->secret(InstallationSettings::kWirePassPhrase), dataFolder.toStdString());

    WriteLog("Khởi động cơ sở dữ liệu PostgreSQL...");
    // The database comes up before the application server. If either step fails the object is
    // dropped, so the next call starts again from the beginning and Logon does not take a
    // half-started server for a usable one.
    QString failure =
        runBehindWait("Đang khởi động cơ sở dữ liệu PostgreSQL...", [&] { localServer_->bringUpDatabase(); });
    if (!failure.isEmpty()) {
        localServer_.reset();
        lastConnectError_ = "Có lỗi khởi tạo PostgreSQl\r" + failure;
        return false;
    }
    failure = runBehindWait("Đang khởi động máy chủ ứng dụng...", [&] { localServer_->startServer(); });
    if (!failure.isEmpty()) {
        localServer_.reset();
        lastConnectError_ = "Không khởi động được máy chủ ứng dụng\r" + failure;
        return false;
    }
    return true;
}

bool TTHDMDF::SingleMachineDefault() const {
    // Asks what a log-on naming the first internet server would lead to. The kind does not depend
    // on the draws, so a constant 0 will do as random source. With no internet servers the address
    // is empty, and the answer is true unless the client runs in the LAN.
    return ConnectionPlan::Make(planInputs(FirstInternetServer()), [] { return std::int64_t{0}; }).kind ==
           ConnectionPlan::Kind::SingleMachine;
}

bool TTHDMDF::LocalDatabaseExists() const {
    return InProcessServer::DatabaseExists(Local);
}

bool TTHDMDF::localDatabaseHasNoUser() {
    // localServer_ must be set, which Logon checks before calling. A failure is thrown because
    // returning false would mean that users exist and would let the log-on go on.
    bool none = false;
    const QString failure = runBehindWait(QStringLiteral("Đang đăng nhập..."),
                                          [&] { none = localServer_->needsFirstAdministrator(); });
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    return none;
}

QString TTHDMDF::markFirstStart() {
    // The file's presence is the whole message, its content stays empty. It outlasts the process,
    // so FirstStartDue can still find it at the next start; a failed write is logged and does not
    // stop the caller.
    const QString marker = ProgramDataFolder::Folder(QString()) + kFirstStartMarker;
    QFile file(marker);
    if (!file.open(QIODevice::WriteOnly))
        WriteLog("Không ghi được " + marker.toStdString());
    return marker;
}

bool TTHDMDF::FirstStartDue() const {
    // The marker covers a first start that broke off after the database was made but before its
    // administrator was: the database then exists, yet the first start is still due.
    return SingleMachineDefault() &&
           (!LocalDatabaseExists() || QFile::exists(ProgramDataFolder::Root() + kFirstStartMarker));
}

QString TTHDMDF::CreateFirstAdministrator(const QString& password) {
    // The length is checked before the marker is written or a server started, so a refused
    // password changes nothing. The result is the text to show, empty on success.
    if (const QString refusal = AdminBootstrap::LengthRefusal(password); !refusal.isEmpty())
        return refusal;
    // Written before the database is brought up and removed only once the administrator exists, so
    // that a break anywhere between the two leaves the first start due.
    const QString marker = markFirstStart();
    if (!startLocalServer())
        return lastConnectError_;
    const QString failure = runBehindWait(QStringLiteral("Đang tạo người quản trị..."), [&] {
        localServer_->createFirstAdministrator(AdminBootstrap::kUnit, AdminBootstrap::kUserName,
                                               AdminBootstrap::kFullName, password.toStdString());
    });
    if (failure.isEmpty()) {
        firstStartPending_ = false;
        QFile::remove(marker);
        WriteLog(std::string("Đã tạo người quản trị ") + AdminBootstrap::kUserName + " của đơn vị " +
                 AdminBootstrap::kUnit);
    }
    return failure;
}

void TTHDMDF::StopLocalServer() {
    localServer_.reset();
}

bool TTHDMDF::Logon(const QString& fServerAdress, const QString& fMa_Dv2, const QString& fUserName,
                    const QString& fPassword) {
    bool result = false;
    // Cleared for every log-on. A false result with this flag set asks the caller for the first
    // administrator and comes without a message; on the other ways to false the user has already
    // been shown one.
    firstStartPending_ = false;
    try {
        if (!ConnectSrv(fServerAdress)) {
            showPlainMessage(lastConnectError_.isEmpty() ? QStringLiteral("Lỗi kết nối đến máy chủ")
                                                         : lastConnectError_);
            return false;
        }
        // The endpoint tells which attempt succeeded. localServer_ can still be set after a
        // fallback to the internet, so its host is compared with the local socket before the local
        // database is asked for users.
        const ServerEndpoint& endpoint = CnnPool.endpoint();
        WriteLog("Connect server:" + endpoint.host + ":" + std::to_string(endpoint.port));
        WriteLog("Logon " + fMa_Dv2.toStdString() + "/" + fUserName.toStdString());
        // Nobody could log on to a new database: its administrator comes first (the caller asks for him).
        if (localServer_ && endpoint.host == Local.serverSocket && localDatabaseHasNoUser()) {
            firstStartPending_ = true;
            markFirstStart();
            return false;
        }

        ServerMessages::SessionInfo info;
        // The step reports three outcomes apart: refused holds the server's own answer to the
        // log-on, failure any other error that stops it, and sysvarFailure a failed parameter
        // query, which is shown but leaves the user logged on.
        QString refused;
        QString sysvarFailure;
        const QString failure = runBehindWait("Đang đăng nhập...", [&] {
            try {
                info = CnnPool.logon(fMa_Dv2.toStdString(), fUserName.toStdString(), fPassword.toStdString());
            } catch (const RemoteError& e) {
                refused = QString::fromUtf8(e.what());
                return;
            }
            // The log-on still counts as successful; M_MustChangePassword tells the caller what is
            // due. The parameters are not loaded in this case.
            if (info.mustChangePassword)
                return;
            WriteLog("Open qSysvar");
            try {
                qSysvar.Close();
                // The unit comes from the server's answer because M_MA_DV2 is assigned only after
                // the wait form has ended and may still hold the previous user's unit.
                qSysvar.ParamByName("PMA_DV2").setValue(info.unit);
                qSysvar.ParamByName("PNAM").setValue(M_Nam);
                qSysvar.Fetch();
            } catch (const std::exception& e) {
                sysvarFailure = QString::fromUtf8(e.what());
            }
        });
        if (!refused.isEmpty()) {
            showErrorMessage(refused);
            return false;
        }
        if (!failure.isEmpty()) {
            showPlainMessage(failure);
            return false;
        }

        // The user fields change only from here on, after every refusal has returned, so a failed
        // log-on leaves the earlier values in place. A superior name of blanks alone becomes
        // empty, any other keeps its blanks.
        M_TEN1 = TrimText(QString::fromStdString(info.superiorName)).isEmpty()
                     ? QString()
                     : QString::fromStdString(info.superiorName);
        M_TEN2 = QString::fromStdString(info.unitName);
        M_UserName = QString::fromStdString(info.userName);
        M_MA_DV2 = QString::fromStdString(info.unit);
        M_UserID = info.userId;
        M_UserAdmin = info.admin;
        M_UserDev = info.dev;
        M_HO_TEN = QString::fromStdString(info.fullName);
        M_MustChangePassword = info.mustChangePassword;
        result = true;
        if (!sysvarFailure.isEmpty())
            showPlainMessage(sysvarFailure);
    } catch (const std::exception& e) {
        showPlainMessage(QString::fromUtf8(e.what()));
    }
    return result;
}

void TTHDMDF::OutLog2(const QString& s) {
    // The match is case-sensitive, and a text that contains the word is left out of the log as a
    // whole.
    if (!s.contains(QStringLiteral("pg_dump")))
        WriteLog(s.toStdString());
}

void TTHDMDF::setCnnPool(std::initializer_list<TWzClientQuery*> queries) {
    for (TWzClientQuery* q : queries)
        q->SetConnection(&CnnPool);
}

void TTHDMDF::SetFldFlag(TWzClientQuery& qSource) {
    // Makes the fields that are not columns of the query's table read-only, such as those joined
    // in from elsewhere. It works on the field definitions at hand, so qSource needs them before
    // the call.
    if (qSource.TableName().empty())
        return;
    const QString table = TextAfterLastDelimiter(QString::fromStdString(qSource.TableName()), ".").toLower();
    qFildName.Close();
    qFildName.ParamByName("ptable_name").setValue(table.toStdString());
    qFildName.Fetch();
    std::set<std::string> columns;
    for (qFildName.First(); !qFildName.Eof(); qFildName.Next())
        columns.insert(lowerAscii(qFildName.FieldByName("fldname").asText()));
    qFildName.Close();

    // Names are compared in lower case on both sides. Flags are only set here, never taken back,
    // and if qFildName finds no columns every field becomes read-only.
    for (int i = 0; i < qSource.FieldCount(); ++i)
        if (!columns.count(lowerAscii(qSource.FieldDefs()[static_cast<std::size_t>(i)].name)))
            qSource.SetFieldReadOnly(i, true);
}

void TTHDMDF::SetFldFlagx(std::initializer_list<TWzClientQuery*> queries) {
    for (TWzClientQuery* q : queries)
        SetFldFlag(*q);
}

void TTHDMDF::OpenDmdv() {
    qdDMDV.Close();
    qdDMDV.Fetch();
}

void TTHDMDF::OpenSYSVAR() {
    // qdSysvar uses the same statement as qSysvar but holds rows of its own, so reloading it does
    // not refresh what GetSysvar reads.
    qdSysvar.Close();
    qdSysvar.ParamByName("PMA_DV2").setValue(M_MA_DV2.toStdString());
    qdSysvar.ParamByName("PNAM").setValue(M_Nam);
    qdSysvar.Fetch();
}

std::int64_t TTHDMDF::GetID(const QString& pSeqName) {
    // The program has one sequence; a name is never pasted into a statement.
    if (pSeqName.compare(QStringLiteral("G_ID"), Qt::CaseInsensitive) != 0)
        throw DataError("Không có dãy số thứ tự " + pSeqName.toStdString());
    // A query of its own leaves the shared ones and their rows undisturbed, and every call fetches
    // a new number.
    TWzClientQuery query(&CnnPool);
    query.SetStatement(Statements::qNextId);
    query.Fetch();
    if (query.IsEmpty())
        throw DataError("Máy chủ không trả về số thứ tự của " + pSeqName.toStdString());
    return query.Fields(0).asInt();
}

// An open qSysvar is used as it stands: the main window reopens it on every change of unit or year.
void TTHDMDF::openSysvarIfClosed() {
    if (!qSysvar.Active()) {
        qSysvar.ParamByName("PNAM").setValue(M_Nam);
        qSysvar.ParamByName("PMA_DV2").setValue(M_MA_DV2.toStdString());
        qSysvar.Fetch();
    }
    qSysvar.First();
}

void TTHDMDF::GetSysvar(const QString& Value, QString& TraLai) {
    openSysvarIfClosed();
    TraLai = qSysvar.Locate("VARNAME", {Value.toStdString()})
                 ? QString::fromStdString(qSysvar.FieldByName("VARVALUE").asText())
                 : QString();
}

void TTHDMDF::GetSysvar(const QString& Value, int& TraLai) {
    openSysvarIfClosed();
    // This overload asks for a partial match of the name, which the text overload does not. A
    // missing row and a value that is no integer both give 0, so the caller cannot tell them from
    // a stored 0.
    LocateOptions partial;
    partial.partialKey = true;
    TraLai = 0;
    if (qSysvar.Locate("VARNAME", {Value.toStdString()}, partial)) {
        bool ok = false;
        const int number =
            TrimText(QString::fromStdString(qSysvar.FieldByName("VARVALUE").asText())).toInt(&ok);
        if (ok)
            TraLai = number;
    }
}

void TTHDMDF::SetQueryParams(bool includeYear) {
    // Queries lacking a parameter are passed over, so the whole list can be walked without knowing
    // each statement. With includeYear false the years set earlier stay.
    for (TWzClientQuery* q : queries_) {
        if (Param* unit = q->Params().find("PMA_DV2"))
            unit->setValue(M_MA_DV2.toStdString());
        if (!includeYear)
            continue;
        if (Param* year = q->Params().find("PNAM"))
            year->setValue(M_Nam);
    }
}

bool TTHDMDF::ApplyUpdates(TWzClientQuery& query) {
    try {
        query.ApplyUpdates();
        return true;
    } catch (const std::exception& e) {
        // Comparing addresses singles out the parameter query, whose errors get a heading; for
        // other queries the exception's text stands alone. The user has seen the message when
        // false is returned, so callers need not show another.
        const QString prefix = &query == &qdSysvar ? QStringLiteral("Lỗi ghi:") : QString();
        const QString text = prefix + QString::fromUtf8(e.what());
        WriteLog(text.toStdString());
        showPlainMessage(text);
        return false;
    }
}
