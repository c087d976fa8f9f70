// The pivot editor's part: a band of amounts per ticked classification, its landing column and its save
// through the pivot's save plan.
#include "tstatementeditor.h"

#include "bandedheaderview.h"
#include "msgbox.h"
#include "pivotsaveplan.h"
#include "statementparams.h"
#include "tthdmdf.h"
#include "twzclientquery.h"

#include <QTableView>

void TStatementEditor::ShowBands() {
    if (!pivot_)
        return;
    pivot_->AddBands();
    auto* table = table_;
    for (int column : pivot_->Bands()) {
        const std::string& key = pivot_->Columns()[static_cast<std::size_t>(column)].key;
        const QString band =
            QString::fromStdString(profile_.pivot.bandCaption) +
            QString::fromStdString(key.size() > 3 ? key.substr(key.size() - 3) : std::string());
        for (int m = 0; m < pivot_->MeasureCount(); ++m) {
            const std::string field = pivot_->FieldName(column, m);
            const int f = query_.FindField(field);
            for (auto& c : columns_)
                if (c.field == field && !c.visible) {
                    c.visible = true;
                    // A measure without a caption of its own is the column: it takes the band's caption.
                    const std::string& measure = profile_.pivot.measures[static_cast<std::size_t>(m)].caption;
                    c.caption = measure.empty() ? band.toStdString() : measure;
                    c.bands = measure.empty() ? std::vector<std::string>{} : std::vector{band.toStdString()};
                    query_.SetFieldDisplay(f, c.caption, 0, true);
                    header_->SetBands(f, measure.empty() ? QStringList() : QStringList{band});
                    table->setColumnHidden(f, false);
                    table->setColumnWidth(f, c.width);
                    // Bands only grow, each new one at the right.
                    header_->moveSection(header_->visualIndex(f), header_->count() - 1);
                }
        }
    }
    header_->viewport()->update();
}

// A pivot lands in its first band's first cell unless the profile names a column.
std::string TStatementEditor::landingColumn() const {
    if (!profile_.rows.landing.empty() || !pivot_ || pivot_->Bands().empty())
        return profile_.rows.landing;
    return pivot_->FieldName(pivot_->Bands().front(), 0);
}

std::string TStatementEditor::startColumn() const {
    if (!profile_.rows.startColumn.empty() || !pivot_)
        return profile_.rows.startColumn;
    return landingColumn();
}

bool TStatementEditor::savePivot() {
    const PivotSpec& spec = profile_.pivot;
    try {
        query_.CheckBrowseMode();
        // Matched against the rows as they are in the database now: another user's save may have added some.
        TWzClientQuery stored(&THDMDF().CnnPool);
        stored.SetStatement(spec.storedStmt);
        BindStatementParams(stored, Choice());
        stored.SetTableName(spec.storedTable);
        stored.SetKeyFields("ma_dv2;nam;id");
        stored.Fetch();
        THDMDF().SetFldFlag(stored);
        const PivotSavePlan plan = PivotSavePlan::Make(*pivot_, query_, stored);
        std::vector<std::int64_t> ids;
        if (!plan.Inserts().empty()) {
            TWzClientQuery newIds(&THDMDF().CnnPool);
            newIds.SetStatement(spec.newIdsStmt);
            newIds.ParamByName("pn").setValue(static_cast<std::int64_t>(plan.Inserts().size()));
            newIds.Fetch();
            for (int r = 0; r < newIds.RecordCount(); ++r)
                ids.push_back(newIds.RowAt(r)[0].asInt());
        }
        TTHDMDF& dm = THDMDF();
        plan.ApplyTo(stored, *pivot_, query_, ids,
                     {dm.M_MA_DV2.toStdString(), dm.M_Nam, pQui, pMA_DV.toStdString(), pMA_BC.toStdString(),
                      pMA_DT.toStdString()});
        // One resolve: the whole save is written, or nothing is.
        if (!plan.Empty())
            stored.ApplyUpdates();
        query_.CommitUpdates();
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
    MsgBox(MsgDefault::Ok, QStringLiteral("Đã thực hiện xong"), MsgType::Warning, MsgButtons::Ok);
    return true;
}
