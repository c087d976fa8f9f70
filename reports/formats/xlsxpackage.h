#pragma once
#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

// An XLSX (or any Office Open XML) file opened for reading and rewriting its parts. Changes go to a copy
// written beside the target, which replaces the target only when complete (Save). Errors raise
// std::runtime_error with a Vietnamese text naming the file.
class XlsxPackage {
public:
    explicit XlsxPackage(const QString& path);
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;

    bool Has(const QString& part) const;
    QByteArray Read(const QString& part) const;
    void Write(const QString& part, QByteArray data);
    void Remove(const QString& part);
    // A part produced while Save writes it, so that it is never whole in memory: each call of `next` appends
    // the next piece to its argument and returns false after the last. What it raises, Save raises.
    using Producer = std::function<bool(std::string& piece)>;
    void WriteStream(const QString& part, Producer next);
    // Writes the package with its changes to `target` (may be the file it was read from).
    void Save(const QString& target);

    // The part of the workbook's first sheet, as its relationships name it ("xl/worksheets/sheet1.xml").
    QString FirstSheet() const { return SheetPart(0); }
    // The part of the sheet the workbook opens on.
    QString ActiveSheet() const;
    QString SheetPart(int index) const;

private:
    QString path_;
    std::map<QString, QByteArray> changed_;
    std::map<QString, bool> removed_;
    std::map<QString, Producer> streamed_;
    struct Zip;
    std::unique_ptr<Zip> zip_;
};
