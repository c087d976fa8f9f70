/*
 * Runs the main window: log-on, menus read from the database, the working year, the session time
 * limit and the check for a new version. The first show posts an event that leads to StartUp,
 * where a log-on must succeed before the years are read. DoLogon builds one menu tree that feeds
 * the bars, the navigation pane and the search box; pane and search trigger the menu's own
 * actions, found by row id. A timer reads the session limit again and, when time is up, closes
 * modal forms one after another before it asks for a new log-on.
 */
#include "tmainform.h"

#include "appformats.h"
#include "commandregistry.h"
#include "connectionplan.h"
#include "dailylog.h"
#include "menuglyphs.h"
#include "msgbox.h"
#include "producedfileopener.h"
#include "programdatafolder.h"
#include "sessiontimeout.h"
#include "statements.h"
#include "tchonnam3form.h"
#include "tchonnamform.h"
#include "tdbwznavigator.h"
#include "tlogonform.h"
#include "tthdmdf.h"
#include "tupd2form.h"
#include "twait.h"
#include "useraction.h"
#include "workingyear.h"
#include "wzfiles.h"
#include "wztext.h"
#include "wzversion.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDate>
#include <QFile>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

const QString kTitle = QStringLiteral("TỔNG HỢP BCTC VÀ BÁO CÁO QUYẾT TOÁN");
const QString kTitleAfterStartUp = QStringLiteral("TỔNG HỢP BÁO CÁO TÀI CHÍNH VÀ BÁO CÁO QUYẾT TOÁN ");
const QString kSearchHint = QStringLiteral("Nhập vào đây để tìm chức năng");
constexpr int kNavPaneWidth = 273;
constexpr int kSearchListPadding = 24;
constexpr int kSessionTimerMs = 60000;
// Pane items and search hits carry their menu row's id under this role; MenuAction turns it back
// into an action.
constexpr int kIdRole = Qt::UserRole + 1;

// Runs a step that talks to the server behind the wait dialog; a failure has been shown and logged when
// the result is false.
bool runStep(const QString& text, const std::function<void()>& step) {
    TWait wait(text);
    return wait.Start1(step);
}

// Null reads as 0. Other values are converted first, so the column need not be of an integer type.
int wholeNumber(const Value& value) {
    return value.isNull() ? 0 : static_cast<int>(value.convertTo(ValueType::Int).asInt());
}

QString pathText(const QStringList& path) {
    return path.join(QStringLiteral(" › "));
}

} // namespace

TMainForm::TMainForm(TTHDMDF& dataModule, CommandRegistry& commands, QWidget* parent)
    : QMainWindow(parent), dm_(dataModule), commands_(commands) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(DesignCaption());
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(10);
    setFont(font);
    // What a maximised window covers, also where no window manager maximises it.
    resize(screen()->availableGeometry().size());

    // A new form for each call, so nothing typed during an earlier log-on is left in it.
    ShowLogonDialog = [this] {
        TLogonForm logon(dm_, this);
        return logon.exec() == QDialog::Accepted;
    };
    // Queued, so the application quits from the event loop and not from the middle of DoLogon,
    // which still has to return to its caller.
    RequestQuit = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    OpenDocument = ProducedFileOpener::Open;

    buildBars();
    buildCentre();
    buildStatusBar();
    registerOwnCommands();
    // The timer runs from construction on; Timer1Timer ignores its ticks until somebody is logged
    // on.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kSessionTimerMs);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    Timer1->start();
    FormCreate();
}

TMainForm::~TMainForm() {
    // The limit reader reports to this window: it must be done before the window goes.
    if (limitReader_) {
        // Disconnecting first keeps the finished handler from running on a window that is going
        // away. That handler would have freed the thread, so after the wait it is deleted by hand.
        limitReader_->disconnect(this);
        limitReader_->wait();
        delete limitReader_;
    }
}

QString TMainForm::DesignCaption() {
    const auto version = SplitVersion(GetExeVersion());
    return QStringLiteral("TỔNG HỢP BÁO CÁO TÀI CHÍNH VÀ BÁO CÁO QUYẾT TOÁN ") + version[0] + u'.' +
           version[1];
}

void TMainForm::buildBars() {
    Bar1 = menuBar();
    Bar1->setObjectName(QStringLiteral("Bar1"));
    // The bar lays its corner out by the size hint: a holder makes it the box's full width.
    auto* searchHolder = new QWidget(Bar1);
    auto* searchLayout = new QHBoxLayout(searchHolder);
    searchLayout->setContentsMargins(0, 1, 4, 1);
    edTimChucNang = new QLineEdit(searchHolder);
    searchLayout->addWidget(edTimChucNang);
    edTimChucNang->setObjectName(QStringLiteral("edTimChucNang"));
    edTimChucNang->setPlaceholderText(kSearchHint);
    edTimChucNang->setToolTip(kSearchHint);
    edTimChucNang->setFixedWidth(300);
    edTimChucNang->setClearButtonEnabled(true);
    edTimChucNang->addAction(MenuGlyphs::Load(QStringLiteral("TIM")), QLineEdit::LeadingPosition);
    edTimChucNang->hide();
    Bar1->setCornerWidget(searchHolder, Qt::TopRightCorner);
    searchHits_ = new QStandardItemModel(this);
    auto* completer = new QCompleter(searchHits_, this);
    // ShowSearchHits has already picked the hits. The completer's own filter compares from the
    // start of the text and would drop paths that match further on.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setMaxVisibleItems(12);
    edTimChucNang->setCompleter(completer);
    connect(edTimChucNang, &QLineEdit::textEdited, this, &TMainForm::ShowSearchHits);
    connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& hit) {
                // The hit leads to the menu's own action, so it runs just what the menu item
                // would. The action is fetched before the box is emptied.
                QAction* action = MenuAction(hit.data(kIdRole).toLongLong());
                // The completer writes the hit into the box after this signal: empty it once that is done.
                QTimer::singleShot(0, edTimChucNang, &QLineEdit::clear);
                if (action)
                    action->trigger();
            });

    dxBar1Bar1 = new QToolBar(QStringLiteral("Custom 1"), this);
    dxBar1Bar1->setObjectName(QStringLiteral("dxBar1Bar1"));
    dxBar1Bar1->setMovable(false);
    dxBar1Bar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dxBar1Bar1->setIconSize(QSize(20, 20));
    struct Fixed {
        const char* name;
        QString caption;
        const char* glyph;
        void (TMainForm::*handler)();
    };
    // These three buttons are there whether or not anybody is logged on: they are not entered in
    // menuObjects_ and their bar is not cleared by ClearMenu.
    const Fixed fixed[] = {
        {"KetThuc", QStringLiteral("Kết thúc làm việc    "), "EXIT", &TMainForm::KetThuc},
        {"htLogon", QStringLiteral("Vào chương trình     "), "LOGON", &TMainForm::htLogonClick},
        {"htLogout", QStringLiteral("Ra khỏi chương trình    "), "LOGOUT", &TMainForm::htLogoutClick},
    };
    for (const Fixed& f : fixed) {
        QAction* action = dxBar1Bar1->addAction(MenuGlyphs::Load(f.glyph), f.caption);
        action->setObjectName(f.name);
        connect(action, &QAction::triggered, this, f.handler);
    }
    addToolBar(Qt::TopToolBarArea, dxBar1Bar1);

    // Stays empty until AddMenuItems adds the actions that MenuBuilder::IsSecondBarItem picks out.
    Bar2 = new QToolBar(QStringLiteral("Bar2"), this);
    Bar2->setObjectName(QStringLiteral("Bar2"));
    Bar2->setMovable(false);
    Bar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Bar2->setIconSize(QSize(20, 20));
    addToolBar(Qt::TopToolBarArea, Bar2);
}

void TMainForm::buildCentre() {
    auto* centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("Centre"));
    auto* layout = new QHBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    dxNavBar1 = new QTreeWidget(centre);
    dxNavBar1->setObjectName(QStringLiteral("dxNavBar1"));
    dxNavBar1->setFixedWidth(kNavPaneWidth);
    dxNavBar1->setHeaderHidden(true);
    dxNavBar1->setIconSize(QSize(22, 22));
    dxNavBar1->setIndentation(14);
    dxNavBar1->setAnimated(true);
    dxNavBar1->setFrameShape(QFrame::NoFrame);
    dxNavBar1->setStyleSheet(QStringLiteral(
        "QTreeWidget#dxNavBar1 { background: white; border-right: 1px solid #b5c4d8; font-family: Tahoma; "
        "font-size: 13px; }"
        "QTreeWidget#dxNavBar1::item { padding: 4px 2px; }"
        "QTreeWidget#dxNavBar1::item:hover { background: #e3edf9; }"
        "QTreeWidget#dxNavBar1::item:selected { background: #c9dcf3; color: black; }"));
    connect(dxNavBar1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A group only folds or unfolds on a click; an item without children runs its menu action,
        // and nothing happens if its id has none.
        if (item->childCount() > 0) {
            item->setExpanded(!item->isExpanded());
            return;
        }
        if (QAction* action = MenuAction(item->data(0, kIdRole).toLongLong()))
            action->trigger();
    });
    layout->addWidget(dxNavBar1);

    auto* stage = new QFrame(centre);
    stage->setObjectName(QStringLiteral("Stage"));
    stage->setStyleSheet(QStringLiteral("QFrame#Stage { background: qlineargradient(x1:0, y1:0, x2:0.4, "
                                        "y2:1, stop:0 #f7faff, stop:0.55 #e4edf8, "
                                        "stop:1 #c9d9ee); }"));
    auto* stageLayout = new QVBoxLayout(stage);
    stageLayout->setContentsMargins(48, 40, 48, 40);
    lbPhanMem = new QLabel(kTitle, stage);
    lbPhanMem->setObjectName(QStringLiteral("lbPhanMem"));
    lbPhanMem->setAlignment(Qt::AlignCenter);
    lbPhanMem->setWordWrap(true);
    QFont titleFont(QStringLiteral("Times New Roman"));
    titleFont.setPointSize(30);
    titleFont.setBold(true);
    lbPhanMem->setFont(titleFont);
    lbPhanMem->setStyleSheet(QStringLiteral("color: navy; background: transparent;"));
    auto* raised = new QGraphicsDropShadowEffect(lbPhanMem);
    raised->setOffset(2, 2);
    raised->setBlurRadius(3);
    raised->setColor(QColor(255, 255, 255, 230));
    lbPhanMem->setGraphicsEffect(raised);
    // The free height is split two parts above to three below, which puts the title a little over
    // the middle: of 500 spare pixels, 200 lie above it.
    stageLayout->addStretch(2);
    stageLayout->addWidget(lbPhanMem);
    stageLayout->addStretch(3);
    layout->addWidget(stage, 1);
    setCentralWidget(centre);
}

void TMainForm::buildStatusBar() {
    dxStatusBar1 = statusBar();
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));
    auto* folder = new QLabel(dxStatusBar1);
    folder->setObjectName(QStringLiteral("lbThuMuc"));
    folder->setText(dm_.appPath);
    dxStatusBar1->addPermanentWidget(folder);
    btHuongDan = new QPushButton(QStringLiteral("Hướng dẫn sử dụng"), dxStatusBar1);
    btHuongDan->setObjectName(QStringLiteral("btHuongDan"));
    btThongTu99 = new QPushButton(QStringLiteral("Thông tư 99"), dxStatusBar1);
    btThongTu99->setObjectName(QStringLiteral("btThongTu99"));
    for (auto [button, method] :
         {std::pair{btHuongDan, "Button3Click"}, std::pair{btThongTu99, "Button4Click"}}) {
        dxStatusBar1->addPermanentWidget(button);
        button->hide();
        // The command is looked up by name at the click, because registerOwnCommands runs only
        // after this bar is built. Name and caption are captured as copies since the loop
        // variables are gone by then.
        connect(button, &QPushButton::clicked, this,
                [this, method = QString(method), caption = button->text()] {
                    commands_.Run(method, {this, Bar1, caption, 0});
                });
    }
}

void TMainForm::registerOwnCommands() {
    // Ties the command names used in menu rows to this window's methods. It has to be done before
    // a log-on, because AddMenuItems connects only rows whose method is already registered.
    const std::pair<const char*, void (TMainForm::*)()> own[] = {
        {"htLogonClick", &TMainForm::htLogonClick},
        {"htLogoutClick", &TMainForm::htLogoutClick},
        {"KetThuc", &TMainForm::KetThuc},
        {"actChonNamExecute", &TMainForm::actChonNamExecute},
        {"actTaoNamExecute", &TMainForm::actTaoNamExecute},
    };
    // The name is captured as handler = handler because a structured binding cannot be captured
    // directly before C++20.
    for (const auto& [name, handler] : own)
        commands_.Register(name, [this, handler = handler](const CommandContext&) { (this->*handler)(); });
    // The guide and the circular open in the report viewers when those registered; else in the system viewer.
    const std::pair<const char*, void (TMainForm::*)()> standIns[] = {
        {"Button3Click", &TMainForm::Button3Click},
        {"Button4Click", &TMainForm::Button4Click},
    };
    // Asked once, while the window is built: a name that is already registered keeps its handler.
    for (const auto& [name, handler] : standIns)
        if (!commands_.Contains(name))
            commands_.Register(name,
                               [this, handler = handler](const CommandContext&) { (this->*handler)(); });
    commands_.Register("dxBarButton28Click", [](const CommandContext& context) {
        TUpd2Form update(context.owner);
        update.exec();
    });
}

void TMainForm::Button3Click() {
    const QString manual = dm_.appPath + kManualFile;
    if (QFile::exists(manual))
        OpenDocument(manual);
}

void TMainForm::Button4Click() {
    const QString circular = dm_.appPath + kCircular99File;
    if (!QFile::exists(circular)) {
        MsgBox(MsgDefault::Ok, QStringLiteral("File: ") + circular + QStringLiteral(" không có!"),
               MsgType::Error, MsgButtons::Ok);
        return;
    }
    OpenDocument(circular);
    btThongTu99->clearFocus();
}

void TMainForm::FormCreate() {
    // Must be set before the window is first shown, since FormShow and StartUp put it into the
    // title label.
    version_ = GetExeVersion();
    AppFormats::Apply();
}

// When true, the session timer does nothing and StartUp skips the check for a new version.
bool TMainForm::IsDeveloperMode() const {
    return DeveloperMarkerPresent(dm_.appPath);
}

// Null for an unknown id, so callers test the result. After ClearMenu the map is empty and each
// lookup gives null until the next menu is built.
QAction* TMainForm::MenuAction(qint64 id) const {
    const auto found = actions_.find(id);
    return found == actions_.end() ? nullptr : found->second;
}

// Elapsed milliseconds become minutes, plus the head start: 90000 ms with a head start of 0 gives
// 1.5. An invalid clock, as after DoLogout, gives 0.
double TMainForm::SessionMinutes() const {
    return sessionClock_.isValid()
               ? static_cast<double>(sessionClock_.elapsed()) / 60000.0 + sessionHeadStart_
               : 0.0;
}

void TMainForm::BringToFront() {
    // Showing a minimised window leaves it minimised, so it is maximised first.
    if (isMinimized())
        showMaximized();
    show();
    raise();
    activateWindow();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window can receive this event again later, while FormShow may run only once. The flag is
    // set before the call so that a show event arriving inside it does not start it again.
    if (!startUpDone_) {
        startUpDone_ = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    lbPhanMem->show();
    dm_.M_TEN1.clear();
    dm_.M_TEN2.clear();
    // Output goes to the program's data folder: the program folder may be read-only.
    for (const char* folder : {ProgramDataFolder::kXmlPdf, ProgramDataFolder::kWordExcel})
        if (ProgramDataFolder::Folder(folder).isEmpty())
            WriteLog(std::string("Không tạo được thư mục ") + folder + " trong " +
                     ProgramDataFolder::Root().toStdString());
    Bar1->show();
    // Appends to the text already there, so a second run would repeat the version.
    lbPhanMem->setText(lbPhanMem->text() + " " + version_);
    // The log-on starts once the window has been painted.
    QCoreApplication::postEvent(this, new QEvent(kStartUpEvent));
}

void TMainForm::customEvent(QEvent* event) {
    if (event->type() == kStartUpEvent)
        StartUp();
    else
        QMainWindow::customEvent(event);
}

void TMainForm::StartUp() {
    const int todaysYear = QDate::currentDate().year();
    // A refused log-on has asked the program to quit, but the quit is queued, so the caption and
    // title below are still set.
    if (DoLogon(true)) {
        // The years are copied into a plain list so that qNam can be closed inside the step,
        // before any dialog opens.
        std::vector<int> years;
        const bool listed = runStep(QStringLiteral("Đang đọc các năm làm việc..."), [&] {
            dm_.qNam.Close();
            dm_.qNam.ParamByName("PNAM").setValue(WorkingYear::kLowestYear);
            dm_.qNam.ParamByName("PMA_DV2").setValue(dm_.M_MA_DV2.toStdString());
            dm_.qNam.Fetch();
            const int year = dm_.qNam.FieldIndex("NAM");
            for (int i = 0; i < dm_.qNam.RecordCount(); ++i)
                years.push_back(wholeNumber(dm_.qNam.RowAt(i)[year]));
            dm_.qNam.Close();
        });
        // When the years could not be read, M_Nam keeps the value it had.
        if (listed) {
            const WorkingYear::Choice choice = WorkingYear::AtStartUp(years, todaysYear, dm_.M_Nam);
            if (choice.offerFirstYear)
                CreateFirstYear(choice.year);
            dm_.M_Nam = choice.year;
        }
        // Comes after M_Nam is settled, so the session goes out with the year chosen above.
        SendSessionToQueries();
    }
    ShowCaption();
    lbPhanMem->setText(kTitleAfterStartUp + version_);
    if (!IsDeveloperMode())
        CheckNewVersion();
}

void TMainForm::ShowCaption() {
    setWindowTitle(WorkingYear::Caption(dm_.M_TEN2, dm_.M_Nam));
}

void TMainForm::SendSessionToQueries() {
    // Parameters are set before qSysvar is closed and fetched again, so a fetch that depends on
    // them does not use the previous ones.
    dm_.SetQueryParams(true);
    (void)runStep(QStringLiteral("Đang đọc tham số hệ thống..."), [this] {
        dm_.qSysvar.Close();
        dm_.qSysvar.Fetch();
    });
}

// Logs a user on and rebuilds everything that depends on him; true only when he is logged on with
// no password change outstanding. The caller chooses what giving up means: with endOnCancel the
// program is asked to quit, without it the window stays open, logged out.
bool TMainForm::DoLogon(bool endOnCancel) {
    // Cleared before the dialog opens, so the previous user's commands are out of reach while it
    // is shown and stay away if it is cancelled.
    ClearMenu();
    if (!ShowLogonDialog() || !ChangeDuePassword()) {
        loggedOn_ = false;
        if (endOnCancel)
            RequestQuit();
        else
            DoLogout();
        return false;
    }
    loggedOn_ = true;
    dm_.SetQueryParams(false);
    // The menu must come before the pane, which is filled from menuTree_ and relies on the actions
    // made here.
    BuildMainMenu();
    BuildNavPane();
    dxNavBar1->collapseAll();
    // The session time counts from here, after the menus are built, and not from the opening of
    // the dialog.
    sessionClock_.start();
    sessionHeadStart_ = 0;
    return true;
}

bool TMainForm::ChangeDuePassword() {
    if (!dm_.M_MustChangePassword)
        return true;
    // The outcome is judged by the flag alone: if the command leaves it set, for instance because
    // the change was given up, DoLogon treats the log-on as failed.
    commands_.Run(CommandRegistry::kChangeOwnPasswordCommand, {this, Bar1, {}, 0});
    if (!dm_.M_MustChangePassword)
        return true;
    MsgBox(MsgDefault::Ok, QStringLiteral("Mật khẩu đã hết hạn, hãy đổi mật khẩu trước khi làm việc tiếp"),
           MsgType::Warning, MsgButtons::Ok);
    return false;
}

// Resets this window only: an invalid clock makes SessionMinutes return 0 and the cleared flag
// keeps the timer idle. Closing the server session is done separately in EndSession.
void TMainForm::DoLogout() {
    loggedOn_ = false;
    sessionClock_.invalidate();
    sessionHeadStart_ = 0;
    ClearMenu();
}

void TMainForm::htLogonClick() {
    // The working year stays; the caption follows the unit now logged on.
    if (DoLogon(false))
        ShowCaption();
}

void TMainForm::htLogoutClick() {
    DoLogout();
}

void TMainForm::KetThuc() {
    close();
}

void TMainForm::BuildMainMenu() {
    TWzKbmMemTable rights;
    rights.SetStatement(Statements::qMenuRights);
    rights.ParamByName("PMA_DV2").setValue(dm_.M_MA_DV2.toStdString());
    rights.ParamByName("PUSERNAME").setValue(dm_.M_UserName.toStdString());
    TWzKbmMemTable limit;
    limit.SetStatement(Statements::qSessionLimit);
    limit.ParamByName("pma_dv2").setValue(dm_.M_MA_DV2.toStdString());
    dm_.qMenuD2.Close();
    const bool read = runStep(QStringLiteral("Đang tạo thực đơn chương trình..."), [&] {
        // Menu rows, rights and session limit are fetched in one call, so one wait dialog and one
        // failure check cover all three.
        dm_.CnnPool.runTogether({&dm_.qMenuD2, &rights, &limit});
    });
    // The failure has already been shown. The user stays logged on, but with an empty menu and the
    // search box hidden.
    if (!read)
        return;
    try {
        // No row and a null value both give a limit of 0.
        sessionLimit_ = limit.IsEmpty() ? 0 : wholeNumber(limit.FieldValue("apptimeout"));
        const MenuVisibility visibility(dm_.M_UserAdmin || dm_.M_UserDev, MenuVisibility::ReadGrants(rights));
        menuTree_ = MenuBuilder::Build(MenuRow::ReadAll(dm_.qMenuD2), visibility);
        AddMenuItems(menuTree_, Bar1);
        edTimChucNang->show();
    } catch (const std::exception& e) {
        // An error halfway leaves the items added so far in place. The search box stays hidden,
        // because it is shown only after the last one.
        WriteLog(std::string("Lỗi khi tạo thực đơn: ") + e.what());
        MsgBox(MsgDefault::Ok,
               QStringLiteral("Lỗi khi tạo thực đơn chương trình\r") + QString::fromUtf8(e.what()),
               MsgType::Error, MsgButtons::Ok);
    }
    dm_.qMenuD2.Close();
}

// Turns one level of the tree into actions and calls itself for each sub-menu, which is filled
// before it is attached to its parent. What is created here is recorded in menuObjects_, since
// ClearMenu frees only what that list holds.
void TMainForm::AddMenuItems(const std::vector<MenuNode>& level, QWidget* into) {
    const bool topLevel = into == Bar1;
    for (const MenuNode& node : level) {
        const MenuRow& row = node.row;
        if (node.beginGroup) {
            auto* separator = new QAction(this);
            separator->setSeparator(true);
            into->addAction(separator);
            menuObjects_.push_back(separator);
        }
        // A missing picture leaves the item with its caption alone; the bar shows captions only.
        const QIcon glyph = topLevel ? QIcon() : MenuGlyphs::Load(row.iconres);
        QAction* action;
        if (node.isSubMenu) {
            auto* menu = new QMenu(row.caption, this);
            menu->setObjectName(row.mnname);
            menu->setIcon(glyph);
            menu->setToolTipsVisible(true);
            // Only the menu is recorded: its menuAction belongs to it and goes with it.
            menuObjects_.push_back(menu);
            AddMenuItems(node.children, menu);
            action = menu->menuAction();
        } else {
            action = new QAction(glyph, row.caption, this);
            action->setObjectName(row.mnname);
            menuObjects_.push_back(action);
            const QString method = row.method.trimmed();
            // An item whose method is blank or unregistered is still shown, but a click on it does
            // nothing.
            if (!method.isEmpty() && commands_.Contains(method)) {
                action->setProperty("command", method);
                // The row is captured by value: the command may log the user off, and ClearMenu
                // then empties the tree that the reference points into.
                connect(action, &QAction::triggered, this, [this, row] { RunMenuCommand(row); });
            }
        }
        action->setData(row.id);
        action->setStatusTip(row.caption);
        into->addAction(action);
        // Should two rows share an id, the later one is what the pane and the search find.
        actions_[row.id] = action;
        if (MenuBuilder::IsSecondBarItem(row.id))
            Bar2->addAction(action);
    }
}

void TMainForm::RunMenuCommand(const MenuRow& row) {
    // Trimmed just as in AddMenuItems, so the name run here is the one that was checked there.
    commands_.Run(row.method.trimmed(), {this, Bar1, row.caption, row.id});
}

void TMainForm::BuildNavPane() {
    // Repainting is held back until the whole pane has been refilled.
    dxNavBar1->setUpdatesEnabled(false);
    dxNavBar1->clear();
    // Top-level commands without a sub-menu have no group in the pane.
    for (const MenuNode& node : menuTree_)
        if (node.isSubMenu)
            addNavNode(node, nullptr);
    dxNavBar1->setUpdatesEnabled(true);
}

void TMainForm::AddNavItems(const std::vector<MenuNode>& level, QTreeWidgetItem* group) {
    for (const MenuNode& node : level) {
        if (node.beginGroup) {
            auto* separator = new QTreeWidgetItem(group);
            // Without flags the line can be neither selected nor clicked; it is a gap nine pixels
            // high.
            separator->setFlags(Qt::NoItemFlags);
            separator->setSizeHint(0, QSize(10, 9));
        }
        addNavNode(node, group);
    }
}

// For a sub-menu this calls AddNavItems, which calls back here for each child, so the two follow
// the tree to any depth. A null group means the top level, whose headings also get a tinted
// background.
void TMainForm::addNavNode(const MenuNode& node, QTreeWidgetItem* group) {
    auto* item = group ? new QTreeWidgetItem(group) : new QTreeWidgetItem(dxNavBar1);
    item->setText(0, node.row.caption);
    item->setToolTip(0, node.row.caption);
    item->setIcon(0, MenuGlyphs::Load(node.row.iconres));
    item->setData(0, kIdRole, node.row.id);
    if (!node.isSubMenu)
        return;
    QFont header = item->font(0);
    header.setBold(true);
    item->setFont(0, header);
    if (!group)
        item->setBackground(0, QColor("#e8eff8"));
    AddNavItems(node.children, item);
}

void TMainForm::ClearMenu() {
    Bar1->clear();
    Bar2->clear();
    dxNavBar1->clear();
    // The item being clicked may be among them: free them once the click has been handled.
    for (QObject* object : menuObjects_)
        object->deleteLater();
    // The pointers are dropped at once although the objects live a little longer, so MenuAction
    // cannot return an action that is about to be freed.
    menuObjects_.clear();
    actions_.clear();
    menuTree_.clear();
    searchHits_->clear();
    edTimChucNang->clear();
    edTimChucNang->hide();
}

// Rebuilds the hit list at each edit of the text. Hits show their full path and carry the row id
// that the completer's handler needs to find the action.
void TMainForm::ShowSearchHits(const QString& text) {
    searchHits_->clear();
    for (const MenuBuilder::Command& hit : MenuBuilder::Search(menuTree_, text)) {
        auto* item = new QStandardItem(MenuGlyphs::Load(hit.node->row.iconres), pathText(hit.path));
        item->setData(hit.node->row.id, kIdRole);
        item->setToolTip(pathText(hit.path));
        searchHits_->appendRow(item);
    }
    // Text without a match gets one disabled row saying so, which cannot be chosen. Blank text
    // without hits leaves the model empty, and then no list is placed.
    if (searchHits_->rowCount() == 0 && !TrimText(text).isEmpty()) {
        auto* none =
            new QStandardItem(QStringLiteral("Không tìm thấy chức năng nào có \"%1\"").arg(TrimText(text)));
        none->setFlags(Qt::NoItemFlags);
        searchHits_->appendRow(none);
    }
    // The box opens its own list once this handler is done, as narrow as the box: place it after that.
    if (searchHits_->rowCount() > 0)
        QTimer::singleShot(0, this, &TMainForm::placeSearchList);
}

void TMainForm::placeSearchList() {
    // Asked again because this runs from a queued call, and ClearMenu may have emptied the model
    // in between.
    if (searchHits_->rowCount() == 0)
        return;
    // Each entry whole, so that entries ending alike can be told apart: the list is as wide as its widest
    // entry (up to the window's width), opening below the box and right-aligned with it.
    QAbstractItemView* popup = edTimChucNang->completer()->popup();
    const QFontMetrics metrics(popup->font());
    int widest = 0;
    for (int i = 0; i < searchHits_->rowCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(searchHits_->item(i)->text()));
    const int icon = popup->iconSize().isValid() ? popup->iconSize().width()
                                                 : popup->style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int chrome = icon + 2 * popup->frameWidth() +
                       popup->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + kSearchListPadding;
    // With a widest entry of 400, a 16 pixel icon, a frame of 1 and a scroll bar of 16, the extra
    // is 16 + 2 + 16 + 24 = 58 and the list 458 wide. A window of 420 would limit it to 420, and
    // it is never narrower than the box.
    const int listWidth = std::max(edTimChucNang->width(), std::min(widest + chrome, width()));
    popup->setMinimumWidth(listWidth);
    // The rectangle is relative to the box. For a box of 300 and a list of 458 it starts at -158,
    // so the right edges meet; taking the box's height makes the list open beneath it.
    edTimChucNang->completer()->complete(
        QRect(edTimChucNang->width() - listWidth, 0, listWidth, edTimChucNang->height()));
}

void TMainForm::actChonNamExecute() {
    ChooseWorkingYear(WorkingYear::kLowestYear);
}

// The query stays open while the dialog runs, because the dialog moves its current record and the
// chosen year is read from there. A year that was not accepted leaves M_Nam alone.
void TMainForm::ChooseWorkingYear(int lowestYear) {
    TWzClientQuery& years = dm_.qdNam;
    const bool listed = runStep(QStringLiteral("Đang đọc các năm làm việc..."), [&] {
        years.Close();
        years.ParamByName("PNAM").setValue(lowestYear);
        years.ParamByName("PMA_DV2").setValue(dm_.M_MA_DV2.toStdString());
        years.Fetch();
    });
    if (listed) {
        TChonNam3Form form(years, this);
        bool holdsYear = false;
        const int year = years.FieldIndex("NAM");
        for (int i = 0; i < years.RecordCount() && !holdsYear; ++i)
            if (wholeNumber(years.RowAt(i)[year]) == dm_.M_Nam) {
                // Records count from 1, the loop from 0.
                years.SetRecNo(i + 1);
                holdsYear = true;
            }
        // The dialog took its selection when it was built, before the record was moved, so it has
        // to be told again. If the working year is not in the list it shows no year, which avoids
        // offering another row as if it were the current one.
        form.ShowCurrentYear(holdsYear);
        // The dialog can be accepted with nothing selected; without HasChoice the record that
        // happens to be current would become the year.
        if (form.exec() == QDialog::Accepted && form.HasChoice()) {
            dm_.M_Nam = wholeNumber(years.FieldValue(year));
            ShowCaption();
        }
        years.Close();
    }
    // Runs in every case, so the system variables are read again after a cancelled choice too.
    SendSessionToQueries();
}

void TMainForm::CreateFirstYear(int presetYear) {
    TChonNamForm form(this);
    form.setWindowTitle(QStringLiteral("Tạo năm làm việc"));
    form.spnNam->setValue(presetYear);
    if (form.exec() != QDialog::Accepted)
        return;
    (void)createYear(form.spnNam->value());
}

// Passes the unit and the year to pdNAMMOI and reports whether the step went through. The working
// year is not changed here; runStep has shown a failure, so callers only have to announce success.
bool TMainForm::createYear(int year) {
    return runStep(QStringLiteral("Đang tạo năm làm việc..."), [&] {
        dm_.pdNAMMOI.Close();
        dm_.pdNAMMOI.ParamByName("pma_dv2").setValue(dm_.M_MA_DV2.toStdString());
        dm_.pdNAMMOI.ParamByName("pnam").setValue(year);
        dm_.pdNAMMOI.Fetch();
    });
}

void TMainForm::actTaoNamExecute() {
    TChonNamForm form(this);
    form.setWindowTitle(QStringLiteral("Chọn năm"));
    // Offers the year after the current one: 2025 while working in 2024.
    form.spnNam->setValue(dm_.M_Nam + 1);
    if (form.exec() != QDialog::Accepted)
        return;
    if (createYear(form.spnNam->value()))
        MsgBox(MsgDefault::Ok, QStringLiteral("Đã thực hiện xong!"), MsgType::Information, MsgButtons::Ok);
}

void TMainForm::Timer1Timer() {
    // A message box of the timer keeps it running: one question at a time.
    if (timerBusy_ || !loggedOn_ || IsDeveloperMode())
        return;
    // Once the end has been decided the limit is not read again; each tick just takes up closing
    // the forms that were still open.
    if (endingSession_)
        return CloseFormsThenLogOn();
    timerBusy_ = true;
    // The limit as the unit holds it now, read off the user-interface thread.
    auto limit = std::make_shared<std::optional<int>>();
    // Created and given its parameters here, so the thread does not read the unit from the data
    // module while it may change. From the start on, the thread alone uses it and deletes it.
    TWzKbmMemTable* query = new TWzKbmMemTable;
    query->SetStatement(Statements::qSessionLimit);
    query->ParamByName("pma_dv2").setValue(dm_.M_MA_DV2.toStdString());
    AppServerConnection& pool = dm_.CnnPool;
    limitReader_ = QThread::create([query, limit, &pool] {
        // An exception leaving the thread function would end the program. When it is caught, the
        // optional stays empty, which differs from 0: empty means that the read failed.
        try {
            pool.runTogether({query});
            *limit = query->IsEmpty() ? 0 : wholeNumber(query->FieldValue("apptimeout"));
        } catch (const std::exception& e) {
            WriteLog(std::string("Không đọc được thời gian phiên làm việc: ") + e.what());
        }
        delete query;
    });
    // With this window as context the handler runs on its thread, after the reader has finished,
    // so the shared result needs no lock.
    connect(limitReader_, &QThread::finished, this, [this, limit] {
        limitReader_->deleteLater();
        // Reset so that the destructor does not wait for a thread that is already being freed.
        limitReader_ = nullptr;
        // After a failed read the last known limit goes on applying.
        if (*limit)
            sessionLimit_ = **limit;
        // May open a message box, whose own event loop lets the timer tick on; the busy flag is
        // therefore released only afterwards.
        CheckSessionTime();
        timerBusy_ = false;
    });
    limitReader_->start();
}

// Acts on what SessionTimeout::Decide answers from the limit, the minutes passed and whether a
// modal form is open. A warning only informs; the other outcome announces the end and starts
// closing forms.
void TMainForm::CheckSessionTime() {
    const auto action = SessionTimeout::Decide(IsDeveloperMode(), sessionLimit_, loggedOn_, SessionMinutes(),
                                               QApplication::activeModalWidget() != nullptr);
    if (action == SessionTimeout::Action::None)
        return;
    if (action == SessionTimeout::Action::Warn) {
        MsgBox(MsgDefault::Ok, SessionTimeout::WarningText(sessionLimit_), MsgType::Information,
               MsgButtons::Ok);
        return;
    }
    WriteLog("Hết thời gian phiên làm việc của " + dm_.M_UserName.toStdString());
    MsgBox(MsgDefault::Ok, SessionTimeout::EndText(sessionLimit_), MsgType::Information, MsgButtons::Ok);
    // Set before the first attempt, so that if a form refuses to close, the timer carries on from
    // there.
    endingSession_ = true;
    CloseFormsThenLogOn();
}

// Closes one modal form per call, the active one first, and queues itself for the next. With no
// modal form left the session is ended.
void TMainForm::CloseFormsThenLogOn() {
    QWidget* form = QApplication::activeModalWidget();
    if (!form) {
        EndSession();
        return;
    }
    // Each form's own way out: the navigator's Close where the form has one (an editor with a pending
    // change asks before it goes), else Esc.
    auto* navigator = form->findChild<TDBWZNavigator*>();
    if (navigator && navigator->isVisibleTo(form) && navigator->IsUsable(nbClose)) {
        RunUserAction([navigator] { navigator->BtnClick(nbClose); });
    } else {
        // Press and release are both sent, as a real key would do, so a form reacting to either
        // one is reached.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form, &press);
        QApplication::sendEvent(form, &release);
    }
    // The form may stay, for example when the user chooses to keep editing. No further call is
    // queued then; endingSession_ remains set and the next timer tick tries again, within about a
    // minute.
    if (form->isVisible()) {
        WriteLog("Hết thời gian phiên làm việc: cửa sổ " + form->windowTitle().toStdString() +
                 " chưa đóng, chờ lần kiểm tra sau");
        return;
    }
    // The form's own loop ends once this handler returns; the next form is closed from the loop below it.
    QTimer::singleShot(0, this, &TMainForm::CloseFormsThenLogOn);
}

void TMainForm::EndSession() {
    // If it stayed set, the first tick after the new log-on would end that session as well.
    endingSession_ = false;
    WriteLog("Đóng phiên làm việc của " + dm_.M_UserName.toStdString());
    try {
        // A failed log-out at the server is only logged, so the local log-out and the new log-on
        // below still take place.
        dm_.CnnPool.logout();
    } catch (const std::exception& e) {
        WriteLog(std::string("Đăng xuất: ") + e.what());
    }
    DoLogout();
    // Back to the log-on, as at the start: giving it up ends the program.
    if (DoLogon(true))
        ShowCaption();
}

// Offers an update only when an update address answers, a newer version is found and the user does
// not decline. A failed probe or an unreachable address ends it without a question, so work
// offline is not interrupted.
void TMainForm::CheckNewVersion() {
    // A base is named by the installation's settings; without one there is nothing to ask.
    const auto reachable = [](const QString& entry) {
        const auto urls = ConnectionPlan::UpdateBases(entry.toStdString());
        // Only the first address of an entry is probed, and the empty check has to precede
        // front().
        return !urls.empty() && IsUrlReachable(QString::fromStdString(urls.front()));
    };
    bool found = false;
    const bool probed = runStep(QStringLiteral("Đang kiểm tra phiên bản mới..."), [&] {
        // The second entry is tried only if the first cannot be reached.
        found = reachable(dm_.GetRandomHttp(true)) || reachable(dm_.GetRandomHttp(false));
    });
    if (!probed || !found)
        return;
    TUpd2Form update(this);
    if (!update.IsHaveNewVersion(false))
        return;
    const QString question = QStringLiteral("Đã có phiên bản ") + update.NewVer +
                             QStringLiteral("\rBạn có muốn cập nhật phiên bản mới không?");
    if (MsgBox(MsgDefault::Yes, question, MsgType::Confirmation, MsgButtons::YesNo) == MsgResult::No)
        return;
    if (update.WhatNewVersion(false)) {
        // Set before exec, so the dialog already has the flag when it opens.
        update.Checknew = true;
        update.exec();
    }
}
