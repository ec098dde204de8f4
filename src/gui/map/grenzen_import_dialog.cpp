/*
 * Modal dialog that reads a geodata file, lets the user pick its layer, coordinate system and the
 * attributes holding field number, FLIK and name, and matches each polygon to a field of the
 * harvest year before writing. Choosing a file runs loadFile, which lists the layers and calls
 * read; read loads the rows with readImportFile, proposes attributes and calls rematch, which runs
 * matchRows against the year and then fillGrid. A per-row combo reassigns a polygon through
 * assignRow, after which updateRow redraws that row's derived cells. The m_filling flag is set
 * while combos are refilled by code, so their change signals start no extra read or rematch.
 * Accepting calls apply, which writes through applyImport.
 */
#include "gui/map/grenzen_import_dialog.h"

#include "core/base/log.h"
#include "core/base/user_message.h"
#include "core/store/multi_year_store.h"
#include "gui/shell/haupt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// Deviations beyond this many percent in either direction are shown bold and red.
constexpr double kMarkAbove = 2.0; // % difference that is marked

// Hectares with four decimals, i.e. to one square metre, since 0.0001 ha is 1 m².
QString ha(double v)
{
    return QString::number(v, 'f', 4);
}

} // namespace

TGrenzenImport::TGrenzenImport(THaupt& haupt, int year, QWidget* parent)
    : QDialog(parent), m_haupt(haupt), m_year(year)
{
    setWindowTitle(QStringLiteral("Schlaggrenzen importieren – Erntejahr %1").arg(year));
    m_file = new QLineEdit(this);
    // The path is only set through chooseFile or loadFile, never typed.
    m_file->setReadOnly(true);
    auto* browse = new QPushButton(QStringLiteral("Datei wählen…"), this);
    m_layer = new QComboBox(this);
    m_epsg = new QComboBox(this);
    // Data 0 means the CRS comes from the file; the other entries force their EPSG code, which
    // read passes to readImportFile as an int.
    m_epsg->addItem(QStringLiteral("aus der Datei"), 0);
    m_epsg->addItem(QStringLiteral("EPSG:25832 (ETRS89 / UTM Zone 32)"), 25832);
    m_epsg->addItem(QStringLiteral("EPSG:25833 (ETRS89 / UTM Zone 33)"), 25833);
    m_epsg->addItem(QStringLiteral("EPSG:4326 (WGS 84, Länge/Breite)"), 4326);
    m_nr = new QComboBox(this);
    m_flik = new QComboBox(this);
    m_name = new QComboBox(this);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    // One column per Column enumerator; cCount is the number of columns.
    m_grid = new QTableWidget(0, cCount, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Zeile"), QStringLiteral("Nr"), QStringLiteral("FLIK"), QStringLiteral("Name"),
                                       QStringLiteral("Fläche ha"), QStringLiteral("Schlag"), QStringLiteral("Zuordnung"),
                                       QStringLiteral("Erfasst ha"), QStringLiteral("Abw. %"), QStringLiteral("Fläche übernehmen"),
                                       QStringLiteral("Hinweis")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Datei:"), fileRow);
    form->addRow(QStringLiteral("Ebene:"), m_layer);
    form->addRow(QStringLiteral("Koordinatensystem:"), m_epsg);
    auto* attrs = new QHBoxLayout;
    // Each label and its combo sit side by side in one form row.
    for (auto [label, box] : {std::pair{"Schlagnummer:", m_nr}, std::pair{"FLIK:", m_flik}, std::pair{"Name:", m_name}}) {
        attrs->addWidget(new QLabel(QString::fromUtf8(label), this));
        attrs->addWidget(box, 1);
    }
    form->addRow(QStringLiteral("Attribute:"), attrs);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Übernehmen"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(m_message);
    outer->addWidget(m_grid, 1);
    outer->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, [this] { chooseFile(); });
    // A new layer or CRS needs the file read again; while m_filling is set the change comes from
    // code refilling the combo and is ignored.
    connect(m_layer, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            read();
    });
    connect(m_epsg, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            read();
    });
    // An attribute change only re-runs matching on the rows already read, without reading the file
    // again.
    for (QComboBox* b : {m_nr, m_flik, m_name})
        connect(b, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_filling)
                rematch();
        });
    connect(buttons, &QDialogButtonBox::accepted, this, &TGrenzenImport::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(1100, 600);
}

QString TGrenzenImport::message() const
{
    return m_message->text();
}

void TGrenzenImport::chooseFile()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Schlaggrenzen importieren"), QString(),
        QStringLiteral("Geodaten (*.shp *.zip *.gpkg *.geojson *.json *.gml *.xml *.kml);;Alle Dateien (*)"));
    if (!file.isEmpty())
        loadFile(file);
}

bool TGrenzenImport::loadFile(const QString& file)
{
    m_file->setText(QDir::toNativeSeparators(file));
    // Clearing and refilling the layer combo and resetting the CRS all change indexes; m_filling
    // keeps those signals from reading the file, so read runs once, below, with the final choices.
    m_filling = true;
    m_layer->clear();
    QString error;
    m_layer->addItems(importLayers(file, &error));
    // Each new file starts with the CRS taken from the file.
    m_epsg->setCurrentIndex(0);
    m_filling = false;
    read();
    // True when reading left no error in the source.
    return m_src.error.isEmpty();
}

void TGrenzenImport::setEpsg(int epsg)
{
    // An unknown code falls back to index 0, the CRS from the file; a real index change rereads
    // the file through the signal.
    m_epsg->setCurrentIndex(std::max(0, m_epsg->findData(epsg)));
}

void TGrenzenImport::setLayer(const QString& layer)
{
    // An unknown layer name falls back to the first layer; a real index change rereads the file.
    m_layer->setCurrentIndex(std::max(0, m_layer->findText(layer)));
}

void TGrenzenImport::read()
{
    const QString file = QDir::fromNativeSeparators(m_file->text());
    if (file.isEmpty())
        return;
    // Reading replaces the whole source, so earlier row assignments and ticks are dropped.
    m_src = readImportFile(file, m_layer->currentText(), m_epsg->currentData().toInt());
    m_filling = true;
    // A proposed attribute not found in the combo falls back to index 0, "(keins)".
    const AttributeChoice proposed = proposeAttributes(m_src.attributeNames);
    for (auto [box, name] : {std::pair{m_nr, proposed.nr}, std::pair{m_flik, proposed.flik}, std::pair{m_name, proposed.name}}) {
        box->clear();
        // "(keins)" carries an empty name as its data, which stands for no attribute.
        box->addItem(QStringLiteral("(keins)"), QString());
        for (const QString& a : m_src.attributeNames)
            box->addItem(a, a);
        box->setCurrentIndex(std::max(0, box->findData(name)));
    }
    m_filling = false;
    // When the file names no CRS, its error is shown with a request to pick one in the combo
    // above.
    if (m_src.needsEpsg)
        m_message->setText(m_src.error + QStringLiteral(" Bitte oben das Koordinatensystem wählen."));
    else if (!m_src.error.isEmpty())
        m_message->setText(m_src.error);
    else
        m_message->setText(QStringLiteral("%1 Flächen in der Ebene \u201E%2\u201C, Koordinatensystem %3%4.")
                               .arg(m_src.rows.size())
                               .arg(m_src.layer, m_src.crsName,
                                    m_src.skippedFeatures ? QStringLiteral("; %1 Objekte ohne Fläche übergangen").arg(m_src.skippedFeatures)
                                                          : QString()));
    // Called after m_filling is cleared so the new attribute choice is applied to the new rows.
    rematch();
}

void TGrenzenImport::rematch()
{
    const TOSchlaege* year = m_haupt.store() ? m_haupt.store()->GetYear(m_year) : nullptr;
    // Without the year in the store the rows keep their current assignment, but the grid is still
    // refilled.
    if (year)
        matchRows(m_src.rows, {m_nr->currentData().toString(), m_flik->currentData().toString(), m_name->currentData().toString()}, *year);
    fillGrid();
}

void TGrenzenImport::fillGrid()
{
    m_filling = true;
    // Grid row r shows m_src.rows[r], and the lambdas below capture r, so the grid is rebuilt
    // whenever the row list changes.
    m_grid->setRowCount(int(m_src.rows.size()));
    const TOSchlaege* year = m_haupt.store() ? m_haupt.store()->GetYear(m_year) : nullptr;
    for (int r = 0; r < int(m_src.rows.size()); ++r) {
        const ImportRow& row = m_src.rows[r];
        auto text = [&](int c, const QString& t, bool right = false) {
            auto* item = new QTableWidgetItem(t);
            if (right)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        };
        text(cZeile, QString::number(row.zeile), true);
        text(cNr, row.attribute(m_nr->currentData().toString()));
        text(cFlik, row.attribute(m_flik->currentData().toString()));
        text(cName, row.attribute(m_name->currentData().toString()));
        text(cFlaeche, ha(row.flaecheHa), true);
        // Each row gets its own combo with an entry per field of the year; its data "Nr/Teil" is
        // the key, and "(keiner)" with empty data leaves the polygon unassigned.
        auto* box = new QComboBox(m_grid);
        box->addItem(QStringLiteral("(keiner)"), QString());
        if (year)
            for (const auto& f : *year)
                box->addItem(QStringLiteral("%1 %2 (%3/%4)").arg(f->Nummer()).arg(f->Name().trimmed()).arg(f->SchlagNr()).arg(f->Teil()),
                             QStringLiteral("%1/%2").arg(f->SchlagNr()).arg(f->Teil()));
        // Example: a row matched to field 12 part 1 selects the entry with data "12/1"; an
        // unmatched row, or a key not in the list, falls back to "(keiner)".
        box->setCurrentIndex(std::max(0, box->findData(row.matched() ? QStringLiteral("%1/%2").arg(row.schlagNr).arg(row.teil) : QString())));
        // Connected only after the index is set, so filling the grid reassigns no row.
        connect(box, &QComboBox::currentIndexChanged, this, [this, r, box] {
            const TOSchlaege* y = m_haupt.store() ? m_haupt.store()->GetYear(m_year) : nullptr;
            if (!y)
                return;
            const QStringList k = box->currentData().toString().split(QLatin1Char('/'));
            QString error;
            // The key splits into number and part; "(keiner)" has empty data, splits into a single
            // piece and so passes number -1 and part 0.
            assignRow(m_src.rows[r], *y, k.size() == 2 ? k[0].toInt() : -1, k.size() == 2 ? k[1].toInt() : 0, &error);
            updateRow(r);
        });
        m_grid->setCellWidget(r, cSchlag, box);
        auto* tick = new QCheckBox(m_grid);
        // The tick writes straight into the row; updateRow disables and clears it for unmatched
        // rows.
        connect(tick, &QCheckBox::toggled, this, [this, r](bool on) { m_src.rows[r].flaecheUebernehmen = on; });
        m_grid->setCellWidget(r, cUebernehmen, tick);
        // Called last because updateRow looks up the tick placed just above.
        updateRow(r);
    }
    m_grid->resizeColumnsToContents();
    m_filling = false;
}

void TGrenzenImport::updateRow(int r)
{
    // Only the derived columns and the tick state are rewritten, so a reassignment leaves the
    // columns taken from the file alone.
    const ImportRow& row = m_src.rows[r];
    auto set = [&](int c, const QString& t) {
        auto* item = new QTableWidgetItem(t);
        item->setTextAlignment((c == cErfasst || c == cAbweichung ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        m_grid->setItem(r, c, item);
        return item;
    };
    set(cZuordnung, zuordnungText(row.zuordnung));
    set(cErfasst, row.matched() ? ha(row.recordedHa) : QString());
    // A non-finite deviation leaves the cell empty and unmarked.
    const double d = row.abweichungProzent();
    QTableWidgetItem* dev = set(cAbweichung, std::isfinite(d) ? QString::number(d, 'f', 1) : QString());
    // With kMarkAbove at 2, a deviation of -2.5 % is marked and one of exactly 2.0 % is not.
    if (std::isfinite(d) && std::abs(d) > kMarkAbove) {
        dev->setForeground(QColor(0xC0, 0x00, 0x00));
        QFont f = dev->font();
        f.setBold(true);
        dev->setFont(f);
    }
    set(cHinweis, row.repaired ? QStringLiteral("Selbstüberschneidung repariert") : QString());
    // qobject_cast gives null when the cell holds no checkbox, and then the tick is skipped.
    if (auto* tick = qobject_cast<QCheckBox*>(m_grid->cellWidget(r, cUebernehmen))) {
        tick->setEnabled(row.matched());
        // Unticking fires toggled, which also clears flaecheUebernehmen, so no area is adopted for
        // an unmatched row.
        if (!row.matched())
            tick->setChecked(false);
    }
}

bool TGrenzenImport::apply(QString* error)
{
    tGesamt_Schlagdaten* store = m_haupt.store();
    // Without a store or without rows nothing is written; the message is the read error when there
    // was one.
    if (!store || m_src.rows.isEmpty()) {
        if (error)
            *error = m_src.error.isEmpty() ? QStringLiteral("Es ist keine Datei mit Flächen gewählt.") : m_src.error;
        return false;
    }
    // Areas are adopted only for rows that are both ticked and matched; only then do open field
    // windows block the import.
    const bool areas = std::any_of(m_src.rows.begin(), m_src.rows.end(), [](const ImportRow& r) { return r.flaecheUebernehmen && r.matched(); });
    // The areas go into the year: open field cards would write their older copy over them.
    if (areas && m_haupt.CheckSchlageingabefenster() != 0) {
        if (error)
            *error = QStringLiteral("Es wurde nichts übernommen; bitte zuerst die Eingabefenster schließen.");
        return false;
    }
    // Only the file name without its directory is handed to applyImport.
    const ImportResult res = applyImport(*store, m_year, m_src.rows, QFileInfo(m_src.file).fileName());
    if (!res.error.isEmpty()) {
        if (error)
            *error = res.error;
        return false;
    }
    // The count applyImport reports as adopted, shown by accept.
    m_written = res.uebernommen;
    return true;
}

void TGrenzenImport::accept()
{
    QString error;
    if (!apply(&error)) {
        showUserMessage(MessageKind::Warning, error, MessageButtons::Ok);
        return;
    }
    showUserMessage(MessageKind::Information, QStringLiteral("%1 Schlaggrenzen wurden übernommen.").arg(m_written), MessageButtons::Ok);
    m_haupt.YearChange();
    QDialog::accept();
}

} // namespace kw
