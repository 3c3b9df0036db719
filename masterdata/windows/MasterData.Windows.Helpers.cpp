/*
 * Builds the editors that master-data windows have in common and the query for active records.
 * Each editor carries its field name in the dynamic property "dataField" and is put into the given
 * layout; no dataset is touched here. The object name comes from the caller, so the widget can be
 * looked up by it.
 */
#include "MasterData.Windows.Helpers.h"

#include "Base.FormVocabulary.h"
#include "Zo.Querying.Impl.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

QLineEdit* TMasterDataWindows::AddLineEdit(QWidget* AParent, QBoxLayout* ALayout, const QString& ACaption,
                                           const QString& AFieldName, const QString& AObjectName)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AObjectName);
    edit->setProperty("dataField", AFieldName);
    AddCaptionedEditor(ALayout, ACaption, edit, AParent);
    return edit;
}

QPlainTextEdit* TMasterDataWindows::AddMemo(QWidget* AParent, QBoxLayout* ALayout, const QString& ACaption,
                                            const QString& AFieldName, const QString& AObjectName)
{
    auto* memo = new QPlainTextEdit(AParent);
    memo->setObjectName(AObjectName);
    // Tab moves on to the next editor, as in every other editor of the window.
    memo->setTabChangesFocus(true);
    memo->setProperty("dataField", AFieldName);
    AddCaptionedEditor(ALayout, ACaption, memo, AParent);
    return memo;
}

// The caption belongs to the box itself, so no separate caption label is made. An empty note adds
// no label at all.
QCheckBox* TMasterDataWindows::AddCheckBox(QWidget* AParent, QBoxLayout* ALayout, const QString& ACaption,
                                           const QString& AFieldName, const QString& AObjectName, const QString& ANote)
{
    auto* box = new QCheckBox(ACaption, AParent);
    box->setObjectName(AObjectName);
    box->setProperty("dataField", AFieldName);
    ALayout->addWidget(box);
    if (!ANote.isEmpty()) {
        auto* note = new QLabel(ANote, AParent);
        // The name is derived from the box's: "chkA" gives "chkANote".
        note->setObjectName(AObjectName + QStringLiteral("Note"));
        // Characters such as < and & in the note show as typed instead of being read as rich text.
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setEnabled(false);
        // The left margin sets the note in from the edge of the box above it.
        note->setContentsMargins(20, 0, 0, 0);
        ALayout->addWidget(note);
    }
    return box;
}

std::shared_ptr<IQuerying> TMasterDataWindows::ActiveRecordsQuery(bool ALoadBlobs)
{
    std::shared_ptr<IQuerying> query = TQuerying::New();
    query->GetCondition()->AddEqualCriteria(QStringLiteral("Inactive"), false);
    // Details are left out in either case; only the loading of blobs is up to the caller.
    query->GetOptions()->SetLoadBlobs(ALoadBlobs)->SetLoadDetails(false);
    return query;
}
