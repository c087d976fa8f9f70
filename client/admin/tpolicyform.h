#pragma once
#include "servermessages.h"
#include "tbaseform.h"

#include <functional>

// Common ground of the two account-policy forms, which edit the same policy row of the unit: the caller
// gives the policy and the write; "&Chấp nhận" writes what the boxes hold and says "Đã thực hiện xong",
// leaving the form open; "&Quay ra" and Esc close without writing. A refused write raises to the button's
// handler, which shows the server's text; the form stays open.
class TPolicyForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TPolicyForm(QWidget* parent = nullptr);

    void SetPolicy(const ServerMessages::PasswordPolicy& policy);
    // The policy as the boxes hold it.
    ServerMessages::PasswordPolicy Policy() const;

    std::function<void(const ServerMessages::PasswordPolicy&)> Save;

protected:
    virtual void ShowPolicy(const ServerMessages::PasswordPolicy& policy) = 0;
    virtual void ReadPolicy(ServerMessages::PasswordPolicy& policy) const = 0;
    void btChapNhanClick() override;

private:
    ServerMessages::PasswordPolicy policy_;
};
