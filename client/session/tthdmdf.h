#pragma once
#include "appserverconnection.h"
#include "connectionplan.h"
#include "singlemachinesetup.h"
#include "twzclientquery.h"
#include "twzmultiqueryclient.h"
#include "wzfiles.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class InProcessServer;
class InstallationSettings;

// The client data module: one object for the whole run (create it before the main window, reach it through
// THDMDF()). It holds the session (unit, year, user, rights, folders, server address), the connection to
// the application server (`CnnPool`, at most five pooled connections, and the multi-query client `qMDS`),
// the shared client queries over catalogue and system tables that forms use as lookup sources, and the
// routines that connect, log on, read system variables and sequence numbers.
//
// User-interface thread only, except that work behind the wait dialog may use CnnPool and qMDS. Routines
// that talk to the server raise RemoteError (the server's text) or WireError, unless they say otherwise.
// Connecting and logging on run behind the wait dialog, so the windows keep painting meanwhile.
class TTHDMDF {
public:
    using LocalSetup = SingleMachineSetup;

    // Reads the client settings (ClientSettings: the LAN server and its pass phrase); unusable ones are
    // reported and QuitRequested() turns true. appFolder is the program folder (appPath).
    explicit TTHDMDF(const QString& appFolder = GetAppFolder());
    ~TTHDMDF();
    TTHDMDF(const TTHDMDF&) = delete;
    TTHDMDF& operator=(const TTHDMDF&) = delete;

    // Session.
    QString M_MA_DV2; // working unit: the value of every PMA_DV2 parameter
    int M_Nam = 0;    // working year: the value of every PNAM parameter
    QString M_UserName;
    std::int64_t M_UserID = 0;
    QString M_HO_TEN; // the user's full name, for signature lines
    bool M_UserAdmin = false;
    bool M_UserDev = false; // a developer account counts as an administrator wherever rights are tested
    QString M_TEN1;         // superior body of the unit
    QString M_TEN2;         // the unit's name
    // The server holds this session to a change of the user's password, which is due: until it is changed
    // every other request is refused and qSysvar stays closed.
    bool M_MustChangePassword = false;
    QString appPath; // program folder, with a trailing "/"
    QString M_Tmp;   // temporary folder, with a trailing "/"
    // Only the single-machine plan works on a database of this machine: backup, restore and the structure
    // update of the private cluster open only while it is true.
    bool SERVLOCAL = true;
    bool M_RunInLan = false; // the client settings name a LAN server
    QString M_IpLan;         // as the client settings write it
    int M_PortLan = 0;
    static constexpr int kLanPort = 6262;
    QString M_Http;         // update base chosen last
    bool XlsExport = false; // read by the report forms; nothing sets it
    QString XlsFile;

    LocalSetup Local;

    // The connection pool every client query of the program uses, and the multi-query client on it.
    AppServerConnection CnnPool;
    TWzMultiQueryClient qMDS;

    // Shared client queries. PMA_DV2 and PNAM are set by SetQueryParams after log-on and year changes.
    TWzClientQuery qdDMDV, qdDMNV, qdDMKHOI, qdDMLK, qdDMTK, qdDMHDSN, qdDMMUCCHI, qdDMMUCTHU, qdDMMUCCHI0,
        qdDMMUCTHU0, qdDMPLP, qdDMPLP2, qdDMPLP3, qdDMNKPK, qdDMNKPK2, qdKBNKP, qdNam, qNam, pdNAMMOI,
        qdSysvar, qSysvar, qDonviInfo, qDonvi, qUserInfo, qdUSERS, qUSERS, qUSERGROUPS, qUMenu, qUgMenu,
        qUserCfg, qMenuD, qMenuD2, qFildName;
    // Every shared query above, in that order.
    const std::vector<TWzClientQuery*>& Queries() const { return queries_; }

    // Reads the client settings: M_RunInLan, M_IpLan, M_PortLan. A "server.address" without an address
    // shows "Thông tin về máy chủ sai, ..." and asks the program to end, as does a settings file that this
    // account cannot read or that others may read (the message names the file and the fix).
    void GetserverParmeter();
    // True after unusable client settings: the program must end without showing a window.
    bool QuitRequested() const { return quitRequested_; }

    // Connects CnnPool to the LAN server of the client settings, else to an internet server of the
    // installation (the other one on another port when that fails), else to the in-process server of the
    // single-machine default, which it brings up first (private cluster, database, first administrator).
    // Shows nothing: False leaves the reason in LastConnectError() and a "Lỗi " line in the daily log.
    bool ConnectSrv(const QString& fServerAdress);
    const QString& LastConnectError() const { return lastConnectError_; }
    // The address the log-on passes to ConnectSrv: the first internet server of the installation, empty when
    // it has none (then the single-machine default is used).
    QString FirstInternetServer() const;
    QString GetRandomIp(bool aFirst);
    int GetRandomPort(bool aFirst);
    QString GetRandomHttp(bool aFirst);

    // Connects, asks the server's LOGON (which checks unit, user and password) and fills the session; then
    // reopens qSysvar, unless the password must be changed first (M_MustChangePassword). Shows its own
    // messages; True when the user is logged on. On a single machine whose database holds no user yet it
    // shows nothing and returns False with FirstStartPending() set.
    bool Logon(const QString& fServerAdress, const QString& fMa_Dv2, const QString& fUserName,
               const QString& fPassword);

    // First start of the single-machine default: no LAN server and no internet server, so the private
    // cluster is used; LocalDatabaseExists() is false until it has been made once.
    bool SingleMachineDefault() const;
    bool LocalDatabaseExists() const;
    // The last Logon found a database without any user: the administrator must be created first.
    bool FirstStartPending() const { return firstStartPending_; }
    // The single-machine default whose first start has not ended with its administrator yet (never made, or
    // a first start that failed or was given up): the administrator's password comes before the log-on.
    bool FirstStartDue() const;
    // Marks, in the data folder, a first start begun and not yet ended.
    static constexpr const char* kFirstStartMarker = "FIRSTSTART";
    // Brings up the single-machine default and creates its first administrator (AdminBootstrap) with the
    // password, which the demo unit's policy must accept (its length is checked before anything is made);
    // runs behind the wait dialog. Empty when created, else the reason to show.
    QString CreateFirstAdministrator(const QString& password);

    // The in-process server of the single-machine default, or null. StopLocalServer before the database is
    // replaced (restore); the next ConnectSrv starts it again.
    InProcessServer* LocalServer() const { return localServer_.get(); }
    void StopLocalServer();

    // Writes s to the daily log unless it mentions pg_dump (whose command line carries a connection string).
    void OutLog2(const QString& s);

    // Gives each query the module's pool.
    void setCnnPool(std::initializer_list<TWzClientQuery*> queries);
    // Marks the fields of an open query that are no columns of its table (joined names, computed values) as
    // never written back. Call right after opening, before editing.
    void SetFldFlag(TWzClientQuery& qSource);
    void SetFldFlagx(std::initializer_list<TWzClientQuery*> queries);

    void OpenDmdv();
    void OpenSYSVAR();
    // Writes happen in each request's own transaction; kept for callers that announce their writes.
    void StartTrans() {}
    // Next value of a database sequence (callers pass "G_ID").
    std::int64_t GetID(const QString& pSeqName);
    // A system variable of the working unit and year from qSysvar (opened when closed): exact name; empty
    // when missing.
    void GetSysvar(const QString& Value, QString& TraLai);
    // The first variable whose name begins with Value, as an integer; 0 when missing or not an integer.
    void GetSysvar(const QString& Value, int& TraLai);

    // Sets PMA_DV2 (and with includeYear PNAM) of every shared query that has it to the session's values.
    void SetQueryParams(bool includeYear = true);
    // Sends the query's changes; a refused write is shown ("Lỗi ghi:" + the server's text for qdSysvar, the
    // text alone otherwise) and logged, and everything stays pending. True when written.
    bool ApplyUpdates(TWzClientQuery& query);

private:
    void defineQueries();
    std::vector<std::string> internetServers() const;
    ConnectionPlan::Inputs planInputs(const QString& requestedAddress) const;
    // passPhraseFile: where passPhrase was read, named when the server holds another key.
    bool connectOnce(const std::string& host, std::uint16_t port, int tries, const std::string& passPhrase,
                     const std::string& passPhraseFile);
    bool startLocalServer();
    bool localDatabaseHasNoUser();
    // Writes the first-start marker; returns its path.
    static QString markFirstStart();
    void openSysvarIfClosed();

    std::unique_ptr<InstallationSettings> settings_;
    std::unique_ptr<InProcessServer> localServer_;
    std::vector<TWzClientQuery*> queries_;
    std::optional<std::string> lanPassPhrase_; // of the client settings, when they give one
    std::string lanPassPhraseFile_;            // the client settings file that gives it
    QString lastConnectError_;
    bool quitRequested_ = false;
    bool firstStartPending_ = false;
};

// The program's one data module: the one created last (none once that one is gone).
TTHDMDF& THDMDF();
