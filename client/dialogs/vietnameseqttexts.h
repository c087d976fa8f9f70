#pragma once
#include <QTranslator>

// Qt's own texts in the program's windows (file dialogs, standard buttons, edit menus) in Vietnamese. Debian
// ships no Vietnamese translation of Qt, so the program carries these few itself.
class VietnameseQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
