#pragma once
#include "navigatorrules.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <QToolButton>

#include <array>
#include <functional>
#include <optional>

class QBoxLayout;
class TWzMemTableModel;

// One button of the navigator bar; a click runs the bar's BtnClick with the button's index.
class TWZNavButton : public QToolButton {
    Q_OBJECT
public:
    TWZNavButton(TWZNavigateBtn index, QWidget* parent);
    TWZNavigateBtn Index() const { return index_; }

private:
    TWZNavigateBtn index_;
};

// The navigator bar of list and catalogue forms: 24 captioned buttons over a data source that move through
// the rows, add, edit, post, cancel and delete them. A form replaces any button's action with SetOnBtn.
// Before a move, an insert or a list the bar asks "Có ghi lại không?" when the row holds unsaved changes;
// its own delete asks "Có chắc chắn xóa không?"; its own save posts the row, sends a client query's changes
// to the server and shows "Đã thực hiện xong" for half a second. Buttons are enabled by NavigatorRules.
// BtnClick lets errors of the data set through (the clicked button shows them); EAbort stops silently.
class TDBWZNavigator : public QFrame {
    Q_OBJECT
public:
    using ButtonHandler = std::function<void()>;
    using NavClick = std::function<void(TWZNavigateBtn)>;

    explicit TDBWZNavigator(QWidget* parent = nullptr);

    void SetDataSource(TWzMemTableModel* source);
    TWzMemTableModel* DataSource() const;

    void SetVisibleButtons(TButtonSet buttons);
    TButtonSet VisibleButtons() const { return visible_; }
    void SetConfirmDelete(bool on) { confirmDelete_ = on; }
    bool ConfirmDelete() const { return confirmDelete_; }
    // Keep nbDelete / nbInsert disabled.
    void SetDeleteDisabled(bool on);
    void SetInsertDisabled(bool on);
    // Kept for the forms that set it; no rule reads it.
    void SetPostDisabled(bool on);
    bool PostDisabled() const { return postDisabled_; }
    // Focused after the bar's own insert and edit.
    void SetFocusControl(QWidget* control) { focusControl_ = control; }
    // Line i, when not empty, replaces the caption (hint) of button i.
    void SetCaptions(const QStringList& captions);
    void SetHints(const QStringList& hints);
    void SetShowCaption(bool on);
    void SetOrientation(Qt::Orientation orientation);

    // The bar's version, 1.0.0.0, one byte per part from the high one.
    virtual std::uint32_t Version() const { return 0x01000000; }
    QString VersionText() const;

    // Replaces the button's default action (null restores it).
    void SetOnBtn(TWZNavigateBtn button, ButtonHandler handler);
    bool HasOnBtn(TWZNavigateBtn button) const;
    // "No" to the save question runs this instead of cancelling the edit.
    ButtonHandler OnDataCancel;
    // Around every action on an open data set, and after every click.
    NavClick BeforeAction;
    NavClick AfterAction;
    NavClick OnClick;

    TWZNavButton* GetButtons(TWZNavigateBtn button) const { return buttons_[button]; }
    // Shown and enabled: what the keys of the base forms require before they click.
    bool IsUsable(TWZNavigateBtn button) const;
    // The action of a button, as a click runs it.
    virtual void BtnClick(TWZNavigateBtn button);
    // The save question for a pending change: 6 Yes (saved), 7 No (dropped), 2 Cancel, 0 nothing pending.
    int CheckEdit();
    int LastCheckEdit() const { return lastCheckEdit_; }

    static QString DefaultCaption(TWZNavigateBtn button);
    static QString DefaultHint(TWZNavigateBtn button);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NavigatorState currentState() const;
    void applyRules(bool data, bool editing);
    void activeChanged();
    void applyTexts();
    void defaultAction(TWZNavigateBtn button);
    void saveRow();
    void deleteRow();
    void refresh();
    void closeParentForm();
    void focusIfPossible(QWidget* widget);

    QPointer<TWzMemTableModel> source_;
    std::array<TWZNavButton*, kNavButtonCount> buttons_{};
    std::array<ButtonHandler, kNavButtonCount> handlers_{};
    NavigatorEnabling enabled_{};
    QBoxLayout* layout_;
    TButtonSet visible_ = kDefaultVisibleButtons;
    QStringList captions_;
    QStringList hints_;
    QPointer<QWidget> focusControl_;
    std::optional<int> bookmark_; // row number of the set bookmark
    bool confirmDelete_ = true;
    bool deleteDisabled_ = false;
    bool insertDisabled_ = false;
    bool postDisabled_ = false;
    bool showCaption_ = true;
    bool wasOpen_ = false;
    int lastCheckEdit_ = 0;
};
