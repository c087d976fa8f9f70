/*
 * Two line edits show fields of the given data set through dsedit2, the model that the widget
 * mapper reads. The field names are parameters, so one form serves data sets with other column
 * names.
 */
#pragma once
#include "tbaseeditform.h"
#include "twzcursorlink.h"
#include "twzmemtablemodel.h"

#include <QDataWidgetMapper>
#include <QLineEdit>
#include <QVBoxLayout>

// A catalogue form as the catalogue forms are built: a code box and a name box over dsedit2.
class SampleCatalogueForm : public TbaseEditForm {
public:
    SampleCatalogueForm(TWzDataSetRef dataSet, const char* codeField = "MA_HIEU",
                        const char* nameField = "TEN_HIEU") {
        auto* layout = new QVBoxLayout(ClientArea());
        txtMA_HIEU = new QLineEdit(ClientArea());
        txtTEN_HIEU = new QLineEdit(ClientArea());
        layout->addWidget(txtMA_HIEU);
        layout->addWidget(txtTEN_HIEU);
        // The data set goes in before FieldColumn() looks up the columns of its fields below.
        dsedit2->SetDataSet(dataSet);
        auto* mapper = new QDataWidgetMapper(this);
        mapper->setModel(dsedit2);
        mapper->addMapping(txtMA_HIEU, dsedit2->FieldColumn(codeField));
        mapper->addMapping(txtTEN_HIEU, dsedit2->FieldColumn(nameField));
        new TWzCursorLink(mapper, dsedit2);
    }
    // Both boxes are children of ClientArea(), which deletes them.
    QLineEdit* txtMA_HIEU;
    QLineEdit* txtTEN_HIEU;
};
