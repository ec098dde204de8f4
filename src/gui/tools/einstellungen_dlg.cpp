/*
 * Shows the program settings on four tab pages and writes them back. The constructor builds the
 * pages through helper methods, so they must run before the connections that use their controls,
 * with Fill last. Fill loads one EinstellungenWerte record into m_loaded and into the controls.
 * values() starts from m_loaded and overwrites only the fields that have a control, so the other
 * fields pass through unchanged. accept writes that record to the program settings and the store,
 * and TakeOver applies it to memory and to the tool tips.
 */
#include "gui/tools/einstellungen_dlg.h"

#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "gui/shell/enter_as_tab.h"
#include "gui/shell/startup.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kw {

TEinstellungen::TEinstellungen(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Einstellungen"));
    setObjectName(QStringLiteral("TEinstellungen"));
    m_tabs = new QTabWidget(this);
    // The tab strip sits below the pages.
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->addTab(grundPage(), QStringLiteral("&Grund"));
    m_tabs->addTab(anschriftPage(), QStringLiteral("&Anschrift"));
    m_tabs->addTab(auswertungPage(), QStringLiteral("&Auswertung"));
    m_tabs->addTab(ordnerPage(), QStringLiteral("&Datenverzeichnisse"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    // With no default button, Enter cannot trigger OK; together with EnterAsTab it only moves the
    // focus.
    for (QAbstractButton* b : buttons->buttons())
        if (auto* pb = qobject_cast<QPushButton*>(b)) {
            pb->setAutoDefault(false);
            pb->setDefault(false);
        }
    // OK goes to the overridden accept, which writes the settings; Cancel only closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &TEinstellungen::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_tabs);
    lay->addWidget(buttons);
    // The nutrient sum is available only while the nutrient display is on, and turning the display
    // off also unchecks the sum.
    connect(m_naehrAnzeige, &QCheckBox::toggled, this, [this](bool on) {
        m_naehrSumme->setEnabled(on);
        if (!on)
            m_naehrSumme->setChecked(false);
    });
    // Unlike the nutrient sum, m_hlEigen keeps its check state when it is disabled.
    connect(m_abfrage, &QCheckBox::toggled, m_hlEigen, &QWidget::setEnabled);
    // Enter moves on and never closes the dialog.
    auto* enter = new EnterAsTab(this);
    installEventFilter(enter);
    enter->watchChildren();
    // Fill comes last because it needs every control to exist.
    Fill();
}

QWidget* TEinstellungen::grundPage()
{
    auto* page = new QWidget(this);
    auto* zeit = new QGroupBox(QStringLiteral("&Zeitdarstellung"), page);
    m_zeitStd = new QRadioButton(QStringLiteral("Std:Min"), zeit);
    m_zeitDez = new QRadioButton(QStringLiteral("dezimal"), zeit);
    auto* zl = new QVBoxLayout(zeit);
    zl->addWidget(m_zeitStd);
    zl->addWidget(m_zeitDez);
    auto* schlag = new QGroupBox(QStringLiteral("Schlag-/daten eingaben"), page);
    // Each radio pair has its own group box as parent. Auto-exclusivity works per parent, so the
    // time format and the input order are chosen independently.
    auto* darst = new QGroupBox(QStringLiteral("Eingabedarstellung"), schlag);
    m_sortiert = new QRadioButton(QStringLiteral("Sortiert"), darst);
    m_chrono = new QRadioButton(QStringLiteral("Chronologisch"), darst);
    auto* dl = new QVBoxLayout(darst);
    dl->addWidget(m_sortiert);
    dl->addWidget(m_chrono);
    m_vorfrucht = new QCheckBox(QStringLiteral("&Vorfrucht Anzeige"), schlag);
    m_naehrAnzeige = new QCheckBox(QStringLiteral("&N\u00E4hrstoffanzeige"), schlag);
    m_naehrSumme = new QCheckBox(QStringLiteral("N\u00E4hrstoffs&umme"), schlag);
    auto* sl = new QVBoxLayout(schlag);
    sl->addWidget(darst);
    sl->addWidget(m_vorfrucht);
    sl->addWidget(m_naehrAnzeige);
    sl->addWidget(m_naehrSumme);
    auto* start = new QGroupBox(QStringLiteral("Programmstart"), page);
    m_bak = new QCheckBox(QStringLiteral("BAK Dateien anlegen"), start);
    m_flurpruefung = new QCheckBox(QStringLiteral("Flurst\u00FCcks&pr\u00FCfung"), start);
    m_vollbild = new QCheckBox(QStringLiteral("V&ollbild"), start);
    m_update = new QCheckBox(QStringLiteral("Nach Update suchen"), start);
    auto* stl = new QVBoxLayout(start);
    // The casts give the braced list a single element type so the range-for can deduce it.
    for (QWidget* w : {static_cast<QWidget*>(m_bak), static_cast<QWidget*>(m_flurpruefung),
                       static_cast<QWidget*>(m_vollbild), static_cast<QWidget*>(m_update)})
        stl->addWidget(w);
    auto* left = new QVBoxLayout;
    left->addWidget(zeit);
    left->addWidget(start);
    left->addStretch(1);
    auto* lay = new QHBoxLayout(page);
    lay->addLayout(left);
    // AlignTop keeps the group at its natural height instead of stretching it to the page.
    lay->addWidget(schlag, 1, Qt::AlignTop);
    return page;
}

QWidget* TEinstellungen::anschriftPage()
{
    auto* page = new QWidget(this);
    m_betrieb = new QLineEdit(page);
    m_strasse = new QLineEdit(page);
    m_ort = new QLineEdit(page);
    m_nummer = new QLineEdit(page);
    m_report = new QCheckBox(QStringLiteral("Betriebsdaten in Ausdruck einf\u00FCgen"), page);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Betrieb"), m_betrieb);
    form->addRow(QStringLiteral("Stra\u00DFe"), m_strasse);
    form->addRow(QStringLiteral("Ort"), m_ort);
    form->addRow(QStringLiteral("BetriebsNr"), m_nummer);
    form->addRow(m_report);
    return page;
}

QWidget* TEinstellungen::auswertungPage()
{
    auto* page = new QWidget(this);
    auto* db = new QGroupBox(QStringLiteral("Deckungsbeitrag"), page);
    m_dbEin = new QRadioButton(QStringLiteral("Ein DB mit Pr\u00E4mie"), db);
    m_dbGetrennt = new QRadioButton(QStringLiteral("DB I / DB II  ohne/ mit Pr\u00E4mie"), db);
    auto* l = new QVBoxLayout(db);
    l->addWidget(m_dbEin);
    l->addWidget(m_dbGetrennt);
    auto* lay = new QVBoxLayout(page);
    lay->addWidget(db);
    lay->addStretch(1);
    return page;
}

QWidget* TEinstellungen::ordnerPage()
{
    auto* page = new QWidget(this);
    m_daten = new QLineEdit(page);
    m_daten->setObjectName(QStringLiteral("Daten"));
    m_hilfslisten = new QLineEdit(page);
    m_hilfslisten->setObjectName(QStringLiteral("Hilfslisten"));
    // Each row pairs an edit with a "..." button. The lambda captures its own edit, so each button
    // fills only its own field.
    auto row = [this, page](QLineEdit* edit) {
        auto* h = new QHBoxLayout;
        h->addWidget(edit, 1);
        auto* b = new QPushButton(QStringLiteral("..."), page);
        b->setFixedWidth(32);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, edit] { chooseFolder(edit); });
        h->addWidget(b);
        return h;
    };
    m_abfrage = new QCheckBox(QStringLiteral("Verzeichnis Abfrage beim Start"), page);
    m_hlEigen = new QCheckBox(QStringLiteral("Hilfslisten nicht mit w\u00E4hlen"), page);
    auto* note = new QLabel(QStringLiteral("\u00C4nderungen werden erst nach Neustart des Krumenwart wirksam!"), page);
    note->setWordWrap(true);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Daten"), row(m_daten));
    form->addRow(QStringLiteral("Hilfslisten"), row(m_hilfslisten));
    form->addRow(m_abfrage);
    form->addRow(m_hlEigen);
    form->addRow(note);
    return page;
}

void TEinstellungen::chooseFolder(QLineEdit* edit)
{
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Verzeichnis"), edit->text());
    // A cancelled dialog returns an empty string and leaves the field as it was. A chosen folder
    // always ends with a separator, for example /home/x/daten becomes /home/x/daten/ on Unix.
    if (!dir.isEmpty())
        edit->setText(QDir::toNativeSeparators(dir) + QDir::separator());
}

void TEinstellungen::Fill()
{
    // The whole loaded record is kept because values() needs the fields that have no control.
    m_loaded = FillEinstellungen(programSettings(), settingsStore());
    setValues(m_loaded);
}

// Checking one radio button unchecks its partner. A dbAnzeige of 1 selects the single margin, and
// any other value selects the split one.
void TEinstellungen::setValues(const EinstellungenWerte& w)
{
    (w.zeitDezimal ? m_zeitDez : m_zeitStd)->setChecked(true);
    (w.chronologisch ? m_chrono : m_sortiert)->setChecked(true);
    m_vorfrucht->setChecked(w.vorfrucht);
    m_naehrAnzeige->setChecked(w.naehrstoffanzeige);
    m_naehrSumme->setChecked(w.naehrstoffsumme);
    // The enabled states are set here as well because the toggled handlers fire only on a change,
    // and the value loaded may equal the current one.
    m_naehrSumme->setEnabled(w.naehrstoffanzeige);
    m_bak->setChecked(w.bak);
    m_flurpruefung->setChecked(w.flurpruefung);
    m_vollbild->setChecked(w.vollbild);
    m_update->setChecked(w.update);
    m_betrieb->setText(w.betrieb);
    m_strasse->setText(w.strasse);
    m_ort->setText(w.ort);
    m_nummer->setText(w.betriebsNr);
    m_report->setChecked(w.betriebReport);
    (w.dbAnzeige == 1 ? m_dbEin : m_dbGetrennt)->setChecked(true);
    m_daten->setText(w.daten);
    m_hilfslisten->setText(w.hilfslisten);
    m_abfrage->setChecked(w.abfrage);
    m_hlEigen->setChecked(w.hlEigen);
    m_hlEigen->setEnabled(w.abfrage);
}

EinstellungenWerte TEinstellungen::values() const
{
    // For example, schnellhilfe has no control, yet TakeOver reads it from this record.
    EinstellungenWerte w = m_loaded; // the values without controls travel unchanged
    w.zeitDezimal = m_zeitDez->isChecked();
    w.chronologisch = m_chrono->isChecked();
    w.vorfrucht = m_vorfrucht->isChecked();
    w.naehrstoffanzeige = m_naehrAnzeige->isChecked();
    w.naehrstoffsumme = m_naehrSumme->isChecked();
    w.bak = m_bak->isChecked();
    w.flurpruefung = m_flurpruefung->isChecked();
    w.vollbild = m_vollbild->isChecked();
    w.update = m_update->isChecked();
    w.betrieb = m_betrieb->text();
    w.strasse = m_strasse->text();
    w.ort = m_ort->text();
    w.betriebsNr = m_nummer->text();
    w.betriebReport = m_report->isChecked();
    // A loaded dbAnzeige other than 1 or 2 comes back as 2.
    w.dbAnzeige = m_dbEin->isChecked() ? 1 : 2;
    w.daten = m_daten->text();
    w.hilfslisten = m_hilfslisten->text();
    w.abfrage = m_abfrage->isChecked();
    w.hlEigen = m_hlEigen->isChecked();
    return w;
}

void TEinstellungen::accept()
{
    // Writing happens before the dialog closes. Applying the values to memory is left to TakeOver.
    WriteEinstellungenKeys(values(), programSettings(), settingsStore());
    QDialog::accept();
}

void TEinstellungen::TakeOver()
{
    const EinstellungenWerte w = values();
    TakeOverEinstellungen(w, programSettings());
    // The tool-tip switch follows schnellhilfe, which is always the loaded value because no
    // control edits it.
    setToolTipsEnabled(w.schnellhilfe);
}

} // namespace kw
