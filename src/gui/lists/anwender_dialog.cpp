/*
 * The users dialog builds a two-column grid with one row per user, TPSMAnwender::Count rows in
 * all. The fixed first column holds the number and the second column holds the editable name.
 * accept copies every name back into the TPSMAnwender object and then saves it as DialogFileName
 * in m_dir. A failed save is logged and the dialog still closes.
 */
#include "gui/lists/anwender_dialog.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/ex_stringgrid.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QVBoxLayout>

namespace kw {

TAnwenderlisteDlg::TAnwenderlisteDlg(QWidget* parent, TPSMAnwender* anwender, const QString& dir)
    : THilfItemDialog(QStringLiteral("Anwender Pflanzenschutz"), parent),
      m_anwender(anwender ? anwender : &PSMAnwender()),
      m_dir(dir.isEmpty() ? programSettings().HilfslistenDir : dir)
{
    LogCall(QStringLiteral("[AnwenderlisteDlg] Start"));
    auto* main = new QVBoxLayout(this);
    m_grid = new TExStringgrid(this);
    m_grid->SetColCount(2);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(1);
    m_grid->SetRowCount(TPSMAnwender::Count + 1);
    m_grid->SetOptions(goEditing | goTabs);
    m_grid->SetCells(0, 0, QStringLiteral("Nr."));
    m_grid->SetCells(1, 0, QStringLiteral("Name"));
    m_grid->SetColWidths(0, 40);
    m_grid->SetColWidths(1, 240);
    m_grid->SetColAlignment(0, caRight);
    for (int i = 0; i < TPSMAnwender::Count; ++i) {
        m_grid->SetCells(0, i + 1, QString::number(i + 1));
        m_grid->SetCells(1, i + 1, m_anwender->Name(i));
    }
    // Editing starts on the first user's name.
    m_grid->SetRow(1);
    m_grid->SetCol(1);
    main->addWidget(m_grid, 1);
    main->addWidget(makeButtons());
    resize(340, 340);
    finishSetup();
    // The grid moves to the next cell on Enter by itself.
    exemptFromEnter(m_grid);
}

TAnwenderlisteDlg::~TAnwenderlisteDlg() { LogCall(QStringLiteral("[AnwenderlisteDlg] Ende")); }

void TAnwenderlisteDlg::accept()
{
    for (int i = 0; i < TPSMAnwender::Count; ++i)
        m_anwender->SetName(i, m_grid->Cells(1, i + 1).trimmed().left(TPSMAnwender::NameLength));
    QString why;
    // If the save fails, the names already set on m_anwender stay changed and only the reason is
    // logged.
    if (!m_anwender->Save(QDir(m_dir).filePath(QString::fromLatin1(TPSMAnwender::DialogFileName)), &why))
        LogError(QStringLiteral("[AnwenderlisteDlg] ") + why);
    QDialog::accept();
}

} // namespace kw
