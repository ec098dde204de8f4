/*
 * Provides two modal dialogs that move task data between the field store and a terminal as a
 * TASKDATA folder or zip file, and registers the main-window entries that open them. The export
 * dialog lists a year's fields with check boxes, builds an ExportRequest from the ticked ones and
 * hands it to RunTaskdataExport. The import dialog reads a source through TaskdataImport into a
 * preview, m_preview, and shows one grid row per preview row. Each grid row has combo boxes to
 * reassign its field and product, and the ticked rows are booked with BookTaskdataImport. Field
 * boundaries come from one callback set by setTerminalBoundarySource, which boundariesOf binds to
 * the store's data directory. In the import grid, m_filling mutes the itemChanged handler while
 * the code writes cells itself, so only user clicks change a row's selected flag.
 */
#include "gui/tools/terminal_dialogs.h"

#include "core/base/log.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/user_message.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "gui/lists/neues_element.h"
#include "gui/management/management_common.h"
#include "gui/shell/field_list_panel.h"
#include "gui/shell/haupt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kw {

using namespace isoxml;

namespace {

// A function-local static, so the callback exists from first use. setTerminalBoundarySource
// replaces it, and every boundary lookup reads it at call time.
std::function<QList<FieldOutline>(const QString&, int)>& boundarySource()
{
    static std::function<QList<FieldOutline>(const QString&, int)> source;
    return source;
}

// Always formatted in the C locale, so the decimal mark is a point whatever the system locale:
// 12.5 with 2 decimals gives "12.50".
QString number(double v, int decimals)
{
    return QLocale::c().toString(v, 'f', decimals);
}

} // namespace

void setTerminalBoundarySource(std::function<QList<FieldOutline>(const QString& dataDir, int year)> source)
{
    boundarySource() = std::move(source);
}

// ---- export -----------------------------------------------------------------------------------------------

TTerminalExportDialog::TTerminalExportDialog(tGesamt_Schlagdaten& store, int year, const QList<std::pair<int, int>>& preselected,
                                             TerminalBoundaries boundaries, QWidget* parent)
    : QDialog(parent), m_store(store), m_boundaries(std::move(boundaries)), m_preselected(preselected)
{
    setObjectName(QStringLiteral("TerminalExport"));
    setWindowTitle(QStringLiteral("An Terminal übergeben"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Erntejahr"), this));
    Jahr = new QComboBox(this);
    QStringList years;
    store.YearList(years);
    for (const QString& y : years)
        Jahr->addItem(y, y.toInt());
    const int at = Jahr->findData(year);
    // When the requested year is not stored, findData gives -1 and the last listed year is taken
    // instead. With no years at all this is -1, which leaves the combo without a current item.
    Jahr->setCurrentIndex(at >= 0 ? at : Jahr->count() - 1);
    top->addWidget(Jahr);
    top->addStretch(1);
    lay->addLayout(top);

    auto* fieldsBox = new QGroupBox(QStringLiteral("Schläge"), this);
    auto* fl = new QVBoxLayout(fieldsBox);
    Schlaege = new QListWidget(fieldsBox);
    Schlaege->setMinimumHeight(220);
    fl->addWidget(Schlaege);
    auto* selRow = new QHBoxLayout;
    auto* alle = new QPushButton(QStringLiteral("Alle"), fieldsBox);
    auto* keine = new QPushButton(QStringLiteral("Keine"), fieldsBox);
    selRow->addWidget(alle);
    selRow->addWidget(keine);
    selRow->addStretch(1);
    fl->addLayout(selRow);
    lay->addWidget(fieldsBox, 1);

    auto* whatBox = new QGroupBox(QStringLiteral("Was übergeben wird"), this);
    auto* wl = new QVBoxLayout(whatBox);
    // This box is only a fixed statement that farm and fields with area are always exported; it is
    // never read.
    auto* always = new QCheckBox(QStringLiteral("Betrieb und Schläge mit Fläche"), whatBox);
    always->setChecked(true);
    always->setEnabled(false);
    MitGrenzen = new QCheckBox(QStringLiteral("Schlaggrenzen, soweit vorhanden"), whatBox);
    MitGrenzen->setChecked(true);
    MitPlan = new QCheckBox(QStringLiteral("Geplante Düngungen der Düngeplanung als Aufträge"), whatBox);
    MitPlan->setChecked(true);
    wl->addWidget(always);
    wl->addWidget(MitGrenzen);
    wl->addWidget(MitPlan);
    lay->addWidget(whatBox);

    auto* targetBox = new QGroupBox(QStringLiteral("Ziel"), this);
    auto* tl = new QVBoxLayout(targetBox);
    auto* kinds = new QHBoxLayout;
    AlsOrdner = new QRadioButton(QStringLiteral("Ordner (USB-Stick)"), targetBox);
    AlsZip = new QRadioButton(QStringLiteral("Zip-Datei"), targetBox);
    AlsOrdner->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(AlsOrdner);
    group->addButton(AlsZip);
    kinds->addWidget(AlsOrdner);
    kinds->addWidget(AlsZip);
    kinds->addStretch(1);
    tl->addLayout(kinds);
    auto* pathRow = new QHBoxLayout;
    Ziel = new QLineEdit(targetBox);
    Ziel->setPlaceholderText(QStringLiteral("Ordner, in den TASKDATA geschrieben wird"));
    Waehlen = new QPushButton(QStringLiteral("Wählen…"), targetBox);
    pathRow->addWidget(Ziel, 1);
    pathRow->addWidget(Waehlen);
    tl->addLayout(pathRow);
    lay->addWidget(targetBox);

    auto* buttons = new QDialogButtonBox(this);
    Uebergeben = buttons->addButton(QStringLiteral("Übergeben"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    lay->addWidget(buttons);

    // Changing the year rebuilds the list, so ticks set by hand for the previous year are lost.
    connect(Jahr, &QComboBox::currentIndexChanged, this, [this] { fillFields(); });
    connect(alle, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < Schlaege->count(); ++i)
            Schlaege->item(i)->setCheckState(Qt::Checked);
    });
    connect(keine, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < Schlaege->count(); ++i)
            Schlaege->item(i)->setCheckState(Qt::Unchecked);
    });
    connect(Schlaege, &QListWidget::itemChanged, this, [this] { updateButtons(); });
    connect(Ziel, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    connect(Waehlen, &QPushButton::clicked, this, &TTerminalExportDialog::chooseTarget);
    connect(AlsZip, &QRadioButton::toggled, this, [this](bool zip) {
        Ziel->setPlaceholderText(zip ? QStringLiteral("Zip-Datei, z. B. auftrag.zip") : QStringLiteral("Ordner, in den TASKDATA geschrieben wird"));
        updateButtons();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The dialog closes only when Schreiben reports success; after a failure it stays open with
    // all choices intact.
    connect(Uebergeben, &QPushButton::clicked, this, [this] {
        if (Schreiben())
            accept();
    });
    fillFields();
    resize(560, 640);
}

void TTerminalExportDialog::fillFields()
{
    // Signals are blocked so each setCheckState during the refill does not run updateButtons; it
    // runs once at the end instead.
    Schlaege->blockSignals(true);
    Schlaege->clear();
    const TOSchlaege* y = m_store.GetYear(Jahr->currentData().toInt());
    if (y)
        for (const auto& f : *y) {
            auto* item = new QListWidgetItem(QStringLiteral("%1/%2  %3  (%4 ha)")
                                                 .arg(f->SchlagNr())
                                                 .arg(f->Teil())
                                                 .arg(f->Name().trimmed(), number(f->Flaeche(), 2)),
                                             Schlaege);
            // The field number and part are kept in the item data, and Schreiben reads them back
            // from there.
            item->setData(Qt::UserRole, f->SchlagNr());
            item->setData(Qt::UserRole + 1, f->Teil());
            // An empty preselection ticks every field; otherwise only the listed (number, part)
            // pairs are ticked. For example, {(12,1)} ticks only 12/1. Parked fields stay unticked
            // even when preselected.
            const bool pre = m_preselected.isEmpty() || m_preselected.contains({int(f->SchlagNr()), int(f->Teil())});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(pre && !f->Geparkt() ? Qt::Checked : Qt::Unchecked);
        }
    Schlaege->blockSignals(false);
    updateButtons();
}

void TTerminalExportDialog::updateButtons()
{
    bool any = false;
    // The loop stops at the first ticked field.
    for (int i = 0; i < Schlaege->count() && !any; ++i)
        any = Schlaege->item(i)->checkState() == Qt::Checked;
    // Übergeben needs at least one ticked field and a target that is not blank.
    Uebergeben->setEnabled(any && !Ziel->text().trimmed().isEmpty());
}

void TTerminalExportDialog::chooseTarget()
{
    QString path;
    if (AlsZip->isChecked()) {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Zip-Datei für das Terminal"), Ziel->text(),
                                            QStringLiteral("Zip-Dateien (*.zip)"));
        // A typed name without the extension gets ".zip" appended. The test ignores case, so
        // "AUFTRAG.ZIP" is kept as typed.
        if (!path.isEmpty() && !path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
            path += QStringLiteral(".zip");
    } else {
        path = QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner für TASKDATA (USB-Stick)"), Ziel->text());
    }
    if (!path.isEmpty())
        Ziel->setText(QDir::toNativeSeparators(path));
}

bool TTerminalExportDialog::Schreiben()
{
    ExportRequest req;
    req.year = Jahr->currentData().toInt();
    req.plan = MitPlan->isChecked();
    for (int i = 0; i < Schlaege->count(); ++i)
        if (Schlaege->item(i)->checkState() == Qt::Checked)
            req.fields.push_back({Schlaege->item(i)->data(Qt::UserRole).toInt(), Schlaege->item(i)->data(Qt::UserRole + 1).toInt()});
    // This returns false without a message, since the button is disabled when nothing is ticked.
    if (req.fields.empty())
        return false;
    // Boundaries are fetched only when the box is ticked and a provider was passed; otherwise
    // req.boundaries keeps its default.
    if (MitGrenzen->isChecked() && m_boundaries)
        req.boundaries = m_boundaries(req.year);
    QString target = QDir::fromNativeSeparators(Ziel->text().trimmed());
    // In zip mode the extension is added, so "D:/auftrag" becomes "D:/auftrag.zip".
    if (AlsZip->isChecked() && !target.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
        target += QStringLiteral(".zip");
    // In folder mode a name ending in .zip is refused with a message instead of being written as a
    // folder.
    if (!AlsZip->isChecked() && target.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
        showUserMessage(MessageKind::Error, QStringLiteral("Als Ziel ist ein Ordner gewählt, der Name endet aber auf .zip. Bitte „Zip-Datei“ wählen."));
        return false;
    }
    QString kept;
    // kept receives the path under which an existing TASKDATA folder was preserved; it stays empty
    // when there was none.
    m_result = RunTaskdataExport(m_store, m_store.dataDir(), req, target, &kept);
    if (!m_result.ok) {
        LogError(QStringLiteral("[Terminal] ") + m_result.error);
        showUserMessage(MessageKind::Error, m_result.error);
        return false;
    }
    // The counts come from the export result, not from the ticked list, so they show what was
    // actually written.
    QString text = QStringLiteral("Übergeben nach %1:\n%2 Schläge (%3 mit Grenze), %4 Produkte, %5 geplante Aufträge.")
                       .arg(QDir::toNativeSeparators(target))
                       .arg(m_result.data.partfields.size())
                       .arg(m_result.boundaries)
                       .arg(m_result.data.products.size())
                       .arg(m_result.data.tasks.size());
    if (!kept.isEmpty())
        text += QStringLiteral("\n\nDer vorhandene Ordner TASKDATA wurde als %1 aufbewahrt.").arg(QDir::toNativeSeparators(kept));
    if (!m_result.notes.isEmpty())
        text += QStringLiteral("\n\n") + m_result.notes.join(QLatin1Char('\n'));
    LogAblauf(QStringLiteral("[Terminal] ") + text);
    showUserMessage(MessageKind::Information, text);
    return true;
}

// ---- import -----------------------------------------------------------------------------------------------

TTerminalImportDialog::TTerminalImportDialog(tGesamt_Schlagdaten& store, THilfslisten& lists, TerminalBoundaries boundaries,
                                             std::function<bool(int, int, int)> fieldOpen, QWidget* parent)
    : QDialog(parent), m_store(store), m_lists(lists), m_boundaries(std::move(boundaries)), m_fieldOpen(std::move(fieldOpen))
{
    setObjectName(QStringLiteral("TerminalImport"));
    setWindowTitle(QStringLiteral("Vom Terminal einlesen"));
    // One TaskdataImport per dialog is built from the store, the lists, the boundaries and the
    // current harvest year. All reads and row changes go through it.
    m_import = std::make_unique<TaskdataImport>(store, store.dataDir(), lists, m_boundaries, programSettings().Erntejahr);
    auto* lay = new QVBoxLayout(this);
    auto* src = new QHBoxLayout;
    src->addWidget(new QLabel(QStringLiteral("Auftragsdaten"), this));
    Quelle = new QLineEdit(this);
    Quelle->setPlaceholderText(QStringLiteral("Ordner TASKDATA, USB-Stick oder Zip-Datei"));
    src->addWidget(Quelle, 1);
    Ordner = new QPushButton(QStringLiteral("Ordner…"), this);
    ZipDatei = new QPushButton(QStringLiteral("Zip-Datei…"), this);
    Einlesen = new QPushButton(QStringLiteral("Einlesen"), this);
    src->addWidget(Ordner);
    src->addWidget(ZipDatei);
    src->addWidget(Einlesen);
    lay->addLayout(src);

    Grid = new QTableWidget(0, cCount, this);
    // The labels are given by position, and the c... column constants index these same positions.
    Grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Auftrag"), QStringLiteral("Status"), QStringLiteral("Schlag"),
                                     QStringLiteral("Zuordnung"), QStringLiteral("Produkt"), QStringLiteral("Datum"),
                                     QStringLiteral("Menge"), QStringLiteral("Einh."), QStringLiteral("Fläche ha"),
                                     QStringLiteral("Menge/ha"), QStringLiteral("Hinweis")});
    Grid->verticalHeader()->hide();
    // Neither selection nor editing is allowed, so only the tick boxes and the cell combo boxes
    // take input.
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(Grid, 1);
    Info = new QLabel(this);
    Info->setWordWrap(true);
    lay->addWidget(Info);
    auto* buttons = new QDialogButtonBox(this);
    Buchen = buttons->addButton(QStringLiteral("Buchen"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    lay->addWidget(buttons);
    Buchen->setEnabled(false);

    connect(Ordner, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner TASKDATA oder USB-Stick"), Quelle->text());
        if (!dir.isEmpty()) {
            Quelle->setText(QDir::toNativeSeparators(dir));
            // Choosing a folder or file reads it at once, with no separate Einlesen click.
            Lesen(dir);
        }
    });
    connect(ZipDatei, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Zip-Datei mit Auftragsdaten"), Quelle->text(),
                                                          QStringLiteral("Zip-Dateien (*.zip)"));
        if (!file.isEmpty()) {
            Quelle->setText(QDir::toNativeSeparators(file));
            Lesen(file);
        }
    });
    // Einlesen reads whatever was typed, with native separators converted back first.
    connect(Einlesen, &QPushButton::clicked, this, [this] { Lesen(QDir::fromNativeSeparators(Quelle->text().trimmed())); });
    connect(Buchen, &QPushButton::clicked, this, [this] { BuchenKlick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Changes written by the code itself (m_filling) and changes in any column other than the
        // tick are ignored.
        if (m_filling || item->column() != cHaken)
            return;
        // Grid rows match m_preview.rows by index, because fillGrid creates exactly one grid row
        // per preview row.
        const std::size_t r = std::size_t(item->row());
        if (r < m_preview.rows.size()) {
            m_preview.rows[r].selected = item->checkState() == Qt::Checked;
            updateInfo();
        }
    });
    resize(1320, 560);
    updateInfo();
}

TTerminalImportDialog::~TTerminalImportDialog() = default;

bool TTerminalImportDialog::Lesen(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The read result replaces the preview even when it failed, and the grid is refilled anyway,
    // so rows from an earlier source disappear.
    m_preview = m_import->Read(path);
    fillGrid();
    if (!m_preview.ok) {
        LogError(QStringLiteral("[Terminal] ") + m_preview.error);
        showUserMessage(MessageKind::Error, m_preview.error);
        return false;
    }
    return true;
}

int TTerminalImportDialog::yearForChoices(const ImportRow& row) const
{
    // The year whose fields are offered is chosen in this order: the row's own year if stored;
    // then the date's year, then the following year (a 2023 date tries 2023, then 2024); then the
    // configured harvest year; and last the highest stored year.
    if (row.year > 0 && m_store.GetYear(row.year))
        return row.year;
    if (row.date.isValid()) {
        if (m_store.GetYear(row.date.year()))
            return row.date.year();
        if (m_store.GetYear(row.date.year() + 1))
            return row.date.year() + 1;
    }
    if (m_store.GetYear(programSettings().Erntejahr))
        return programSettings().Erntejahr;
    return m_store.MaxYear();
}

void TTerminalImportDialog::fillGrid()
{
    // The flag stays set for the whole rebuild, so creating tick items cannot overwrite the rows'
    // selected flags.
    m_filling = true;
    Grid->clearContents();
    Grid->setRowCount(int(m_preview.rows.size()));
    for (int r = 0; r < int(m_preview.rows.size()); ++r) {
        const ImportRow& row = m_preview.rows[std::size_t(r)];
        auto* fieldBox = new QComboBox(Grid);
        // Index 0 means no field; WaehleSchlag treats any item <= 0 as clearing the assignment.
        fieldBox->addItem(QStringLiteral("– kein Schlag –"));
        if (const TOSchlaege* y = m_store.GetYear(yearForChoices(row)))
            for (const auto& f : *y)
                fieldBox->addItem(QStringLiteral("%1/%2 %3").arg(f->SchlagNr()).arg(f->Teil()).arg(f->Name().trimmed()),
                                  QStringLiteral("%1/%2").arg(f->SchlagNr()).arg(f->Teil()));
        Grid->setCellWidget(r, cSchlag, fieldBox);
        // r is captured by value; it stays correct because the grid is always rebuilt together
        // with the preview.
        connect(fieldBox, &QComboBox::activated, this, [this, r](int i) { WaehleSchlag(r, i); });

        auto* productBox = new QComboBox(Grid);
        productBox->addItem(QStringLiteral("– kein Produkt –"));
        const struct {
            const toHilfsliste* list;
            int art;
            const char* label;
        } lists[] = {{&m_lists.Duenger, 1, "Dünger"}, {&m_lists.Pflanzenschutz, 4, "PSM"}, {&m_lists.Fruechte, 2, "Saat"}};
        for (const auto& l : lists)
            for (const auto& e : *l.list)
                productBox->addItem(QStringLiteral("%1: %2").arg(QString::fromUtf8(l.label), e->Name().trimmed()),
                                    QVariantList{l.art, e->Name().trimmed()});
        // The "create new" entries carry {-1, art}; the negative first element tells WaehleProdukt
        // to create a master entry of that art.
        productBox->addItem(QStringLiteral("neu anlegen: Dünger…"), QVariantList{-1, 1});
        productBox->addItem(QStringLiteral("neu anlegen: Pflanzenschutzmittel…"), QVariantList{-1, 4});
        productBox->addItem(QStringLiteral("neu anlegen: Frucht/Saatgut…"), QVariantList{-1, 2});
        Grid->setCellWidget(r, cProdukt, productBox);
        connect(productBox, &QComboBox::activated, this, [this, r](int i) { WaehleProdukt(r, i); });
        // fillRow needs both combo boxes already placed, because it sets their current index.
        fillRow(r);
    }
    Grid->resizeColumnsToContents();
    // After sizing to the contents, the combo and note columns are kept at least this wide.
    Grid->setColumnWidth(cSchlag, std::max(Grid->columnWidth(cSchlag), 170));
    Grid->setColumnWidth(cProdukt, std::max(Grid->columnWidth(cProdukt), 190));
    Grid->setColumnWidth(cHinweis, std::max(Grid->columnWidth(cHinweis), 260));
    Grid->setWordWrap(false);
    m_filling = false;
    updateInfo();
}

void TTerminalImportDialog::fillRow(int r)
{
    // m_filling is saved and restored, so a call from fillGrid keeps it set while a call on its
    // own returns it to false.
    const bool was = m_filling;
    m_filling = true;
    const ImportRow& row = m_preview.rows[std::size_t(r)];
    auto set = [&](int c, const QString& text, bool right = false) {
        auto* item = new QTableWidgetItem(text);
        if (right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid->setItem(r, c, item);
    };
    auto* tick = new QTableWidgetItem;
    // A row can be booked only without a problem and while not yet booked. Other rows get a tick
    // item without ItemIsEnabled, shown unchecked and not clickable.
    const bool bookable = row.problem.isEmpty() && !row.booked;
    tick->setFlags(bookable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
    tick->setCheckState(row.selected && bookable ? Qt::Checked : Qt::Unchecked);
    Grid->setItem(r, cHaken, tick);
    set(cAuftrag, row.designator.isEmpty() ? row.taskId : row.taskId + QStringLiteral("  ") + row.designator);
    set(cStatus, TaskStatusText(row.status));
    set(cZuordnung, row.hasField() ? FieldMatchText(row.match) + (row.year > 0 ? QStringLiteral(" (%1)").arg(row.year) : QString()) : QString());
    set(cDatum, row.date.isValid() ? row.date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    set(cMenge, row.hasAmount ? number(row.amount, 1) : QString(), true);
    set(cEinh, row.hasAmount ? unitShortName(row.unit) : QString());
    set(cFlaeche, row.hasArea ? number(row.areaHa, 2) : QString(), true);
    set(cMengeHa, row.hasAmount && row.hasArea ? number(row.perHa, 1) : QString(), true);
    set(cHinweis, row.booked ? QStringLiteral("bereits gebucht") : row.problem);
    // Rows already booked are greyed in every text column.
    if (row.booked)
        for (int c = cAuftrag; c < cCount; ++c)
            if (QTableWidgetItem* it = Grid->item(r, c))
                it->setForeground(Qt::gray);
    if (auto* box = qobject_cast<QComboBox*>(Grid->cellWidget(r, cSchlag)))
        box->setCurrentIndex(std::max(0, box->findData(row.fieldKey())));
    if (auto* box = qobject_cast<QComboBox*>(Grid->cellWidget(r, cProdukt))) {
        int idx = 0;
        // The search starts at 1 to skip "kein Produkt"; without a match of art and master name,
        // index 0 is shown.
        for (int i = 1; i < box->count(); ++i) {
            const QVariantList d = box->itemData(i).toList();
            if (d.size() == 2 && d[0].toInt() == row.art && d[1].toString() == row.masterName) {
                idx = i;
                break;
            }
        }
        box->setCurrentIndex(idx);
        // The tooltip keeps the terminal's own product name visible next to the chosen master
        // entry.
        box->setToolTip(row.productName.isEmpty() ? QString() : QStringLiteral("Am Terminal: %1").arg(row.productName));
    }
    m_filling = was;
}

void TTerminalImportDialog::WaehleSchlag(int r, int item)
{
    if (r < 0 || r >= int(m_preview.rows.size()))
        return;
    ImportRow& row = m_preview.rows[std::size_t(r)];
    auto* box = qobject_cast<QComboBox*>(Grid->cellWidget(r, cSchlag));
    if (!box)
        return;
    // Item 0 removes the field match and lets the import re-evaluate the row.
    if (item <= 0) {
        row.match = FieldMatch::None;
        m_import->Refresh(row);
    } else {
        const QStringList key = box->itemData(item).toString().split(QLatin1Char('/'));
        QString error;
        // A row without a year gets the year whose fields the box lists, so the chosen number and
        // part refer to that year.
        if (row.year <= 0)
            row.year = yearForChoices(row);
        // A failed choice only warns; the row is still redrawn with whatever state the import
        // left.
        if (!m_import->ChooseField(row, key.value(0).toInt(), key.value(1).toInt(), &error))
            showUserMessage(MessageKind::Warning, error);
    }
    // After any change the tick follows bookability: a row is ticked when it has no problem and is
    // not booked, and unticked otherwise, overriding an earlier manual tick.
    row.selected = row.problem.isEmpty() && !row.booked;
    fillRow(r);
    updateInfo();
}

void TTerminalImportDialog::WaehleProdukt(int r, int item)
{
    if (r < 0 || r >= int(m_preview.rows.size()))
        return;
    ImportRow& row = m_preview.rows[std::size_t(r)];
    auto* box = qobject_cast<QComboBox*>(Grid->cellWidget(r, cProdukt));
    if (!box)
        return;
    QString error;
    if (item <= 0) {
        // art -1 and an empty master name together mean no product.
        row.art = -1;
        row.masterName.clear();
        m_import->Refresh(row);
    } else {
        const QVariantList d = box->itemData(item).toList();
        if (d.size() == 2 && d[0].toInt() < 0) {
            // A new master entry, named as the terminal names the product.
            const int art = d[1].toInt();
            // art 1 selects Duenger, 4 selects Pflanzenschutz and anything else selects Frucht;
            // the next statement uses the same mapping to pick the list.
            const HilfslistenArt kind = art == 1 ? HilfslistenArt::Duenger : art == 4 ? HilfslistenArt::Pflanzenschutz : HilfslistenArt::Frucht;
            toHilfsliste& list = art == 1 ? static_cast<toHilfsliste&>(m_lists.Duenger)
                                 : art == 4 ? static_cast<toHilfsliste&>(m_lists.Pflanzenschutz)
                                            : static_cast<toHilfsliste&>(m_lists.Fruechte);
            std::unique_ptr<tOBaseListe> entry = list.NewEntry();
            // NeuesElement opens the entry dialog prefilled with the terminal's product name. The
            // product is chosen only when the dialog returns true, and a warning follows if
            // choosing it then fails.
            if (NeuesElement(kind, *entry, row.productName, this) && !m_import->ChooseProduct(row, entry->Name(), &error, art))
                showUserMessage(MessageKind::Warning, QStringLiteral("Das Produkt \u201E%1\u201C steht nicht in der Liste; ohne Listeneintrag "
                                                                     "kann der Auftrag nicht gebucht werden.")
                                                          .arg(entry->Name().trimmed()));
            row.selected = row.problem.isEmpty() && !row.booked;
            // Every row's product box offers the new entry now.
            fillGrid();
            // fillGrid has already redrawn every row, so the fillRow below is skipped.
            return;
        }
        // The master name and art from the entry data are passed to the import, which settles
        // whether the row can be booked.
        if (d.size() == 2 && !m_import->ChooseProduct(row, d[1].toString(), &error, d[0].toInt()))
            showUserMessage(MessageKind::Warning, error);
    }
    row.selected = row.problem.isEmpty() && !row.booked;
    fillRow(r);
    updateInfo();
}

void TTerminalImportDialog::updateInfo()
{
    int ticked = 0, booked = 0, open = 0;
    for (const ImportRow& r : m_preview.rows) {
        // Only rows that are selected and still bookable count as ticked, so a stale selected flag
        // on a booked row cannot enable Buchen.
        ticked += r.selected && r.problem.isEmpty() && !r.booked ? 1 : 0;
        booked += r.booked ? 1 : 0;
        open += !r.booked && !r.problem.isEmpty() ? 1 : 0;
    }
    Buchen->setEnabled(ticked > 0);
    if (!m_preview.ok) {
        // Without a successful read, the prompt is shown when there is no error text, as in the
        // initial state; otherwise the error is shown.
        Info->setText(m_preview.error.isEmpty() ? QStringLiteral("Bitte den Ordner TASKDATA (oder den USB-Stick) oder eine Zip-Datei wählen.")
                                                : m_preview.error);
        return;
    }
    QString text = QStringLiteral("Quelle: %1 – %2 Aufträge, %3 zum Buchen angehakt, %4 bereits gebucht, %5 nicht buchbar.")
                       .arg(m_preview.source)
                       .arg(m_preview.rows.size())
                       .arg(ticked)
                       .arg(booked)
                       .arg(open);
    if (!m_preview.warnings.isEmpty())
        text += QLatin1Char('\n') + m_preview.warnings.join(QLatin1Char('\n'));
    Info->setText(text);
}

int TTerminalImportDialog::BuchenKlick()
{
    // The whole preview goes to the booking. The grid is rebuilt afterwards even on failure, so it
    // shows the rows' current state.
    const BookingResult b = BookTaskdataImport(m_store, m_store.dataDir(), m_lists, m_preview, m_fieldOpen);
    fillGrid();
    if (!b.ok) {
        LogError(QStringLiteral("[Terminal] ") + b.error);
        showUserMessage(MessageKind::Error, b.error);
        return -1;
    }
    if (!b.warning.isEmpty())
        showUserMessage(MessageKind::Warning, b.warning);
    else
        showUserMessage(MessageKind::Information, QStringLiteral("%1 Aufträge wurden gebucht.").arg(b.booked));
    // Returns the number of booked tasks, or -1 on error; the button handler ignores the value.
    return b.booked;
}

// ---- registration -----------------------------------------------------------------------------------------

namespace {

TerminalBoundaries boundariesOf(const tGesamt_Schlagdaten& store)
{
    const QString dir = store.dataDir();
    // dir is copied into the closure, and the callback is looked up only when the closure runs, so
    // a source set after the dialog opened still takes effect.
    return [dir](int year) {
        const auto& source = boundarySource();
        return source ? source(dir, year) : QList<FieldOutline>{};
    };
}

void openExport(THaupt& h, const QList<std::pair<int, int>>& preselected, int year)
{
    if (!h.store())
        return;
    LogCall(QStringLiteral("[Terminal] Übergabe"));
    // The dialog runs modally, and exec blocks until it is closed.
    TTerminalExportDialog dlg(*h.store(), year, preselected, boundariesOf(*h.store()), &h);
    dlg.exec();
}

} // namespace

void registerTerminalWindows()
{
    THaupt::registerWindow(QStringLiteral("terminal_export"), QStringLiteral("terminal"), [](THaupt& h) {
        // The preselection comes from the marked fields in the field list, and the year from its
        // year selector. With no field list, or nothing marked, the list is empty, so every field
        // is ticked; without a field list the year is the configured harvest year.
        QList<std::pair<int, int>> marked;
        int year = programSettings().Erntejahr;
        if (h.fieldList()) {
            for (const TSchlag5* f : h.fieldList()->markedFields())
                marked.append({f->SchlagNr(), f->Teil()});
            year = h.fieldList()->NE_Jahr()->value();
        }
        openExport(h, marked, year);
    });
    THaupt::registerFieldWindow(QStringLiteral("terminal_export.schlag"), QStringLiteral("terminal"), [](THaupt& h, TSchlag5& f) {
        // The single field is preselected and its own harvest year is shown.
        openExport(h, {{f.SchlagNr(), f.Teil()}}, f.Erntejahr());
    });
    THaupt::registerWindow(QStringLiteral("terminal_import"), QStringLiteral("terminal"), [](THaupt& h) {
        if (!h.store())
            return;
        LogCall(QStringLiteral("[Terminal] Einlesen"));
        tGesamt_Schlagdaten& store = *h.store();
        // Booking asks isFieldCardOpen whether a field's card is open for the given year, number
        // and part. The captured references stay valid because the dialog runs modally inside this
        // lambda.
        TTerminalImportDialog dlg(store, Hilfslisten(), boundariesOf(store),
                                  [&h, &store](int y, int nr, int teil) { return isFieldCardOpen(&h, store, y, nr, teil); }, &h);
        dlg.exec();
    });
}

} // namespace kw
