/*
 * Each reader runs a command-line tool, waits up to sixty seconds for it and works on its standard
 * output. Exit codes are not looked at: when a tool gives no output, the result is empty text, -1
 * pages or an empty map. xlsxCells() reads two entries of the workbook, the shared strings first,
 * because cells refer to them by index.
 */
#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>

// Reads produced report files back as text, the way a reviewer compares them.

inline QString pdfText(const QString& file) {
    QProcess process;
    // The "-" sends the text to standard output instead of a file beside the PDF.
    process.start("pdftotext", {"-layout", file, "-"});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pdfPages(const QString& file) {
    QProcess process;
    process.start("pdfinfo", {file});
    process.waitForFinished(60000);
    // "Pages:   12" loses its first six characters and is trimmed to 12.
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

inline QByteArray zipEntry(const QString& file, const QString& entry) {
    QProcess unzip;
    unzip.start("unzip", {"-p", file, entry});
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

// Cells of a sheet by reference ("B2"): numbers as "#" + their text, strings as they read.
inline std::map<QString, QString> xlsxCells(const QString& file,
                                            const QString& sheetEntry = "xl/worksheets/sheet1.xml") {
    QStringList shared;
    // Each "si" element adds one string, even an empty one, so list positions match the indexes in
    // the cells. Formatted text is split over several "t" elements, which are joined here.
    QXmlStreamReader strings(zipEntry(file, "xl/sharedStrings.xml"));
    QString current;
    while (!strings.atEnd()) {
        const auto token = strings.readNext();
        if (token == QXmlStreamReader::StartElement && strings.name() == u"si")
            current.clear();
        else if (token == QXmlStreamReader::StartElement && strings.name() == u"t")
            current += strings.readElementText();
        else if (token == QXmlStreamReader::EndElement && strings.name() == u"si")
            shared << current;
    }
    std::map<QString, QString> cells;
    QXmlStreamReader sheet(zipEntry(file, sheetEntry));
    // Both are set at a "c" element and kept for the value element inside it.
    QString ref, type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == u"c") {
            ref = sheet.attributes().value("r").toString();
            type = sheet.attributes().value("t").toString();
        } else if (sheet.name() == u"t" && type == "inlineStr") {
            cells[ref] = sheet.readElementText();
        } else if (sheet.name() == u"v") {
            const QString v = sheet.readElementText();
            // With type "s", a value of 3 means the fourth shared string; "str" holds the text
            // itself; a plain 20 becomes "#20".
            cells[ref] = type == "s" ? shared.value(v.toInt()) : type == "str" ? v : "#" + v;
        }
    }
    return cells;
}
