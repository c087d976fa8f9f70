#pragma once
#include <QGroupBox>
#include <QVariant>

class QButtonGroup;

// A titled group of radio buttons in columns that stands for one small-integer field: button i is the
// value i; null checks none. A data-widget mapper reads and writes `value`.
class TChoiceGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged USER true)
public:
    TChoiceGroup(const QString& title, const QStringList& choices, int columns, QWidget* parent = nullptr);

    QVariant value() const;
    void setValue(const QVariant& value);

signals:
    // The user picked another button.
    void valueChanged();

private:
    QButtonGroup* buttons_;
};
