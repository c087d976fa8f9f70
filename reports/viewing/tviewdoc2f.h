#pragma once
#include "tviewxls2form.h"

// The document viewer of the rich-text reports: as the workbook viewer, for fileDoc (DOCX, RTF).
class TViewDoc2F : public TViewXls2Form {
    Q_OBJECT
public:
    explicit TViewDoc2F(QWidget* parent = nullptr);

    QString fileDoc;

protected:
    const QString& SourceFile() const override { return fileDoc; }
};
