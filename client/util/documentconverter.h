#pragma once
#include <QString>

#include <stdexcept>
#include <vector>

// Raised when a conversion fails; the text is Vietnamese and is shown to the user as it stands.
class DocumentConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline const QString kNoLibreOfficeText = QStringLiteral("Không tìm thấy LibreOffice để chuyển đổi tài liệu");
inline const QString kConversionTimeoutText = QStringLiteral("Chuyển đổi tài liệu quá thời gian cho phép");

struct ConvertOptions {
    // The LibreOffice program; empty: $ZARED4_SOFFICE, else soffice or libreoffice on the PATH.
    QString program;
    // For each document the call converts (the call has their sum): LibreOffice's start and one document take
    // seconds, but minutes on a machine busy with other work.
    int timeoutMs = 180000;
};

// One document to convert and the file to write it to.
struct Conversion {
    QString source;
    QString target;
};

// Converts every source into its target with one start of LibreOffice without a window. `format` is
// LibreOffice's target ("pdf", "docx", "xlsx", or with an export filter "pdf:calc_pdf_Export"). LibreOffice
// runs with a profile of its own (never the user's, whose open windows would swallow the request) and writes
// into a fresh folder. LibreOffice names each output after its source, so no two sources may share a name
// without its extension. The targets appear only when every document converted (each written beside its
// target, then renamed, replacing an older one); a failure names the documents that did not convert. A call
// that outlives the time-out is killed with everything it started and leaves no file. Blocks: run it on the
// wait dialog's worker.
void convertAll(const std::vector<Conversion>& documents, const QString& format,
                const ConvertOptions& options = {});

// convertAll() of the one document src into dst.
void convert(const QString& src, const QString& dst, const QString& format,
             const ConvertOptions& options = {});

// The LibreOffice program convert() would run; empty when there is none.
QString FindLibreOffice(const QString& preferred = {});
