/*
 * Drives the maintenance dialog over the CheckArbeitsliste model. The user picks a year that has
 * operations, Start builds a new model for it, and fill copies the model's left and right row
 * lists into two read-only grids. Clicking a row loads its keys into the key panel (left) or
 * parcel panel (right); their Ok buttons hand the edited keys back to the model, which validates
 * them and returns an error text, and only the affected cells are redrawn. m_leftRow and
 * m_rightRow hold the last clicked rows and are reset to -1 on every refill; Save is enabled only
 * while the model reports changes.
 */
#include "gui/tools/check_arbeitsliste_dlg.h"

#include "core/base/user_message.h"
#include "core/store/multi_year_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kw {

namespace {

QSpinBox* keyBox(QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    // The model checks the ranges and says what is wrong.
    s->setRange(-99999, 99999);
    return s;
}

// Builds a read-only grid with whole-row single selection, no row numbers and rows one text line
// plus 4 pixels high; the header labels are empty strings, so the columns show no titles.
QTableWidget* grid(int columns, QWidget* parent)
{
    auto* g = new QTableWidget(0, columns, parent);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 4);
    QStringList header;
    for (int i = 0; i < columns; ++i)
        header << QString();
    g->setHorizontalHeaderLabels(header);
    g->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background: lightgray; }"));
    return g;
}

} // namespace

TCheckArbeitsliste::TCheckArbeitsliste(tGesamt_Schlagdaten& store, QWidget* parent, int year) : QDialog(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("CheckArbeitsliste"));
    setObjectName(QStringLiteral("TCheckArbeitsliste"));
    m_years = new QComboBox(this);
    QStringList years;
    m_store.YearsWithOperations(years);
    m_years->addItems(years);
    // The requested year is preselected only when the store has operations in it; otherwise the
    // first listed year stays current, and with no such years the box is empty.
    if (const int at = int(years.indexOf(QString::number(year))); at >= 0)
        m_years->setCurrentIndex(at);
    m_start = new QPushButton(QStringLiteral("Start"), this);
    // Auto-default is switched off on the dialog's buttons so that Enter in a spin box does not
    // trigger Start, Ok, Löschen or Speichern.
    m_start->setAutoDefault(false);
    connect(m_start, &QPushButton::clicked, this, &TCheckArbeitsliste::Start);
    m_vJahr = new QRadioButton(QStringLiteral("Jahr"), this);
    m_vArbeiten = new QRadioButton(QStringLiteral("Arbeiten"), this);
    m_vSchlaege = new QRadioButton(QStringLiteral("Schl\u00E4ge"), this);
    m_vJahr->setChecked(true);
    connect(m_vJahr, &QRadioButton::clicked, this, [this] { setAnsicht(CheckArbeitsliste::Ansicht::Jahr); });
    connect(m_vArbeiten, &QRadioButton::clicked, this, [this] { setAnsicht(CheckArbeitsliste::Ansicht::Arbeiten); });
    connect(m_vSchlaege, &QRadioButton::clicked, this, [this] { setAnsicht(CheckArbeitsliste::Ansicht::Schlaege); });

    m_left = grid(CheckArbeitsliste::kLeftColumns, this);
    m_left->setColumnWidth(0, 110);
    m_left->setColumnWidth(1, 105);
    m_left->setColumnWidth(2, 150);
    m_left->setColumnWidth(3, 130);
    m_right = grid(CheckArbeitsliste::kRightColumns, this);
    const int widths[] = {53, 56, 120, 64};
    for (int i = 0; i < 4; ++i)
        m_right->setColumnWidth(i, widths[i]);
    // The later call wins, so column 1 of the right grid ends up 120 pixels wide.
    m_right->setColumnWidth(1, 120);
    connect(m_left, &QTableWidget::cellClicked, this, [this](int row, int) { leftClicked(row); });
    connect(m_right, &QTableWidget::cellClicked, this, [this](int row, int) { rightClicked(row); });

    m_keyPanel = new QGroupBox(QStringLiteral("Schl\u00FCssel"), this);
    m_nr = keyBox(m_keyPanel);
    m_teil = keyBox(m_keyPanel);
    m_jahr = keyBox(m_keyPanel);
    m_geparkt = new QCheckBox(QStringLiteral("Geparkt"), m_keyPanel);
    m_nummer = keyBox(m_keyPanel);
    auto* kf = new QFormLayout;
    kf->addRow(QStringLiteral("Nummer"), m_nr);
    kf->addRow(QStringLiteral("Teil"), m_teil);
    kf->addRow(QStringLiteral("Jahr"), m_jahr);
    kf->addRow(m_geparkt);
    kf->addRow(QStringLiteral("Betr.-Nr"), m_nummer);
    auto* kCancel = new QPushButton(QStringLiteral("Abbrechen"), m_keyPanel);
    auto* kOk = new QPushButton(QStringLiteral("Ok"), m_keyPanel);
    m_ins = new QPushButton(QStringLiteral("Einfügen"), m_keyPanel);
    for (QPushButton* b : {kCancel, kOk, m_ins})
        b->setAutoDefault(false);
    connect(kCancel, &QPushButton::clicked, m_keyPanel, &QWidget::hide);
    connect(kOk, &QPushButton::clicked, this, &TCheckArbeitsliste::leftOk);
    connect(m_ins, &QPushButton::clicked, this, &TCheckArbeitsliste::insert);
    auto* kb = new QHBoxLayout;
    kb->addWidget(kCancel);
    kb->addWidget(kOk);
    kb->addWidget(m_ins);
    auto* kl = new QVBoxLayout(m_keyPanel);
    kl->addLayout(kf);
    kl->addLayout(kb);

    m_parcelPanel = new QGroupBox(QStringLiteral("Flurst\u00FCck"), this);
    m_pNr = keyBox(m_parcelPanel);
    m_pTeil = keyBox(m_parcelPanel);
    m_pJahr = keyBox(m_parcelPanel);
    auto* pf = new QFormLayout;
    pf->addRow(QStringLiteral("Nummer"), m_pNr);
    pf->addRow(QStringLiteral("Teil"), m_pTeil);
    pf->addRow(QStringLiteral("Jahr"), m_pJahr);
    auto* pCancel = new QPushButton(QStringLiteral("Abbrechen"), m_parcelPanel);
    auto* pOk = new QPushButton(QStringLiteral("OK"), m_parcelPanel);
    for (QPushButton* b : {pCancel, pOk})
        b->setAutoDefault(false);
    connect(pCancel, &QPushButton::clicked, m_parcelPanel, &QWidget::hide);
    connect(pOk, &QPushButton::clicked, this, &TCheckArbeitsliste::rightOk);
    auto* pb = new QHBoxLayout;
    pb->addWidget(pCancel);
    pb->addWidget(pOk);
    auto* pl = new QVBoxLayout(m_parcelPanel);
    pl->addLayout(pf);
    pl->addLayout(pb);

    m_delete = new QPushButton(QStringLiteral("L\u00F6schen"), this);
    m_save = new QPushButton(QStringLiteral("Speichern"), this);
    auto* close = new QPushButton(QStringLiteral("Schlie\u00DFen"), this);
    for (QPushButton* b : {m_delete, m_save, close})
        b->setAutoDefault(false);
    connect(m_delete, &QPushButton::clicked, this, &TCheckArbeitsliste::deleteRow);
    connect(m_save, &QPushButton::clicked, this, &TCheckArbeitsliste::store);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Erntejahr"), this));
    top->addWidget(m_years);
    top->addWidget(m_start);
    top->addSpacing(20);
    top->addWidget(m_vJahr);
    top->addWidget(m_vArbeiten);
    top->addWidget(m_vSchlaege);
    top->addStretch(1);
    auto* side = new QVBoxLayout;
    side->addWidget(m_right, 1);
    side->addWidget(m_keyPanel);
    side->addWidget(m_parcelPanel);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_left, 3);
    middle->addLayout(side, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_delete);
    bottom->addWidget(m_save);
    bottom->addWidget(close);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(middle, 1);
    lay->addLayout(bottom);

    // Until Start has built a model the panels and Einfügen are hidden, the view choice and
    // Löschen are disabled, and Save stays off until the model reports changes.
    m_keyPanel->hide();
    m_parcelPanel->hide();
    m_ins->hide();
    for (QWidget* w : {static_cast<QWidget*>(m_vJahr), static_cast<QWidget*>(m_vArbeiten),
                       static_cast<QWidget*>(m_vSchlaege), static_cast<QWidget*>(m_delete)})
        w->setEnabled(false);
    m_save->setEnabled(false);
    resize(1100, 620);
}

TCheckArbeitsliste::~TCheckArbeitsliste() = default;

void TCheckArbeitsliste::Start()
{
    bool ok = false;
    // An empty year box yields no number and Start does nothing.
    const int year = m_years->currentText().toInt(&ok);
    if (!ok)
        return;
    // Each Start replaces any earlier model and opens in the Jahr view; the year box and Start are
    // then locked, so one dialog works on one year.
    m_liste = std::make_unique<CheckArbeitsliste>(m_store, year);
    m_liste->Start(CheckArbeitsliste::Ansicht::Jahr);
    m_years->setEnabled(false);
    m_start->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(m_vJahr), static_cast<QWidget*>(m_vArbeiten),
                       static_cast<QWidget*>(m_vSchlaege), static_cast<QWidget*>(m_delete)})
        w->setEnabled(true);
    fill();
}

void TCheckArbeitsliste::setAnsicht(CheckArbeitsliste::Ansicht a)
{
    if (!m_liste)
        return;
    // The radio buttons are set here too so that a direct call keeps them in step with the view,
    // not only a click.
    m_vJahr->setChecked(a == CheckArbeitsliste::Ansicht::Jahr);
    m_vArbeiten->setChecked(a == CheckArbeitsliste::Ansicht::Arbeiten);
    m_vSchlaege->setChecked(a == CheckArbeitsliste::Ansicht::Schlaege);
    m_liste->setAnsicht(a);
    // New fields can only be inserted in the Schlaege view.
    m_ins->setVisible(a == CheckArbeitsliste::Ansicht::Schlaege);
    fill();
}

void TCheckArbeitsliste::fillGrid(QTableWidget* g, const std::vector<CheckArbeitsliste::Row>& rows)
{
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < g->columnCount(); ++c) {
            // QStringList::value returns an empty string for a column the row has no cell for, so
            // short rows leave blank cells.
            auto* item = new QTableWidgetItem(rows[std::size_t(r)].cells.value(c));
            // Field and heading rows are drawn bold.
            if (rows[std::size_t(r)].kind == CheckArbeitsliste::RowKind::Field
                || rows[std::size_t(r)].kind == CheckArbeitsliste::RowKind::Heading) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            g->setItem(r, c, item);
        }
}

void TCheckArbeitsliste::fill()
{
    fillGrid(m_left, m_liste->Links());
    fillGrid(m_right, m_liste->Rechts());
    // The key panel stays open in the Schlaege view so a new field can be typed and inserted
    // without clicking a row; the row indices are reset since the rows may have changed.
    m_keyPanel->setVisible(m_liste->ansicht() == CheckArbeitsliste::Ansicht::Schlaege);
    m_parcelPanel->hide();
    m_leftRow = m_rightRow = -1;
    updateSave();
}

void TCheckArbeitsliste::updateSave() { m_save->setEnabled(m_liste && m_liste->changed()); }

void TCheckArbeitsliste::setPanelKeys(int nr, int teil, int jahr, bool geparkt, int nummer)
{
    m_nr->setValue(nr);
    m_teil->setValue(teil);
    m_jahr->setValue(jahr);
    m_geparkt->setChecked(geparkt);
    m_nummer->setValue(nummer);
    m_pNr->setValue(nr);
    m_pTeil->setValue(teil);
    m_pJahr->setValue(jahr);
}

void TCheckArbeitsliste::leftClicked(int row)
{
    if (!m_liste)
        return;
    m_leftRow = row;
    CheckArbeitsliste::Keys k;
    // Rows without keys open no panel; the key panel's visibility falls back to the view's
    // default.
    if (!m_liste->LeftKeys(row, &k)) {
        m_keyPanel->setVisible(m_liste->ansicht() == CheckArbeitsliste::Ansicht::Schlaege);
        return;
    }
    const bool field = m_liste->Links()[std::size_t(row)].kind == CheckArbeitsliste::RowKind::Field;
    setPanelKeys(k.nr, k.teil, k.jahr, k.geparkt, k.nummer);
    // Geparkt and Betr.-Nr apply only to field rows; on other rows they show the loaded values but
    // cannot be edited.
    m_geparkt->setEnabled(field);
    m_nummer->setEnabled(field);
    m_keyPanel->show();
}

void TCheckArbeitsliste::rightClicked(int row)
{
    if (!m_liste)
        return;
    // The row is remembered even when it has no keys, and rightOk then passes it to the model with
    // the panel's current values.
    m_rightRow = row;
    CheckArbeitsliste::Keys k;
    if (!m_liste->RightKeys(row, &k))
        return;
    m_pNr->setValue(k.nr);
    m_pTeil->setValue(k.teil);
    m_pJahr->setValue(k.jahr);
    m_parcelPanel->show();
}

void TCheckArbeitsliste::leftOk()
{
    if (!m_liste || m_leftRow < 0)
        return;
    QString error;
    const CheckArbeitsliste::Keys k{m_nr->value(), m_teil->value(), m_jahr->value(), m_geparkt->isChecked(),
                                    m_nummer->value()};
    // On rejected keys the model's message is shown, the grid row keeps its old text and the panel
    // stays open for correction.
    if (!m_liste->SetLeftKeys(m_leftRow, k, &error)) {
        showUserMessage(MessageKind::Error, error);
        return;
    }
    // Only the edited row is redrawn from the model, leaving the other rows and the selection as
    // they are.
    const auto& cells = m_liste->Links()[std::size_t(m_leftRow)].cells;
    for (int c = 0; c < m_left->columnCount(); ++c)
        m_left->item(m_leftRow, c)->setText(cells.value(c));
    updateSave();
}

void TCheckArbeitsliste::rightOk()
{
    if (!m_liste || m_rightRow < 0)
        return;
    QString error;
    // Parcel keys carry no parked flag or operation number, so false and 0 are passed.
    if (!m_liste->SetRightKeys(m_rightRow, CheckArbeitsliste::Keys{m_pNr->value(), m_pTeil->value(), m_pJahr->value(), false, 0},
                               &error)) {
        showUserMessage(MessageKind::Error, error);
        return;
    }
    // Only the first column of the right row changes, then the parcel panel closes.
    m_right->item(m_rightRow, 0)->setText(m_liste->Rechts()[std::size_t(m_rightRow)].cells.value(0));
    m_parcelPanel->hide();
    updateSave();
}

void TCheckArbeitsliste::insert()
{
    if (!m_liste)
        return;
    QString error;
    // Insertion takes the key panel's current values, typed in or loaded from a clicked row; the
    // grids are refilled because a row is added.
    if (!m_liste->InsertField(CheckArbeitsliste::Keys{m_nr->value(), m_teil->value(), m_jahr->value(),
                                                      m_geparkt->isChecked(), m_nummer->value()},
                              &error)) {
        showUserMessage(MessageKind::Error, error);
        return;
    }
    fill();
}

void TCheckArbeitsliste::deleteRow()
{
    if (!m_liste)
        return;
    // The grid's current row takes priority over the last clicked row, e.g. after keyboard
    // navigation.
    const int row = m_left->currentRow() >= 0 ? m_left->currentRow() : m_leftRow;
    if (row < 0)
        return;
    // The kind is read before deleting because afterwards the row at this index may be a different
    // one.
    const auto kind = m_liste->Links()[std::size_t(row)].kind;
    // The model asks its own questions through this callback; any answer other than Yes or No,
    // including closing the message box, counts as Cancel.
    const bool done = m_liste->DeleteLeft(row, [](const QString& q) {
        switch (showUserMessage(MessageKind::Confirmation, q, MessageButtons::YesNoCancel)) {
        case MessageResult::Yes: return CheckArbeitsliste::Answer::Yes;
        case MessageResult::No: return CheckArbeitsliste::Answer::No;
        default: return CheckArbeitsliste::Answer::Cancel;
        }
    });
    if (!done)
        return;
    // Deleting a field changes the row list, so the grids are rebuilt; for other rows the row
    // stays and only its text is refreshed from the model.
    if (kind == CheckArbeitsliste::RowKind::Field) {
        fill();
    } else {
        const auto& cells = m_liste->Links()[std::size_t(row)].cells;
        for (int c = 0; c < m_left->columnCount(); ++c)
            m_left->item(row, c)->setText(cells.value(c));
    }
    m_keyPanel->setVisible(m_liste->ansicht() == CheckArbeitsliste::Ansicht::Schlaege);
    updateSave();
}

void TCheckArbeitsliste::store()
{
    if (!m_liste)
        return;
    // Saving needs two confirmations, a question and then a warning that data will be overwritten;
    // No at either step leaves everything unsaved.
    if (showUserMessage(MessageKind::Confirmation, QStringLiteral("\u00C4nderungen speichern?"), MessageButtons::YesNo)
        != MessageResult::Yes)
        return;
    if (showUserMessage(MessageKind::Warning, QStringLiteral("Achtung Daten werden \u00FCberschrieben"), MessageButtons::YesNo)
        != MessageResult::Yes)
        return;
    QStringList copies;
    QString error;
    // A failed Store shows the model's error; either way Save's enabled state is taken from the
    // model again.
    if (!m_liste->Store(&copies, &error))
        showUserMessage(MessageKind::Error, error);
    updateSave();
}

} // namespace kw
