/*
 * Reads parts out of a zip archive and rewrites it with pending changes. Write, WriteStream and
 * Remove only record changes in memory; Read and Has consult those records before the archive
 * opened by the constructor. Save merges both into a new partial file, which libzip fills while
 * closing it, and then commits that file to the target. The sheet lookups parse the workbook and
 * its relationships through Read, so they see parts already replaced by Write.
 */
#include "xlsxpackage.h"

#include "outputfolder.h"

#include <QDir>
#include <QFile>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void fail(const QString& path, const QString& why) {
    throw std::runtime_error(
        QStringLiteral("Không đọc được file %1: %2").arg(QDir::toNativeSeparators(path), why).toStdString());
}

// A streamed part as libzip reads it: pieces pulled from the producer as the archive needs them.
struct StreamSource {
    XlsxPackage::Producer next;
    std::string piece;
    // Offset in `piece` of the first byte not yet handed to libzip.
    std::size_t at = 0;
    bool done = false;
    // Holds the producer's exception until Save can raise it again, once libzip has returned.
    std::exception_ptr raised;
    zip_error_t error{};
};

zip_int64_t readStream(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* s = static_cast<StreamSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_READ:
        try {
            // Loops because a producer may append nothing and still have more to give. A last call
            // may both fill the piece and return false: its bytes go out first, and the next read
            // finds nothing left and returns 0, which libzip takes as the end.
            while (s->at == s->piece.size() && !s->done) {
                s->piece.clear();
                s->at = 0;
                s->done = !s->next(s->piece);
            }
        } catch (...) {
            // An exception must not pass through libzip's C frames, so it is kept here and libzip
            // sees a plain read error.
            s->raised = std::current_exception();
            zip_error_set(&s->error, ZIP_ER_READ, 0);
            return -1;
        }
        // A piece may outlast one read: 10 bytes asked for 4 at a time go out as 4, 4 and 2 before
        // the producer is called again.
        length = std::min<zip_uint64_t>(length, s->piece.size() - s->at);
        std::memcpy(data, s->piece.data() + s->at, length);
        s->at += length;
        return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_STAT:
        zip_stat_init(static_cast<zip_stat_t*>(data)); // the size is known only at the end
        return sizeof(zip_stat_t);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

struct XlsxPackage::Zip {
    zip_t* archive = nullptr;
    ~Zip() {
        // Discard closes without writing; the pointer is null when opening failed in the
        // constructor.
        if (archive)
            zip_discard(archive);
    }
};

XlsxPackage::XlsxPackage(const QString& path) : path_(path), zip_(std::make_unique<Zip>()) {
    int error = 0;
    zip_->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip_->archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString why = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        fail(path, why);
    }
}

// Defined here because unique_ptr needs the complete Zip type to delete it.
XlsxPackage::~XlsxPackage() = default;

bool XlsxPackage::Has(const QString& part) const {
    if (removed_.count(part))
        return false;
    return changed_.count(part) || zip_name_locate(zip_->archive, part.toUtf8().constData(), 0) >= 0;
}

// A removed or absent part gives an empty array, the same as a part with no content; Has tells
// them apart. Failure to open or fully read an existing part throws.
QByteArray XlsxPackage::Read(const QString& part) const {
    if (const auto found = changed_.find(part); found != changed_.end())
        return found->second;
    zip_stat_t stat;
    if (removed_.count(part) || zip_stat(zip_->archive, part.toUtf8().constData(), 0, &stat) != 0)
        return {};
    zip_file_t* file = zip_fopen(zip_->archive, part.toUtf8().constData(), 0);
    if (!file)
        fail(path_, part);
    QByteArray data(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(stat.size))
        fail(path_, part);
    return data;
}

// A part sits in at most one of the three maps, so the last call for a name wins; WriteStream and
// Remove keep the same rule.
void XlsxPackage::Write(const QString& part, QByteArray data) {
    removed_.erase(part);
    streamed_.erase(part);
    changed_[part] = std::move(data);
}

void XlsxPackage::WriteStream(const QString& part, Producer next) {
    removed_.erase(part);
    changed_.erase(part);
    streamed_[part] = std::move(next);
}

void XlsxPackage::Remove(const QString& part) {
    changed_.erase(part);
    streamed_.erase(part);
    removed_[part] = true;
}

void XlsxPackage::Save(const QString& target) {
    const QString partial = OutputFolder::PartialName(target);
    QFile::remove(partial);
    int error = 0;
    zip_t* out = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!out)
        fail(partial, QStringLiteral("không tạo được"));
    // Always throws, so code after a call to it does not run. The unfinished archive is dropped
    // and the partial file deleted, leaving the target as it was.
    auto abandon = [&](const QString& why) {
        zip_discard(out);
        QFile::remove(partial);
        throw std::runtime_error(QStringLiteral("Không ghi được file %1: %2")
                                     .arg(QDir::toNativeSeparators(target), why)
                                     .toStdString());
    };
    // The content types part goes first, as Office expects.
    std::vector<QString> names;
    // Names keep the source archive's order. A replaced part stays in its place, and new ones
    // follow at the end.
    const zip_int64_t count = zip_get_num_entries(zip_->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.push_back(QString::fromUtf8(zip_get_name(zip_->archive, static_cast<zip_uint64_t>(i), 0)));
    for (const auto& [name, data] : changed_)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    for (const auto& [name, next] : streamed_)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    // libzip reads the buffers and the streams when the archive is closed
    std::vector<QByteArray> buffers;
    // libzip keeps a raw pointer to each StreamSource, so they live on the heap, where growth of
    // the vector does not move them. Both vectors must outlive zip_close.
    std::vector<std::unique_ptr<StreamSource>> streams;
    buffers.reserve(names.size());
    for (const QString& name : names) {
        if (removed_.count(name))
            continue;
        zip_source_t* source = nullptr;
        const auto producer = streamed_.find(name);
        if (producer != streamed_.end()) {
            streams.push_back(std::make_unique<StreamSource>());
            streams.back()->next = producer->second;
            source = zip_source_function(out, readStream, streams.back().get());
        } else {
            // Read gives the changed bytes, or the original ones for an untouched part.
            buffers.push_back(Read(name));
            source = zip_source_buffer(out, buffers.back().constData(),
                                       static_cast<zip_uint64_t>(buffers.back().size()), 0);
        }
        const zip_int64_t index =
            source ? zip_file_add(out, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns a source only once zip_file_add succeeds; until then it must be
            // freed here.
            if (source)
                zip_source_free(source);
            abandon(name);
        }
        // A streamed part is the large one: the fastest deflate, still a fifth of the text or less.
        if (producer != streamed_.end())
            zip_set_file_compression(out, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    // The producers run inside this call. When it fails the archive stays open and still has to be
    // discarded.
    if (zip_close(out) != 0) {
        // The producer's own exception says more than libzip's read error, so it is raised in
        // preference.
        for (const auto& stream : streams)
            if (stream->raised) {
                zip_discard(out);
                QFile::remove(partial);
                std::rethrow_exception(stream->raised);
            }
        abandon(QString::fromUtf8(zip_strerror(out)));
    }
    // Reached only after the archive closed without error, so a half-written file does not replace
    // the target.
    OutputFolder::Commit(partial, target);
}

QString XlsxPackage::ActiveSheet() const {
    pugi::xml_document workbook;
    const QByteArray w = Read(QStringLiteral("xl/workbook.xml"));
    workbook.load_buffer(w.constData(), static_cast<size_t>(w.size()));
    // activeTab counts from 0, as SheetPart does; a workbook without it gives the first sheet.
    return SheetPart(
        workbook.child("workbook").child("bookViews").child("workbookView").attribute("activeTab").as_int(0));
}

QString XlsxPackage::SheetPart(int index) const {
    pugi::xml_document workbook, rels;
    const QByteArray w = Read(QStringLiteral("xl/workbook.xml"));
    const QByteArray r = Read(QStringLiteral("xl/_rels/workbook.xml.rels"));
    workbook.load_buffer(w.constData(), static_cast<size_t>(w.size()));
    rels.load_buffer(r.constData(), static_cast<size_t>(r.size()));
    pugi::xml_node sheet = workbook.child("workbook").child("sheets").child("sheet");
    // An index past the end stops at the last sheet.
    for (int i = 0; i < index && sheet.next_sibling("sheet"); ++i)
        sheet = sheet.next_sibling("sheet");
    const char* id = sheet.attribute("r:id").value();
    for (const pugi::xml_node rel : rels.child("Relationships").children("Relationship"))
        if (std::string_view(rel.attribute("Id").value()) == id) {
            QString target = QString::fromUtf8(rel.attribute("Target").value());
            // A target starting with "/" counts from the package root, others from "xl/":
            // "/xl/worksheets/sheet2.xml" and "worksheets/sheet2.xml" both give
            // "xl/worksheets/sheet2.xml".
            return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    // Used when no relationship carries the sheet's id, including when either part is absent or
    // unreadable as XML.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}
