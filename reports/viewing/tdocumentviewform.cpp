/*
 * Shows a document as PDF pages in a window that derived viewers complete with buttons, a bookmark
 * pane and their own LoadDocument. The first show event queues LoadDocument, which is expected to
 * call LoadFile; that converts the file if needed and loads it into the one PDF document shared by
 * the page view, the bookmarks and printing. Buttons and bookmarks are added to the layout made by
 * the constructor.
 */
#include "tdocumentviewform.h"

#include "documentconverter.h"
#include "msgbox.h"
#include "outputfolder.h"
#include "twait.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

TDocumentViewForm::TDocumentViewForm(QWidget* parent) : TModalForm(parent) {
    pdf_ = new QPdfDocument(this);
    view_ = new QPdfView(this);
    view_->setObjectName(QStringLiteral("viewer"));
    view_->setDocument(pdf_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    bar_ = new QHBoxLayout;
    // This stretch divides the bar: addButton works to its left, addCloseButton to its right.
    bar_->addStretch();
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(view_);
    layout->addWidget(splitter, 1);
    layout->addLayout(bar_);
    resize(1100, 800);
}

QPushButton* TDocumentViewForm::addButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    // Inserts before the last item of the bar. With the stretch alone the count is 1 and the
    // button goes to index 0; the next goes to index 1, after the first. Once a close button is
    // there it is the last item, so further buttons would land right of the stretch; add them
    // before it.
    bar_->insertWidget(bar_->count() - 1, button);
    return button;
}

QPushButton* TDocumentViewForm::addCloseButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    bar_->addWidget(button);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

void TDocumentViewForm::showBookmarks(const QString& title) {
    bookmarkModel_ = new QPdfBookmarkModel(this);
    // The model is tied to the document object, not to a file, so the pane can be made before
    // anything is loaded.
    bookmarkModel_->setDocument(pdf_);
    bookmarks_ = new QTreeView(this);
    bookmarks_->setObjectName(title);
    bookmarks_->setModel(bookmarkModel_);
    bookmarks_->setHeaderHidden(true);
    auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
    // Index 0 puts the pane left of the pages; the title serves only as its object name, as the
    // header is hidden.
    splitter->insertWidget(0, bookmarks_);
    splitter->setSizes({260, 840});
    connect(bookmarks_, &QTreeView::activated, this, [this](const QModelIndex& index) {
        const int page = index.data(static_cast<int>(QPdfBookmarkModel::Role::Page)).toInt();
        // Passing the current zoom back keeps the user's scale when jumping to a bookmark.
        view_->pageNavigator()->jump(page, {}, view_->pageNavigator()->currentZoom());
    });
}

void TDocumentViewForm::showEvent(QShowEvent* event) {
    TModalForm::showEvent(event);
    if (loaded_)
        return;
    // Set before the load is queued, so hiding and showing the window again does not load a second
    // time, even if the first load failed.
    loaded_ = true;
    // Loading may take a while: the window is drawn first.
    QTimer::singleShot(0, this, [this] { LoadDocument(); });
}

bool TDocumentViewForm::LoadFile(const QString& file) {
    // An empty name or a missing file gives false without a message, unlike the failures further
    // down.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    QString pdf = file;
    if (QFileInfo(file).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0) {
        // The conversion goes to a new file in the output folder, so the source is only read. A
        // suffix such as .PDF counts as PDF and skips this.
        pdf = OutputFolder::NewFile(QStringLiteral("V"), QStringLiteral(".pdf"));
        TWait wait(QStringLiteral("Đang mở tài liệu..."));
        if (!wait.Start1([&] { convert(file, pdf, QStringLiteral("pdf")); }))
            return false;
    }
    if (pdf_->load(pdf) != QPdfDocument::Error::None) {
        // The message names the file asked for, not the converted copy the user has never seen.
        MsgBox(MsgDefault::Ok, QStringLiteral("Không mở được file %1").arg(QDir::toNativeSeparators(file)),
               MsgType::Error, MsgButtons::Ok);
        return false;
    }
    // Recorded only after a successful load, so a failed one never puts its name here.
    shownPdf_ = pdf;
    if (bookmarks_)
        bookmarks_->expandToDepth(0);
    return true;
}

void TDocumentViewForm::PrintPages() {
    if (pdf_->pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        MsgBox(MsgDefault::Ok, QStringLiteral("Không in được: máy in không sẵn sàng"), MsgType::Error,
               MsgButtons::Ok);
        return;
    }
    for (int page = 0; page < pdf_->pageCount(); ++page) {
        // Beginning the painter already opens the first page; a new page before page 0 would print
        // a blank sheet.
        if (page > 0)
            printer.newPage();
        const QRect target = painter.viewport();
        const QSizeF points = pdf_->pagePointSize(page);
        // The smaller ratio keeps the whole page inside the paper. A page of 595 x 842 points on
        // 4960 x 7016 pixels gives 8.336 and 8.333; taking 8.333 fills the height and leaves the
        // width just short.
        const double scale = std::min(target.width() / points.width(), target.height() / points.height());
        const QImage image = pdf_->render(page, (points * scale).toSize());
        painter.drawImage(QPoint(0, 0), image);
    }
    painter.end();
}
