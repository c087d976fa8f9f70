#pragma once
#include "producedfiles.h"
#include "xlsxpackage.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <ostream>

// Reading and making Word documents in the tests of the notes documents.

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The shipped template folder of the source tree.
inline QString sourceRoot() {
    return QStringLiteral(ZARED4_TEST_FIXTURES "/../../");
}

// The body of a DOCX as a reviewer reads it: one entry per paragraph outside tables, one per table row with
// its cells' texts joined by " | ".
inline QStringList docxLines(const QString& file, const QString& part = QStringLiteral("word/document.xml")) {
    QStringList lines;
    QXmlStreamReader xml(zipEntry(file, part));
    int tableDepth = 0;
    QString paragraph;
    QStringList cells;
    QString cell;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const auto name = xml.qualifiedName();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"w:tbl")
                ++tableDepth;
            else if (name == u"w:tr")
                cells.clear();
            else if (name == u"w:tc")
                cell.clear();
            else if (name == u"w:p")
                paragraph.clear();
            else if (name == u"w:t")
                paragraph += xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"w:tbl")
                --tableDepth;
            else if (name == u"w:tr")
                lines << cells.join(QStringLiteral(" | "));
            else if (name == u"w:tc")
                cells << cell;
            else if (name == u"w:p") {
                if (tableDepth > 0)
                    cell += (cell.isEmpty() ? QString() : QStringLiteral(" ")) + paragraph;
                else
                    lines << paragraph;
            }
        }
    }
    return lines;
}

// A DOCX with the given body XML (inside w:body), made from the shipped template's package.
inline void makeDocx(const QString& file, const QString& body) {
    XlsxPackage package(sourceRoot() + QStringLiteral("XLS/c08.docx"));
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                       "2006/main\"><w:body>") +
        body + QStringLiteral("</w:body></w:document>");
    package.Write(QStringLiteral("word/document.xml"), xml.toUtf8());
    package.Save(file);
}
