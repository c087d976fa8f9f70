/*
 * Ties menu and button names to handlers that each open one modal window. The chooser commands
 * share one routine and differ in caption, list id and units flag, while the two guide buttons
 * look a document up and show it in a viewer if it exists. Windows live on the handler's stack, so
 * exec must return before they are destroyed and nothing is kept between calls.
 */
#include "reportcommands.h"

#include "commandregistry.h"
#include "msgbox.h"
#include "reportlist.h"
#include "tbaocaoform.h"
#include "templatelocator.h"
#include "thddkform.h"
#include "tthdmdf.h"
#include "tviewdocform.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

// The query needs its connection and prepared statement before Fetch, and the fetched rows are
// shown before exec blocks. Administrators and developers are passed to Prepare as one flag, so
// the list cannot tell them apart.
void openChooser(const CommandContext& context, const QString& caption, int pid, bool unitsReportsOnly) {
    TTHDMDF& dm = THDMDF();
    TBAOCAOFORM chooser(context.owner);
    chooser.pnlCapTion->setText(caption);
    chooser.qdBAOCAO.SetConnection(&dm.CnnPool);
    ReportList::Prepare(chooser.qdBAOCAO, pid, unitsReportsOnly, dm.M_UserAdmin || dm.M_UserDev, dm.M_MA_DV2,
                        dm.M_UserName);
    chooser.qdBAOCAO.Fetch();
    chooser.ShowRows();
    chooser.exec();
}

// The menu item's caption when it has one, else the chooser's own.
QString captionOr(const CommandContext& context, const char* fallback) {
    // Ampersands go before the test, so a caption of "&" alone falls back, while "&In" gives "In".
    // Trimming serves the test only: outer blanks of a caption that is used stay.
    QString caption = context.caption;
    caption.remove(QLatin1Char('&'));
    return caption.trimmed().isEmpty() ? QString::fromUtf8(fallback) : caption;
}

} // namespace

void RegisterReportCommands(CommandRegistry& commands) {
    commands.Register("actSoTongHopExecute", [](const CommandContext& c) {
        // Keeps its fixed caption whatever the menu item says, and alone passes true for
        // unitsReportsOnly.
        openChooser(c, QStringLiteral("BÁO CÁO THEO THÔNG TƯ 24"), ReportList::kCircular24, true);
    });
    commands.Register("dxBarButton59Click", [](const CommandContext& c) {
        openChooser(c, captionOr(c, "BÁO CÁO THEO THÔNG TƯ 108 ĐƠN VỊ GỬI"), ReportList::kCircular108Units,
                    false);
    });
    commands.Register("dxBarButton60Click", [](const CommandContext& c) {
        openChooser(c, captionOr(c, "BÁO CÁO THEO THÔNG TƯ 108"), ReportList::kCircular108, false);
    });
    commands.Register("dxBarButton85Click", [](const CommandContext& c) {
        openChooser(c, captionOr(c, "CÁC BÁO CÁO KHAI THÁC"), ReportList::kOtherReports, false);
    });
    commands.Register("Button3Click", [](const CommandContext& c) {
        const QString guide = TemplateLocator::Find(TemplateLocator::kGuides, QStringLiteral("HDSD.DOCX"));
        // A missing guide, or a folder of that name, ends the command silently; Button4Click
        // reports it instead.
        if (!QFileInfo(guide).isFile())
            return;
        TViewDocForm viewer(c.owner);
        viewer.FileOffice = guide;
        viewer.FileExt = QStringLiteral("DOC");
        viewer.setWindowState(Qt::WindowMaximized);
        viewer.exec();
    });
    commands.Register("Button4Click", [](const CommandContext& c) {
        const QString circular = TemplateLocator::Find(TemplateLocator::kGuides, QStringLiteral("TT99.pdf"));
        if (!QFileInfo(circular).isFile()) {
            MsgBox(MsgDefault::Ok,
                   QStringLiteral("File: ") + QDir::toNativeSeparators(circular) +
                       QStringLiteral(" không có!"),
                   MsgType::Error, MsgButtons::Ok);
            return;
        }
        THDDKForm viewer(c.owner);
        viewer.filePdf = circular;
        viewer.setWindowState(Qt::WindowMaximized);
        viewer.exec();
    });
}
