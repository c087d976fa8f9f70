/*
 * Turns off background filling so the parent shows behind the caption.
 */
#include "tcxwzlabel.h"

TcxWzLabel::TcxWzLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
}
