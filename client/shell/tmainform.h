#pragma once
#include "menubuilder.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>

#include <functional>
#include <map>
#include <vector>

class CommandRegistry;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QThread;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TTHDMDF;

// The program's frame: the menu bar `Bar1` and the navigation pane `dxNavBar1` built from kveth.menud for the
// logged-on user, the second bar `Bar2` with five shortcuts, the bar `dxBar1Bar1` with log-on, log-out and
// exit, the title `lbPhanMem` and the status bar. Once shown it runs the start-up: log-on, menu, working
// year, caption and, outside developer mode (a file main.pas in the program folder), the update check. It
// owns the commands of log-on, log-out, exit and the working year, and the session timer.
//
// Every menu item runs the command of the registry that its row's `method` names; the window adds its own
// commands to the registry it is given. The data module and the registry must outlive the window.
// User-interface thread only.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // The caption before the start-up: the title and the program's version as "major.minor".
    static QString DesignCaption();
    static constexpr QEvent::Type kStartUpEvent = static_cast<QEvent::Type>(QEvent::User + 300);
    TMainForm(TTHDMDF& dataModule, CommandRegistry& commands, QWidget* parent = nullptr);
    ~TMainForm() override;

    // How the window asks for a log-on (true: the user is logged on); the log-on dialog by default.
    std::function<bool()> ShowLogonDialog;
    // How the window ends the program; by default the event loop ends once the current handler returns.
    std::function<void()> RequestQuit;
    // How the user manual and Circular 99 are shown: the program's opener of files (ProducedFileOpener) by
    // default.
    std::function<void(const QString& file)> OpenDocument;

    static constexpr const char* kManualFile = "HDSD/HDSD.DOCX";
    static constexpr const char* kCircular99File = "HDSD/TT99.pdf";

    QMenuBar* Bar1;
    QToolBar* Bar2;
    QToolBar* dxBar1Bar1;
    QTreeWidget* dxNavBar1;
    QLabel* lbPhanMem;
    QStatusBar* dxStatusBar1;
    QLineEdit* edTimChucNang; // the menu's search box
    QPushButton* btHuongDan;  // hidden status-bar buttons of the user manual and of Circular 99
    QPushButton* btThongTu99;
    QTimer* Timer1;

    bool LoggedOn() const { return loggedOn_; }
    bool IsDeveloperMode() const;
    // The menu as built for the logged-on user (empty while nobody is), and the item of a menud id.
    const std::vector<MenuNode>& MenuTree() const { return menuTree_; }
    QAction* MenuAction(qint64 id) const;
    // The session length limit of the unit in minutes (0: none), read at log-on and again at every tick of
    // the session timer, so that a changed limit holds from the next tick.
    int SessionLimit() const { return sessionLimit_; }
    // Minutes since the log-on, as the session timer sees them (plus what SetSessionStartEarlier added).
    double SessionMinutes() const;
    // Counts the session as begun `minutes` earlier than it did.
    void SetSessionStartEarlier(double minutes) { sessionHeadStart_ += minutes; }
    // True from the moment the session has run out until its forms are closed and the log-on is asked again.
    bool EndingSession() const { return endingSession_; }

public slots:
    // Another copy of the program was started: come to the front, restored when minimised.
    void BringToFront();

    void htLogonClick();
    void htLogoutClick();
    void KetThuc();
    void actChonNamExecute();
    void actTaoNamExecute();
    void Timer1Timer();
    // "Hướng dẫn sử dụng": the manual when the program folder holds it, else nothing.
    void Button3Click();
    // "Thông tư 99": the circular, or the message that the program folder lacks it.
    void Button4Click();

protected:
    void showEvent(QShowEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void StartUp();
    bool DoLogon(bool endOnCancel);
    // After a log-on whose password is due: the change, or false when the user cannot work yet.
    bool ChangeDuePassword();
    void DoLogout();
    void ChooseWorkingYear(int lowestYear);
    void CreateFirstYear(int presetYear);
    // Runs kveth.pnammoi for the working unit; false when it failed (already shown).
    bool createYear(int year);
    void CheckNewVersion();
    // The session timer's verdict for the limit now known.
    void CheckSessionTime();
    // Ends the session without losing work: the open forms close one by one, top first, each through its
    // own close path (its navigator's Close, else Esc), which asks "Có ghi lại không?" where a change waits;
    // then EndSession. A form the user keeps open stops the ending until the next tick.
    void CloseFormsThenLogOn();
    // Logs off on the server and here, and asks for a log-on again (giving it up ends the program).
    void EndSession();
    void SendSessionToQueries();
    void ShowCaption();

    void BuildMainMenu();
    void AddMenuItems(const std::vector<MenuNode>& level, QWidget* into);
    void BuildNavPane();
    void AddNavItems(const std::vector<MenuNode>& level, QTreeWidgetItem* group);
    void addNavNode(const MenuNode& node, QTreeWidgetItem* group);
    void ClearMenu();
    void RunMenuCommand(const MenuRow& row);
    void ShowSearchHits(const QString& text);
    void placeSearchList();

    void registerOwnCommands();
    void buildBars();
    void buildCentre();
    void buildStatusBar();

    TTHDMDF& dm_;
    CommandRegistry& commands_;
    QString version_;
    bool loggedOn_ = false;
    bool startUpDone_ = false;
    bool timerBusy_ = false;
    bool endingSession_ = false;
    int sessionLimit_ = 0;
    double sessionHeadStart_ = 0;
    QThread* limitReader_ = nullptr;
    QElapsedTimer sessionClock_;
    std::vector<MenuNode> menuTree_;
    std::map<qint64, QAction*> actions_;
    std::vector<QObject*> menuObjects_; // menus and actions of the current menu, freed by ClearMenu
    QStandardItemModel* searchHits_;
};
