// The lines taken from elsewhere: fetched from the unit's other reports, or consolidated again by the server
// from the units' statements.
#include "tstatementeditor.h"

#include "fetchmergeaction.h"
#include "msgbox.h"
#include "statementparams.h"
#include "tdbbrowser.h"
#include "tlays02bthform.h"
#include "tthdmdf.h"
#include "twait.h"
#include "twzclientquery.h"
#include "updatessuspended.h"

#include <QAbstractItemView>

// Merges rows from elsewhere into the lines query_ already holds, while Consolidate below has the
// server rewrite the lines and then reads them again. The steps keep a fixed order: consent,
// committing the open cell, the request behind the wait form, the optional browse, the merge, then
// the formula pass and footer. A no, a choice out of range or a failed request returns before the
// merge.
bool TStatementEditor::Fetch(const FetchSpec& spec) {
    std::vector<std::string> columns = spec.columns;
    if (!spec.choices.empty()) {
        TLayS02BTHForm ask(this);
        ask.SetChoice(spec.presetChoice);
        if (ask.exec() != QDialog::Accepted)
            return false;
        // The answer indexes spec.choices: with two column lists, 0 and 1 pass, while -1 or 2 ends
        // the fetch. The list picked replaces spec.columns.
        const int choice = ask.Choice();
        if (choice < 0 || choice >= static_cast<int>(spec.choices.size()))
            return false;
        columns = spec.choices[static_cast<std::size_t>(choice)];
    } else if (MsgBox(MsgDefault::Yes, QStringLiteral("Có chắc chắn lấy số liệu từ các báo cáo khác không?"),
                      MsgType::Confirmation, MsgButtons::Yes | MsgButtons::No) != MsgResult::Yes) {
        return false;
    }
    commitOpenEditor();
    TWzKbmMemTable fill, fetched;
    fill.SetStatement(spec.fill);
    BindStatementParams(fill, Choice());
    std::vector<TWzKbmMemTable*> request{&fill};
    if (spec.read.name) {
        fetched.SetStatement(spec.read);
        request.push_back(&fetched);
    }
    // With a read statement both go out in one request, fill first, and the rows to merge come
    // from the read; without one the fill's own result is merged.
    TWzKbmMemTable& rows = spec.read.name ? fetched : fill;
    TWait wait(QStringLiteral("Đang thực hiện lấy số liệu..."));
    if (!wait.Start1([&] { THDMDF().qMDS.GetMultiQueryData(request); }))
        return false;
    if (spec.browse) {
        TDbBrowser browser;
        browser.DataSet = &rows;
        browser.Execute();
    }
    try {
        query_.CheckBrowseMode();
        UpdatesSuspended quiet({view_, frozen_});
        const bool was = programEdits_;
        // Put back to its former value, not to false, on both ways out, so a merge inside another
        // programmed edit does not end that edit's quiet early.
        programEdits_ = true;
        try {
            FetchMergeAction::merge(query_, rows,
                                    {spec.key, columns, spec.skipKeys, profile_.cellRules, pQui});
        } catch (...) {
            programEdits_ = was;
            throw;
        }
        programEdits_ = was;
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        return false;
    }
    if (spec.recompute)
        TinhCongthuc(false);
    updateFooter();
    if (!spec.choices.empty())
        startOnFirstFocusableLine();
    return true;
}

bool TStatementEditor::Consolidate() {
    commitOpenEditor();
    if (MsgBox(
            MsgDefault::No,
            QStringLiteral("Số liệu đã sửa sẽ bị thay bằng số tổng hợp từ báo cáo của các đơn vị. Tiếp tục?"),
            MsgType::Confirmation, MsgButtons::Yes | MsgButtons::No) != MsgResult::Yes)
        return false;
    if (query_.Active() && query_.UpdatesPending()) {
        // No goes on, and CancelUpdates further down drops the unsaved changes; Cancel, or a Yes
        // whose Save fails, stops before the server is asked.
        const int answer = MsgBox(MsgDefault::Yes, QStringLiteral("Có ghi lại không?"), MsgType::Confirmation,
                                  MsgButtons::Yes | MsgButtons::No | MsgButtons::Cancel);
        if (answer == MsgResult::Cancel || (answer == MsgResult::Yes && !Save()))
            return false;
    }
    // The server computes and writes in one call; when it refuses, the lines on screen stay as they are.
    try {
        // The call has a query of its own, so a refusal leaves query_ and its pending changes
        // untouched.
        TWzClientQuery call(&THDMDF().CnnPool);
        call.SetStatement(profile_.calls.create);
        StatementChoice again = Choice();
        again.values = {{"ptinh_sl", Value(std::int64_t{1})}};
        BindStatementParams(call, again);
        call.Fetch();
        call.Close();
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        return false;
    }
    try {
        UpdatesSuspended quiet({view_, frozen_});
        // Local edits go before the read: first a line still in edit or insert, then the logged
        // changes.
        if (query_.State() == DataSetState::Edit || query_.State() == DataSetState::Insert)
            query_.Cancel();
        query_.CancelUpdates();
        query_.Fetch();
        THDMDF().SetFldFlag(query_);
    } catch (const std::exception& e) {
        MsgBox(MsgDefault::Ok, QString::fromStdString(e.what()), MsgType::Error, MsgButtons::Ok);
        return false;
    }
    if (profile_.formula.enabled)
        TinhCongthuc(false);
    startOnFirstFocusableLine();
    return true;
}
