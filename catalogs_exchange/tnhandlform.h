#pragma once
#include "receiverun.h"
#include "tbaseform.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class ReceiveSource;
class TWzCodeBoxLink;
class TWzLookup;

// Receiving a subordinate unit's reports from the import schema: the unit box, the eight report boxes and the
// log; "&Chấp nhận" runs a ReceiveRun, with the mapping dialogs and the wait form as its user side. Closes
// itself after a complete run; after an error it stays open for another run. Without a source given it
// works on the data module.
class TNHANDLForm : public TBaseForm, private ReceiveUi {
    Q_OBJECT
public:
    explicit TNHANDLForm(QWidget* parent = nullptr, ReceiveSource* source = nullptr);
    ~TNHANDLForm() override;

    QSpinBox* spnQui;
    QLineEdit* txtMA_DV2;
    QLineEdit* txtTEN_DV;
    TWzLookup* luDMDV2;
    TWzCodeBoxLink* unitLink;
    QCheckBox *chkCDTK, *chkB01TC, *chkB02TC, *chkB03ATC, *chkB04TC, *chkB05TC, *chkB01QT, *chkF0101QT;
    QPlainTextEdit* mLog;

    QString lMa_Dv;
    short lQui = 0;

protected:
    void btChapNhanClick() override;

private:
    void log(const std::string& line) override;
    bool editMap(ReceiveMap map) override;
    void showError(const std::string& text) override;
    void wait(const std::string& text, const std::function<void()>& work) override;

    std::unique_ptr<ReceiveSource> ownSource_;
    ReceiveSource* source_;
};
