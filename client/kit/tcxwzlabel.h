#pragma once
#include <QLabel>

// A label without a background of its own (the "Quí", "Đơn vị", "Năm" captions of launchers).
class TcxWzLabel : public QLabel {
    Q_OBJECT
public:
    explicit TcxWzLabel(const QString& caption = {}, QWidget* parent = nullptr);
};
