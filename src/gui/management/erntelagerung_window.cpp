/*
 * Shows the stores of one year and crop: a combo picks the store, the grid lists its harvest
 * entries, and a form plus two five-row tables hold that store's documentation. Every edit takes
 * one path: a handler compares the widget value with the current record, writes the change into
 * the model, marks the window modified and calls FillGrid, which redraws everything from the
 * model. FillGrid sets m_filling while it writes the widgets, and the handlers ignore signals
 * raised meanwhile. SetData must come before Execute, which loads the data; Abspeichern writes
 * through the model, and closing with unsaved changes asks first.
 */
#include "gui/management/erntelagerung_window.h"
#include "core/base/number_text.h"

#include "core/base/log.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/evaluation/kombi_auswahl.h"
#include "gui/management/management_common.h"
#include "gui/shell/haupt.h"
#include "report/grid_report.h"
#include "report/management_tables.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kw {

namespace {
// Every small grid has five rows, the number of Belüftung and Überwachung rows FillGrid writes;
// row height and minimum height keep all five visible.
QTableWidget* smallGrid(const QStringList& headers, const QList<int>& widths, QWidget* parent)
{
    auto* t = new QTableWidget(5, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->setDefaultSectionSize(22);
    for (int c = 0; c < widths.size(); ++c)
        t->setColumnWidth(c, widths[c]);
    t->setMinimumHeight(150);
    return t;
}

// A cell that never got an item reads as an empty string, so untouched cells behave like cleared
// ones.
QString cell(QTableWidget* t, int r, int c) { return t->item(r, c) ? t->item(r, c)->text().trimmed() : QString(); }

double number(const QString& s) { return ZahlAusText(s); }
} // namespace

TErntelagerung::TErntelagerung(tGesamt_Schlagdaten& store, QWidget* parent) : MdiChild(parent), m_model(std::make_unique<TErntelagerungModel>(store))
{
    setWindowTitle(QStringLiteral("Erntelagerung"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Lagerbezeichnung"), this));
    m_choice = new QComboBox(this);
    m_choice->setMinimumWidth(200);
    top->addWidget(m_choice);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Gesamtmenge"), this));
    m_total = new QLabel(this);
    m_total->setMinimumWidth(120);
    top->addWidget(m_total);
    lay->addLayout(top);
    auto* pos = new QGroupBox(QStringLiteral("Erntepositionen"), this);
    auto* pl = new QVBoxLayout(pos);
    m_grid = new TExStringgrid(pos);
    m_grid->SetFixedRows(1);
    pl->addWidget(m_grid);
    lay->addWidget(pos, 1);

    auto* doc = new QHBoxLayout;
    auto* form = new QFormLayout;
    m_vorher = new QLineEdit(this);
    m_vorher->setMaxLength(20);
    m_reinigungDatum = new QLineEdit(this);
    m_reinigungDatum->setPlaceholderText(QStringLiteral("TT.MM.JJ"));
    m_reinigungDatum->setMaximumWidth(90);
    m_reinigung = new QLineEdit(this);
    m_reinigung->setMaxLength(40);
    auto* rl = new QHBoxLayout;
    rl->addWidget(m_reinigungDatum);
    rl->addWidget(m_reinigung);
    m_ja = new QRadioButton(QStringLiteral("ja"), this);
    m_nein = new QRadioButton(QStringLiteral("Nein"), this);
    auto* tl = new QHBoxLayout;
    tl->addWidget(m_ja);
    tl->addWidget(m_nein);
    m_vermerk = new QLineEdit(this);
    m_vermerk->setMaxLength(255);
    form->addRow(QStringLiteral("Vorheriger Inhalt"), m_vorher);
    form->addRow(QStringLiteral("Reinigung"), rl);
    form->addRow(QStringLiteral("Trocknung"), tl);
    form->addRow(QStringLiteral("Vermerk"), m_vermerk);
    doc->addLayout(form, 1);
    lay->addLayout(doc);
    auto* grids = new QHBoxLayout;
    auto* belBox = new QGroupBox(QStringLiteral("Belüftung"), this);
    auto* bl = new QVBoxLayout(belBox);
    m_bel = smallGrid({QStringLiteral("Datum"), QStringLiteral("Maßnahme"), QStringLiteral("Menge"), QString(), QStringLiteral("Vermerk")},
                      {70, 110, 50, 30, 110}, belBox);
    bl->addWidget(m_bel);
    auto* uebBox = new QGroupBox(QStringLiteral("Überwachung"), this);
    auto* ul = new QVBoxLayout(uebBox);
    m_ueb = smallGrid({QStringLiteral("Datum"), QStringLiteral("Temp."), QStringLiteral("Bemerkung"), QStringLiteral("Prüfer")}, {70, 50, 120, 110}, uebBox);
    ul->addWidget(m_ueb);
    grids->addWidget(belBox);
    grids->addWidget(uebBox);
    lay->addLayout(grids);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = new QPushButton(QStringLiteral("Abspeichern"), this);
    buttons->addWidget(save);
    lay->addLayout(buttons);

    // activated is emitted only on user interaction, so the setCurrentIndex call in FillGrid does
    // not call SelectStore again.
    connect(m_choice, &QComboBox::activated, this, &TErntelagerung::SelectStore);
    // editingFinished also fires when focus just leaves the field; the comparison with the stored
    // value keeps that from marking the window modified.
    connect(m_vorher, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling && m_model->Current() && m_vorher->text() != m_model->Current()->rec.Vorher()) {
            m_model->SetVorher(m_vorher->text());
            setModified(true);
            FillGrid();
        }
    });
    // Shared by the date and the text field, so leaving either one commits both. A blank date
    // becomes a default PackedDate, any other text goes through ParsePackedDate. Clearing the date
    // of a store whose date is already empty, with unchanged text, counts as no change and returns
    // early.
    auto reinigung = [this] {
        if (m_filling || !m_model->Current())
            return;
        QString d = m_reinigungDatum->text();
        const PackedDate date = d.trimmed().isEmpty() ? PackedDate{} : ParsePackedDate(d);
        if (m_reinigung->text() == m_model->Current()->rec.Reinigung() && date == m_model->Current()->rec.ReinigungDatum())
            return;
        m_model->SetReinigung(m_reinigung->text(), date);
        setModified(true);
        FillGrid();
    };
    connect(m_reinigung, &QLineEdit::editingFinished, this, reinigung);
    connect(m_reinigungDatum, &QLineEdit::editingFinished, this, reinigung);
    connect(m_vermerk, &QLineEdit::editingFinished, this, [this] {
        if (!m_filling && m_model->Current() && m_vermerk->text() != m_model->Current()->rec.Vermerk()) {
            m_model->SetVermerk(m_vermerk->text());
            setModified(true);
            FillGrid();
        }
    });
    // Both buttons share this handler and read only m_ja; as auto-exclusive siblings, checking
    // Nein leaves m_ja unchecked.
    for (QRadioButton* b : {m_ja, m_nein})
        connect(b, &QRadioButton::clicked, this, [this] {
            if (m_filling || !m_model->Current() || m_ja->isChecked() == m_model->Current()->rec.Trocknung())
                return;
            m_model->SetTrocknung(m_ja->isChecked());
            setModified(true);
            FillGrid();
        });
    // Any itemChanged raised while FillGrid writes the items is dropped through m_filling, so
    // refilling does not write rows back into the model.
    connect(m_bel, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!m_filling)
            belChanged(it->row());
    });
    connect(m_ueb, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!m_filling)
            uebChanged(it->row());
    });
    connect(save, &QPushButton::clicked, this, &TErntelagerung::Abspeichern);
    resize(900, 640);
}

TErntelagerung::~TErntelagerung() = default;

void TErntelagerung::SetData(int year, const QString& crop)
{
    m_model->SetData(year, crop);
    setWindowTitle(QStringLiteral("Erntelagerung"));
}

// On failure an error text wins over the info text, and the caller does not show the window. After
// a successful load the modified flag is cleared, because loading is not an edit.
bool TErntelagerung::Execute()
{
    if (!m_model->Execute()) {
        if (!m_model->Error().isEmpty())
            showUserMessage(MessageKind::Error, m_model->Error());
        else
            showUserMessage(MessageKind::Information, m_model->Info());
        return false;
    }
    FillGrid();
    setModified(false);
    return true;
}

// Keeps the model's flag and the shell's unsaved-changes signal in step; every edit path in this
// window goes through here.
void TErntelagerung::setModified(bool m)
{
    m_model->SetModified(m);
    Q_EMIT unsavedChangesChanged(m);
}

// The combo index goes to the model unchanged; FillGrid then reads back whichever store the model
// selected.
void TErntelagerung::SelectStore(int index)
{
    m_model->Select(index);
    FillGrid();
}

// The store list is rebuilt only when its length differs from the combo's; the current index is
// taken from the model on every call.
void TErntelagerung::FillGrid()
{
    m_filling = true;
    const QStringList choice = m_model->Choice();
    if (m_choice->count() != choice.size()) {
        m_choice->clear();
        m_choice->addItems(choice);
    }
    m_choice->setCurrentIndex(m_model->Selected());
    const LagerStore* s = m_model->Current();
    if (s) {
        fillGridFromTable(*m_grid, LagerEintraegeTable(*s));
        double menge = 0;
        int einh = 0;
        // Sums the entries into one amount and a unit index; with format "%6.1f" an amount of
        // 1234.56 shows as "1234.6", followed by the short name of the returned unit.
        LagerGesamtmenge(s->Eintraege, &menge, &einh);
        m_total->setText(ZahlFormat("%6.1f", menge) + QLatin1Char(' ') + unitShortName(einh));
        m_vorher->setText(s->rec.Vorher());
        m_reinigungDatum->setText(PackedDateText(s->rec.ReinigungDatum()));
        m_reinigung->setText(s->rec.Reinigung());
        m_vermerk->setText(s->rec.Vermerk());
        m_ja->setChecked(s->rec.Trocknung());
        // Both buttons are set explicitly, so the form shows the stored state even when neither
        // was checked before.
        m_nein->setChecked(!s->rec.Trocknung());
        const TableData bel = LagerBelueftungTable(*s);
        const TableData ueb = LagerUeberwachungTable(*s);
        // Reads exactly five rows from each table, so both tables must supply at least five rows;
        // value(c) gives an empty string for a missing column.
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c)
                m_bel->setItem(r, c, new QTableWidgetItem(bel.rows[r].value(c).trimmed()));
            for (int c = 0; c < 4; ++c)
                m_ueb->setItem(r, c, new QTableWidgetItem(ueb.rows[r].value(c).trimmed()));
        }
    }
    m_filling = false;
}

// Rebuilds the whole row from its cells, so any cell edit commits the full row. A blank date
// leaves Datum at its default, texts are cut to 20 and 25 characters, and a unit text unitIndexOf
// does not find (result below 0) falls back to eKg.
void TErntelagerung::belChanged(int row)
{
    LagerBelueftung e;
    QString d = cell(m_bel, row, 0);
    if (!d.isEmpty())
        e.Datum = ParsePackedDate(d);
    e.Massnahme = cell(m_bel, row, 1).left(20);
    e.Menge = number(cell(m_bel, row, 2));
    const int u = unitIndexOf(cell(m_bel, row, 3));
    e.Einh = u >= 0 ? u : eKg;
    e.Vermerk = cell(m_bel, row, 4).left(25);
    m_model->SetBelueftung(row, e);
    setModified(true);
    FillGrid();
}

// Same path as belChanged for the Überwachung row; Bemerkung is cut to 30 characters and Pruefer
// to 20.
void TErntelagerung::uebChanged(int row)
{
    LagerUeberwachung e;
    QString d = cell(m_ueb, row, 0);
    if (!d.isEmpty())
        e.Datum = ParsePackedDate(d);
    e.Temperatur = number(cell(m_ueb, row, 1));
    e.Bemerkung = cell(m_ueb, row, 2).left(30);
    e.Pruefer = cell(m_ueb, row, 3).left(20);
    m_model->SetUeberwachung(row, e);
    setModified(true);
    FillGrid();
}

// On failure the model's error text is shown and the modified flag stays set, so closing asks
// again.
bool TErntelagerung::Abspeichern()
{
    QString error;
    if (!m_model->Abspeichern(&error)) {
        showUserMessage(MessageKind::Error, error);
        return false;
    }
    setModified(false);
    return true;
}

// Prints only the current store and does nothing without one. Mode 1 is the preview, 0 the
// printout; a warning appears only when PrintGrid fails and leaves an error text.
void TErntelagerung::printDocument(bool preview)
{
    LogAblauf(QStringLiteral("[Erntelager] Ausdrucken"));
    const LagerStore* s = m_model->Current();
    if (!s)
        return;
    TFrGridReport3 report;
    QString error;
    const TableData t = LagerReportTable(*s);
    if (!report.PrintGrid(preview ? 1 : 0, t, QString(), QStringLiteral("Erntelagerung"), TFrGridReport3::kLayoutLandscape, this, &error)
        && !error.isEmpty())
        showUserMessage(MessageKind::Warning, error);
}

// Yes closes only if saving worked, No closes without saving, and Cancel or a failed save keeps
// the window open.
void TErntelagerung::closeEvent(QCloseEvent* e)
{
    if (m_model->Modified()) {
        const MessageResult a = showUserMessage(MessageKind::Confirmation, QStringLiteral("Sollen die Daten zur Lagerverwaltung abgespeichert werden?"),
                                                MessageButtons::YesNoCancel);
        if (a == MessageResult::Cancel || (a == MessageResult::Yes && !Abspeichern())) {
            e->ignore();
            return;
        }
    }
    e->accept();
}

// Only the first chosen year and crop are used. The window reaches the shell only after Execute
// succeeded; otherwise it has no owner yet and is deleted here.
void openErntelagerung(THaupt& haupt)
{
    if (!haupt.store())
        return;
    QStringList years;
    haupt.store()->YearsWithOperations(years);
    TKombiAuswahl dlg(haupt.store(), &haupt);
    dlg.Setup(years, nullptr, false, false, QStringLiteral("Frucht"));
    if (dlg.exec() != QDialog::Accepted)
        return;
    QStringList ys, crops;
    dlg.GetSelection(ys, crops);
    if (ys.isEmpty() || crops.isEmpty())
        return;
    auto* w = new TErntelagerung(*haupt.store());
    w->SetData(ys.front().toInt(), crops.front());
    if (!w->Execute()) {
        delete w;
        return;
    }
    haupt.addChild(w);
}

} // namespace kw
