/*
 * The crop dialog copies a toFRT record into its controls (Load) and back (Store). The sowing unit
 * and the billing unit are coupled through eEinh. The category decides whether the legume box is
 * enabled and whether the application-area box is shown. The stored Fruchtcode is the 0 to 999
 * code, plus 1000 when the application-area box is shown and checked. The "Code alt" list is
 * filled from the crop list with one entry per distinct code and is kept index-parallel to
 * m_codeAltCodes. Choosing an entry fills in the code, and leaving the code field selects the
 * matching entry. "Codierung" is read from a text file in the master-data folder.
 */
#include "gui/lists/frucht_item.h"

#include "core/base/bytes.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/num_edit.h"
#include "gui/controls/unit_selector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace kw {

namespace {
constexpr int kNameWidth = 25;
constexpr int kShortWidth = 15;

// Only cereals, leaf crops and "Sonstiges" show the application-area box, and only for these does
// Store add 1000 to the code.
bool antragShown(int kategorie)
{
    return kategorie == fkGetreide || kategorie == fkBlattfrucht || kategorie == fkSonstiges;
}
} // namespace

THilfFruchtItem::THilfFruchtItem(QWidget* parent, const toFruchtListe* fruechte)
    : THilfItemDialog(QStringLiteral("Frucht"), parent)
{
    auto* main = new QVBoxLayout(this);

    // Names and units.
    auto* names = new QGridLayout;
    m_name = makeTextEdit(kNameWidth);
    auto* nameLabel = new QLabel(QStringLiteral("&Frucht"), this);
    nameLabel->setBuddy(m_name);
    m_alterName = makeTextEdit(kShortWidth);
    m_eppo = makeTextEdit(kShortWidth);
    names->addWidget(nameLabel, 0, 0);
    names->addWidget(m_name, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("alter Name"), this), 0, 2);
    names->addWidget(m_alterName, 0, 3);
    names->addWidget(new QLabel(QStringLiteral("EPPO Code"), this), 0, 4);
    names->addWidget(m_eppo, 0, 5);
    m_einheit = new TEinheitAuswahl(this);
    // Both unit boxes offer g, kg, dt and eEinh, which einheitChanged couples.
    m_einheit->SetEinheiten({eG, eKg, eDt, eEinh});
    m_einheit->setToolTip(QStringLiteral("Ausaatmenge in"));
    m_preisEinheit = new TEinheitAuswahl(this);
    m_preisEinheit->SetEinheiten({eG, eKg, eDt, eEinh});
    m_preisEinheit->setToolTip(QStringLiteral("Saatgutpreis in"));
    names->addWidget(new QLabel(QStringLiteral("Aussaat in"), this), 1, 0);
    names->addWidget(m_einheit, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    names->addWidget(new QLabel(QStringLiteral("Abrechnung in"), this), 1, 2);
    names->addWidget(m_preisEinheit, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    names->setColumnStretch(1, 2);
    main->addLayout(names);

    auto* middle = new QHBoxLayout;
    // Category and legume.
    auto* katCol = new QVBoxLayout;
    katCol->addWidget(makeRadioBox(QStringLiteral("Kategorie"),
                                   {QStringLiteral("Getreide"), QStringLiteral("Blattfrucht"),
                                    QStringLiteral("Dauerkultur"), QStringLiteral("Gr\u00FCnd\u00FCngung"),
                                    QStringLiteral("Stillegung"), QStringLiteral("Dauergr\u00FCnland"),
                                    QStringLiteral("Sonstiges")},
                                   m_kategorie));
    m_leguminose = new QCheckBox(QStringLiteral("Leguminose"), this);
    katCol->addWidget(m_leguminose);
    // The N fixation row is visible only while Leguminose is checked.
    m_nBindungRow = new QWidget(this);
    auto* nbl = new QHBoxLayout(m_nBindungRow);
    nbl->setContentsMargins(0, 0, 0, 0);
    m_nBindung = makeNumberEdit(1, true, true);
    m_nBindung->setParent(m_nBindungRow);
    m_nBindung->setMinimumWidth(56);
    nbl->addWidget(new QLabel(QStringLiteral("N-Bindung"), m_nBindungRow));
    nbl->addWidget(m_nBindung);
    nbl->addWidget(new QLabel(QStringLiteral("kg/ha"), m_nBindungRow));
    katCol->addWidget(m_nBindungRow);
    katCol->addStretch(1);
    middle->addLayout(katCol);

    auto* right = new QVBoxLayout;
    // Nutrient contents.
    auto* inhalt = new QGroupBox(QStringLiteral("Inhalt kg/dt"), this);
    auto* ig = new QGridLayout(inhalt);
    const QStringList cols{QStringLiteral("N"), QStringLiteral("P2O5"), QStringLiteral("K2O"), QStringLiteral("MgO"),
                           QStringLiteral("S")};
    for (int c = 0; c < 5; ++c)
        ig->addWidget(new QLabel(cols.at(c), inhalt), 0, c + 1, Qt::AlignHCenter);
    ig->addWidget(new QLabel(QStringLiteral("Hauptpflanze"), inhalt), 1, 0);
    ig->addWidget(new QLabel(QStringLiteral("Restpflanze"), inhalt), 2, 0);
    // The range is limited to 0 to 100 with validation on; this is applied to the main and residue
    // contents and to the dry matter value, but not to the return value.
    auto limit = [](TNumEdit* e) {
        e->SetMin(0.0);
        e->SetMax(100.0);
        e->SetValidate(true);
        e->setMinimumWidth(56); // room for "100.00"
        e->setMaximumWidth(70);
    };
    // Load and Store walk EntzugIndex by the same position c, so its order must match these
    // columns: N, P2O5, K2O, MgO, S.
    for (int c = 0; c < 5; ++c) {
        m_haupt[std::size_t(c)] = makeNumberEdit(2, true, true);
        m_neben[std::size_t(c)] = makeNumberEdit(2, true, true);
        limit(m_haupt[std::size_t(c)]);
        limit(m_neben[std::size_t(c)]);
        ig->addWidget(m_haupt[std::size_t(c)], 1, c + 1);
        ig->addWidget(m_neben[std::size_t(c)], 2, c + 1);
    }
    // The return value is stored in slot 12 of the residue contents.
    m_rueckfuhr = makeNumberEdit(2, true, true);
    m_rueckfuhr->setMinimumWidth(56);
    m_rueckfuhr->setMaximumWidth(70);
    ig->addWidget(new QLabel(QStringLiteral("R\u00FCckfuhr"), inhalt), 3, 0);
    ig->addWidget(m_rueckfuhr, 3, 1);
    ig->addWidget(new QLabel(QStringLiteral("Humus-C, kg/dt"), inhalt), 3, 2, 1, 3);
    m_ts = makeNumberEdit(1, false, true);
    limit(m_ts);
    auto* tsRow = new QHBoxLayout;
    tsRow->addWidget(new QLabel(QStringLiteral("N\u00E4hrstoffentzug in kg/ dt Ertrag bei"), inhalt));
    tsRow->addWidget(m_ts);
    tsRow->addWidget(new QLabel(QStringLiteral("% TS"), inhalt));
    tsRow->addStretch(1);
    ig->addLayout(tsRow, 4, 0, 1, 6);
    right->addWidget(inhalt);

    // Nitrogen requirement.
    auto* bedarf = new QGroupBox(QStringLiteral("N-Bedarf"), this);
    auto* bg = new QGridLayout(bedarf);
    m_nBedarf = makeNumberEdit(0, true, true);
    m_niveau = makeNumberEdit(1, true, true);
    bg->addWidget(m_nBedarf, 0, 0);
    bg->addWidget(new QLabel(QStringLiteral("kg/ha bei Basisertrag"), bedarf), 0, 1);
    bg->addWidget(m_niveau, 0, 2);
    bg->addWidget(new QLabel(QStringLiteral("dt/ha"), bedarf), 0, 3);
    // The record holds a single TS value. Load fills both edits from it, and Store writes the
    // standard TS, or the yield TS when the standard is below 0.05.
    m_standardTS = makeNumberEdit(1, false, true);
    m_standardTS->setToolTip(QStringLiteral("f\u00FCr D\u00FCngeplanung"));
    bg->addWidget(new QLabel(QStringLiteral("Standard TS"), bedarf), 1, 1, Qt::AlignRight);
    bg->addWidget(m_standardTS, 1, 2);
    bg->addWidget(new QLabel(QStringLiteral("%"), bedarf), 1, 3);
    auto* anp = new QGroupBox(QStringLiteral("N-Anpassungen"), bedarf);
    auto* ag = new QGridLayout(anp);
    m_stufung = makeNumberEdit(1, true, true);
    m_zuschlag = makeNumberEdit(1, true, true);
    m_abschlag = makeNumberEdit(1, true, true);
    m_nmin = makeNumberEdit(0, true, true);
    m_folgeN = makeNumberEdit(1, true);
    const struct { const char16_t* label; TNumEdit* edit; const char16_t* unit; } rows[] = {
        {u"Stufung", m_stufung, u"dt/ha"}, {u"Zuschlag", m_zuschlag, u"kgN/ha"}, {u"Abschlag", m_abschlag, u"kgN/ha"},
        {u"N-min", m_nmin, u"cm"}, {u"N-Ab Folge", m_folgeN, u"kgN/ha"}};
    int r = 0;
    for (const auto& row : rows) {
        ag->addWidget(new QLabel(QString::fromUtf16(row.label), anp), r, 0);
        ag->addWidget(row.edit, r, 1);
        ag->addWidget(new QLabel(QString::fromUtf16(row.unit), anp), r, 2);
        ++r;
    }
    bg->addWidget(anp, 2, 0, 1, 4);
    right->addWidget(bedarf);
    middle->addLayout(right, 1);

    auto* col3 = new QVBoxLayout;
    auto* humus = new QGroupBox(QStringLiteral("Humus-C"), this);
    auto* hg = new QGridLayout(humus);
    m_humusEntzug = makeNumberEdit(0, true);
    m_haupt2Rest = makeNumberEdit(2, true, true);
    hg->addWidget(new QLabel(QStringLiteral("Entzug"), humus), 0, 0);
    hg->addWidget(m_humusEntzug, 0, 1);
    hg->addWidget(new QLabel(QStringLiteral("kg/ha"), humus), 0, 2);
    hg->addWidget(new QLabel(QStringLiteral("Haupt/Rest"), humus), 1, 0);
    auto* h2r = new QHBoxLayout;
    h2r->addWidget(new QLabel(QStringLiteral("1 : "), humus));
    h2r->addWidget(m_haupt2Rest);
    hg->addLayout(h2r, 1, 1);
    col3->addWidget(humus);

    // Land register.
    auto* flaeche = new QGroupBox(QStringLiteral("Fl\u00E4chenverzeichnis"), this);
    auto* fg = new QGridLayout(flaeche);
    // The code is an integer from 0 to 999; the application-area flag is kept apart as +1000 in
    // the record.
    m_code = makeNumberEdit(0, false, true);
    m_code->SetNumericType(ntInteger);
    m_code->SetDigits(3);
    m_code->SetMin(0);
    m_code->SetMax(999);
    m_code->SetValidate(true);
    m_code->setToolTip(QStringLiteral("f\u00FCr Fl\u00E4chenverzeichnis"));
    m_antrag = new QCheckBox(QStringLiteral("Antragsfl\u00E4che "), flaeche);
    m_antrag->setToolTip(QStringLiteral("Voreinstellung f\u00FCr Fl\u00E4chenverzeichnis"));
    fg->addWidget(new QLabel(QStringLiteral("Code"), flaeche), 0, 0);
    fg->addWidget(m_code, 0, 1);
    fg->addWidget(m_antrag, 0, 2);
    m_codeAlt = new QComboBox(flaeche);
    m_codeAlt->setEditable(true);
    // NoInsert keeps typed text out of the list, so each index still matches m_codeAltCodes.
    m_codeAlt->setInsertPolicy(QComboBox::NoInsert);
    m_codeAlt->setMinimumWidth(150);
    m_codeAlt->lineEdit()->setMaxLength(kNameWidth);
    auto* bez = new QHBoxLayout;
    bez->addWidget(new QLabel(QStringLiteral("Bezeichnung"), flaeche));
    bez->addWidget(new QLabel(QStringLiteral("( Code alt"), flaeche));
    bez->addWidget(m_codeAlt, 1);
    bez->addWidget(new QLabel(QStringLiteral(")"), flaeche));
    fg->addLayout(bez, 1, 0, 1, 3);
    m_codierung = new QComboBox(flaeche);
    m_codierung->setEditable(true);
    m_codierung->setInsertPolicy(QComboBox::NoInsert);
    m_codierung->lineEdit()->setMaxLength(kNameWidth);
    fg->addWidget(new QLabel(QStringLiteral("Codierung"), flaeche), 2, 0);
    fg->addWidget(m_codierung, 2, 1, 1, 2);
    col3->addWidget(flaeche);
    col3->addStretch(1);
    middle->addLayout(col3);
    main->addLayout(middle);
    main->addWidget(makeButtons());

    connect(m_kategorie, &QButtonGroup::idToggled, this, [this](int, bool) { updateKategorie(); });
    connect(m_leguminose, &QCheckBox::toggled, this, [this] { updateKategorie(); });
    // Each box passes its own previous unit, so einheitChanged can tell when a box leaves eEinh.
    connect(m_einheit, &TEinheitAuswahl::EinheitChanged, this,
            [this](int) { einheitChanged(m_einheit, m_preisEinheit, m_lastEinheit); });
    connect(m_preisEinheit, &TEinheitAuswahl::EinheitChanged, this,
            [this](int) { einheitChanged(m_preisEinheit, m_einheit, m_lastPreisEinheit); });
    // activated fires only when the user chooses an entry, so setting the edit text in Load does
    // not overwrite the code.
    connect(m_codeAlt, qOverload<int>(&QComboBox::activated), this, &THilfFruchtItem::designationChosen);

    // When no crop list is given, the program's own crop list is used.
    fillDesignations(fruechte ? *fruechte : FruchtListe());
    fillCodierung();

    // A new crop: cereal, sown in kg, billed in dt, contents at 100 % dry matter.
    m_kategorie->button(fkGetreide)->setChecked(true);
    m_einheit->SetEinheit(eKg);
    m_preisEinheit->SetEinheit(eDt);
    m_lastEinheit = eKg;
    m_lastPreisEinheit = eDt;
    m_ts->SetWert(100.0);
    m_standardTS->SetWert(100.0);
    // The N-min depth of a new crop starts at 90.
    m_nmin->SetWert(90.0);
    updateKategorie();
    finishSetup();
    // Leaving the dry matter field or the code field runs the matching handler through
    // eventFilter.
    m_ts->installEventFilter(this);
    m_code->installEventFilter(this);
}

QString THilfFruchtItem::nameForOkRule() const { return m_name->text(); }

bool THilfFruchtItem::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_ts)
            TSVerlassen();
        else if (watched == m_code)
            CodeVerlassen();
    }
    // The focus-out event is still passed on after the handler runs.
    return THilfItemDialog::eventFilter(watched, event);
}

void THilfFruchtItem::fillDesignations(const toFruchtListe& fruechte)
{
    m_codeAlt->clear();
    m_codeAltCodes.clear();
    for (int i = 0; i < fruechte.Count(); ++i) {
        const toFRT* f = fruechte.at(i);
        const int code = f->Fruchtcode();
        // Code 0 is skipped, and for a repeated code the first crop's CodeAlt wins. Example: codes
        // 115, 115, 0, 1115 give two entries, 115 and 1115.
        if (code == 0 || std::find(m_codeAltCodes.begin(), m_codeAltCodes.end(), code) != m_codeAltCodes.end())
            continue;
        m_codeAltCodes.push_back(code);
        m_codeAlt->addItem(f->CodeAlt());
    }
    // Nothing is selected until the user chooses or CodeVerlassen finds a match.
    m_codeAlt->setCurrentIndex(-1);
}

void THilfFruchtItem::fillCodierung()
{
    m_codierung->clear();
    const QString dir = programSettings().HilfslistenDir;
    // A missing folder, a missing file or a failed open leaves the list empty.
    if (dir.isEmpty())
        return;
    const QString path = findFileInDir(dir, QStringLiteral("Fruchtcodierung.txt"));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = f.readAll();
    const QList<QByteArray> lines = data.split('\n');
    // Lines end at \n, any trailing \r is removed, blank lines are skipped, and the rest is
    // decoded by fromCp1252.
    for (QByteArray line : lines) {
        while (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            m_codierung->addItem(fromCp1252(line));
    }
    m_codierung->setCurrentIndex(-1);
}

void THilfFruchtItem::updateKategorie()
{
    const int kat = m_kategorie->checkedId();
    // A cereal only disables the legume box. Its check state is kept, and the N fixation row
    // follows the check alone.
    m_leguminose->setEnabled(kat != fkGetreide);
    m_nBindungRow->setVisible(m_leguminose->isChecked());
    m_antrag->setVisible(antragShown(kat));
}

void THilfFruchtItem::einheitChanged(TEinheitAuswahl* changed, TEinheitAuswahl* other, int previous)
{
    const int now = changed->Einheit();
    // Example: switching the sowing unit to eEinh forces the billing unit to eEinh. Switching it
    // back from eEinh to kg while the billing unit is still eEinh sets the billing unit to kg as
    // well. Any other change leaves the other box alone.
    if (now == eEinh)
        other->SetEinheit(eEinh);
    else if (previous == eEinh && other->Einheit() == eEinh)
        other->SetEinheit(now);
    // Both previous units are refreshed from the boxes, because the other box may have changed
    // too.
    m_lastEinheit = m_einheit->Einheit();
    m_lastPreisEinheit = m_preisEinheit->Einheit();
}

void THilfFruchtItem::designationChosen(int index)
{
    if (index < 0 || index >= int(m_codeAltCodes.size()))
        return;
    // % 1000 drops the application-area flag: 1115 becomes 115.
    m_code->SetWert(m_codeAltCodes[std::size_t(index)] % 1000);
}

void THilfFruchtItem::TSVerlassen()
{
    // A standard TS below 0.05 counts as empty and takes the yield TS.
    if (m_standardTS->Wert() < 0.05)
        m_standardTS->SetWert(m_ts->Wert());
}

void THilfFruchtItem::CodeVerlassen()
{
    const int code = m_code->AsInteger();
    // The first designation whose code modulo 1000 matches is selected; if none matches, the
    // selection is left as it is. Codes 115 and 1115 both match 115.
    for (std::size_t i = 0; i < m_codeAltCodes.size(); ++i) {
        if (m_codeAltCodes[i] % 1000 == code) {
            m_codeAlt->setCurrentIndex(int(i));
            return;
        }
    }
}

void THilfFruchtItem::Load(const toFRT& entry)
{
    m_name->setText(entry.Name());
    m_alterName->setText(entry.AlterName());
    m_eppo->setText(entry.EPPO());
    m_einheit->SetEinheit(entry.Einheit());
    m_preisEinheit->SetEinheit(entry.PreisEinheit());
    // The previous units are set from the loaded values, so the first change by the user compares
    // against them.
    m_lastEinheit = m_einheit->Einheit();
    m_lastPreisEinheit = m_preisEinheit->Einheit();
    // A category without a button leaves the previous choice checked.
    if (QAbstractButton* b = m_kategorie->button(entry.Kategorie()))
        b->setChecked(true);
    m_leguminose->setChecked(entry.Leguminose());
    m_nBindung->SetWert(entry.NBindung());
    for (std::size_t c = 0; c < EntzugIndex.size(); ++c) {
        m_haupt[c]->SetWert(entry.EntzugHaupt(EntzugIndex[c]));
        m_neben[c]->SetWert(entry.EntzugNeben(EntzugIndex[c]));
    }
    m_rueckfuhr->SetWert(entry.EntzugNeben(12));
    m_ts->SetWert(entry.TS());
    m_standardTS->SetWert(entry.TS());
    m_nBedarf->SetWert(entry.NBedarf());
    m_niveau->SetWert(entry.Niveau());
    m_stufung->SetWert(entry.ErtragStep());
    m_zuschlag->SetWert(entry.ErtragNZu());
    m_abschlag->SetWert(entry.ErtragNAb());
    m_nmin->SetWert(entry.NminTiefe());
    m_folgeN->SetWert(entry.FolgeNAbzug());
    m_humusEntzug->SetWert(entry.HumusEntzug());
    m_haupt2Rest->SetWert(double(entry.Haupt2Rest()));
    // Codes above 999 carry the application-area flag: 1115 checks the box and shows 115.
    m_antrag->setChecked(entry.Fruchtcode() > 999);
    m_code->SetWert(entry.Fruchtcode() % 1000);
    m_codeAlt->setCurrentIndex(-1);
    // The stored designation is shown as edit text even when it is not in the list.
    m_codeAlt->setEditText(entry.CodeAlt());
    // findText gives -1 for an unlisted value, and the edit text then still shows it.
    m_codierung->setCurrentIndex(m_codierung->findText(entry.Codierung()));
    m_codierung->setEditText(entry.Codierung());
    updateKategorie();
}

void THilfFruchtItem::Store(toFRT& entry) const
{
    entry.setArt(hFrucht);
    entry.setName(fieldText(m_name, kNameWidth));
    entry.setAlterName(fieldText(m_alterName, kShortWidth));
    entry.setEPPO(fieldText(m_eppo, kShortWidth));
    entry.setEinheit(std::uint8_t(m_einheit->Einheit()));
    entry.setPreisEinheit(std::uint8_t(m_preisEinheit->Einheit()));
    // With no category checked, checkedId gives -1, which is stored as 0.
    const int kat = std::max(0, m_kategorie->checkedId());
    entry.setKategorie(std::uint8_t(kat));
    entry.setLeguminose(m_leguminose->isChecked());
    entry.setNBindung(m_nBindung->Wert());
    for (std::size_t c = 0; c < EntzugIndex.size(); ++c) {
        entry.setEntzugHaupt(EntzugIndex[c], m_haupt[c]->Wert());
        entry.setEntzugNeben(EntzugIndex[c], m_neben[c]->Wert());
    }
    entry.setEntzugNeben(12, m_rueckfuhr->Wert());
    // Example: a yield TS of 86 with an empty standard TS stores 86.
    const double standard = m_standardTS->Wert() < 0.05 ? m_ts->Wert() : m_standardTS->Wert();
    entry.setTS(standard);
    entry.setNBedarf(m_nBedarf->Wert());
    entry.setNiveau(m_niveau->Wert());
    entry.setErtragStep(m_stufung->Wert());
    entry.setErtragNZu(m_zuschlag->Wert());
    entry.setErtragNAb(m_abschlag->Wert());
    entry.setNminTiefe(m_nmin->Wert());
    entry.setFolgeNAbzug(m_folgeN->Wert());
    // Humus removal is rounded to the nearest whole number for the 16-bit field.
    entry.setHumusEntzug(std::int16_t(std::lround(m_humusEntzug->Wert())));
    entry.setHaupt2Rest(float(m_haupt2Rest->Wert()));
    const int code = std::clamp(int(m_code->AsInteger()), 0, 999);
    // Example: code 115 with the box checked stores 1115 for a cereal, but 115 for a permanent
    // crop, whose box is hidden.
    entry.setFruchtcode(std::uint16_t(code + (antragShown(kat) && m_antrag->isChecked() ? 1000 : 0)));
    // The designation and coding are trimmed and cut to 25 characters.
    entry.setCodeAlt(m_codeAlt->currentText().trimmed().left(kNameWidth));
    entry.setCodierung(m_codierung->currentText().trimmed().left(kNameWidth));
}

} // namespace kw
