/*
 * Drives the quick entry bar that records one operation without its dialog. start fills the entry
 * box from the master list of the row's kind and the machine box from MaschinenListe, each with a
 * leading empty item, so box index i maps to m_entries[i - 1] or m_machines[i - 1]. The event
 * filter moves focus through the six inputs on Enter and emits finished. The owner then asks
 * problem() for a message and result() for the record, which starts from the chosen list entry and
 * is overridden by what was typed.
 */
#include "gui/fieldcard/schlageingabe_quick.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fieldcard/operation_calc.h"
#include "core/lists/hilfslisten.h"
#include "core/store/operation.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace kw {

namespace {
// Picks the master list offered for a kind; aGRD and aGRD3 share one list, and any kind not named
// here falls back to MaschinenListe.
const toHilfsliste& listOfKind(int kind)
{
    switch (kind) {
    case aGRD:
    case aGRD3:
        return DuengerListe();
    case aSAT:
    case aERN:
        return FruchtListe();
    case aPFS:
        return PflanzenschutzListe();
    case aSON:
        return SonstigesListe();
    default:
        return MaschinenListe();
    }
}

QString entryName(const tOBaseListe& e)
{
    // Machine entries are listed under EigenerName; all other entries under Name.
    if (const auto* m = dynamic_cast<const toMAS*>(&e))
        return m->EigenerName();
    return e.Name();
}
} // namespace

TSchlagQuickBar::TSchlagQuickBar(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 1, 2, 1);
    lay->setSpacing(4);
    m_date = new QLineEdit(this);
    m_date->setPlaceholderText(QStringLiteral("Datum"));
    m_date->setMaxLength(10);
    m_date->setFixedWidth(80);
    m_entry = new QComboBox(this);
    m_entry->setMinimumWidth(160);
    m_amount = new QLineEdit(this);
    m_amount->setPlaceholderText(QStringLiteral("Menge"));
    m_amount->setFixedWidth(70);
    m_amountUnit = new QLabel(this);
    m_price = new QLineEdit(this);
    m_price->setPlaceholderText(QStringLiteral("Preis"));
    m_price->setFixedWidth(70);
    m_priceUnit = new QLabel(this);
    m_time = new QLineEdit(this);
    m_time->setPlaceholderText(QStringLiteral("Zeit"));
    m_time->setFixedWidth(50);
    m_machine = new QComboBox(this);
    m_machine->setMinimumWidth(130);
    lay->addWidget(m_date);
    lay->addWidget(m_entry);
    lay->addWidget(m_amount);
    lay->addWidget(m_amountUnit);
    lay->addWidget(m_price);
    lay->addWidget(m_priceUnit);
    lay->addWidget(m_time);
    lay->addWidget(m_machine);
    lay->addStretch(1);
    // Every input gets this bar as its event filter, so Enter and Escape are handled here
    // whichever field has focus.
    for (QWidget* w : order())
        w->installEventFilter(this);
    connect(m_entry, &QComboBox::currentIndexChanged, this, &TSchlagQuickBar::entryChosen);
    // The bar stays hidden until its owner shows it; start only fills it.
    hide();
}

std::vector<QWidget*> TSchlagQuickBar::order() const
{
    return {m_date, m_entry, m_amount, m_price, m_time, m_machine};
}

void TSchlagQuickBar::start(int kind, int year, const QString& firstText)
{
    m_kind = kind;
    m_year = year;
    m_entries.clear();
    m_machines.clear();
    // Without the blocker, clearing and refilling the box would fire entryChosen while m_entries
    // is half rebuilt.
    QSignalBlocker block(m_entry);
    m_entry->clear();
    // The empty item at index 0 stands for "nothing chosen"; hasEntry and result rely on it.
    m_entry->addItem(QString());
    for (const auto& e : listOfKind(kind)) {
        // Inactive entries are left out of both the box and m_entries, keeping the two in step.
        if (!e->Aktiv())
            continue;
        m_entries.push_back(e.get());
        m_entry->addItem(entryName(*e));
    }
    m_machine->clear();
    m_machine->addItem(QString());
    for (const auto& e : MaschinenListe()) {
        if (!e->Aktiv())
            continue;
        m_machines.push_back(static_cast<const toMAS*>(e.get()));
        m_machine->addItem(static_cast<const toMAS*>(e.get())->Maschine());
    }
    m_date->setText(firstText);
    m_amount->clear();
    m_price->clear();
    m_time->clear();
    m_amountUnit->clear();
    m_priceUnit->clear();
    m_date->setFocus();
    // The cursor goes after the typed first character so the user keeps typing the date.
    m_date->setCursorPosition(m_date->text().size());
}

void TSchlagQuickBar::entryChosen(int index)
{
    // Index 0 is the empty item and -1 a cleared box; either clears the unit labels.
    if (index <= 0 || index > int(m_entries.size())) {
        m_amountUnit->clear();
        m_priceUnit->clear();
        return;
    }
    const tOBaseListe& e = *m_entries[std::size_t(index - 1)];
    m_amountUnit->setText(unitShortName(e.Einheit()));
    m_priceUnit->setText(CurrencySymbol() + QLatin1Char('/') + unitShortName(e.PreisEinheit()));
    // A price the user already typed is kept; the list price fills only an empty field and only
    // when nonzero, e.g. 12.5 shows as "12.50".
    if (m_price->text().trimmed().isEmpty() && e.Preis() != 0)
        m_price->setText(QString::number(e.Preis(), 'f', 2));
}

bool TSchlagQuickBar::parseNumber(const QString& text, double& value)
{
    QString t = text.trimmed();
    // Accepts a decimal comma: " 1,5 " becomes "1.5" and reads as 1.5; empty text counts as 0 and
    // succeeds, while negative, infinite or non-numeric text fails.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value) && value >= 0;
}

bool TSchlagQuickBar::parseTime(const QString& text, int& hours, int& minutes)
{
    const QString t = text.trimmed();
    hours = minutes = 0;
    if (t.isEmpty())
        return true;
    if (t.contains(QLatin1Char(':'))) {
        const QStringList p = t.split(QLatin1Char(':'));
        bool ok1 = false, ok2 = false;
        // Only text with exactly one colon is read this way; "1:2:3" fails.
        if (p.size() != 2)
            return false;
        // An empty hour part counts as 0, so ":45" reads as 0 h 45 min; an empty minute part fails
        // toInt, so "2:" is rejected.
        hours = p[0].trimmed().isEmpty() ? 0 : p[0].toInt(&ok1);
        if (p[0].trimmed().isEmpty())
            ok1 = true;
        minutes = p[1].toInt(&ok2);
        // The 255 hour ceiling keeps hours within the uint8 that result stores them in.
        return ok1 && ok2 && hours >= 0 && hours <= 255 && minutes >= 0 && minutes < 60;
    }
    double h = 0;
    if (!parseNumber(t, h))
        return false;
    // Decimal hours are rounded to whole minutes: "2.5" gives 150 min, so 2 h 30; "0.01" gives
    // 0.6, rounded to 1 min.
    const long long m = std::llround(h * 60);
    hours = int(m / 60);
    minutes = int(m % 60);
    return hours <= 255;
}

double TSchlagQuickBar::dateValue() const
{
    QString t = m_date->text();
    const PackedDate p = ParsePackedDate(t);
    // An unparsable date returns 0, which problem reports as invalid.
    return p.isEmpty() ? 0.0 : PackedToDate(p);
}

QString TSchlagQuickBar::problem() const
{
    // With no entry chosen nothing is checked; result then returns nullptr anyway.
    if (!hasEntry())
        return {};
    const double d = dateValue();
    // Checks run in field order and the first failure is the message; dateProblem also checks the
    // date against the harvest year.
    if (d <= 0)
        return QStringLiteral("Bitte geben Sie ein gültiges Datum ein.");
    const QString dp = dateProblem(DoubleToDate(d), m_year);
    if (!dp.isEmpty())
        return dp;
    double v = 0;
    if (!parseNumber(m_amount->text(), v))
        return QStringLiteral("Die Menge \"%1\" ist keine gültige Zahl.").arg(m_amount->text());
    if (!parseNumber(m_price->text(), v))
        return QStringLiteral("Der Preis \"%1\" ist keine gültige Zahl.").arg(m_price->text());
    int h = 0, m = 0;
    if (!parseTime(m_time->text(), h, m))
        return QStringLiteral("Die Zeit \"%1\" ist keine gültige Arbeitszeit (Stunden:Minuten).").arg(m_time->text());
    return {};
}

bool TSchlagQuickBar::hasEntry() const { return m_entry->currentIndex() > 0; }

std::unique_ptr<toArb> TSchlagQuickBar::result(int schlagNr, int teil, int year) const
{
    const int index = m_entry->currentIndex();
    // Repeats the checks of problem so an unsound bar never yields a record.
    if (index <= 0 || index > int(m_entries.size()) || !problem().isEmpty())
        return nullptr;
    // aGRD3 records are stored with kind aGRD.
    const int kind = m_kind == aGRD3 ? aGRD : m_kind;
    auto rec = std::make_unique<toArb>(kind, false, teil, schlagNr, year);
    // The list entry fills the record first; the typed values below overwrite what it set.
    m_entries[std::size_t(index - 1)]->CopyToArbeit(*rec, true);
    rec->SetKind(kind);
    // What the user typed wins over the list's values.
    rec->setDatum(dateValue());
    double amount = 0, price = 0;
    // Return values are ignored because problem() already accepted these texts; an empty amount
    // stores 0.
    parseNumber(m_amount->text(), amount);
    parseNumber(m_price->text(), price);
    rec->setMenge(amount);
    // An empty price field leaves the price the list entry copied in.
    if (!m_price->text().trimmed().isEmpty())
        rec->setPreis(price);
    int h = 0, m = 0;
    parseTime(m_time->text(), h, m);
    rec->setStunden(std::uint8_t(h));
    rec->setMinuten(std::uint8_t(m));
    const int mi = m_machine->currentIndex();
    // The chosen machine is copied after the typed values, so it writes last.
    if (mi > 0 && mi <= int(m_machines.size()))
        m_machines[std::size_t(mi - 1)]->CopyToArbeit(*rec, true);
    // An aBBA record still without a name takes the machine's name.
    if (kind == aBBA && rec->Bezeichnung().isEmpty())
        rec->setBezeichnung(rec->Maschine());
    rec->setBelegt(true);
    rec->setZeilentyp(0);
    // newGruppe gives the record a pass key of its own, so it forms a pass by itself.
    rec->setGruppe(newGruppe());
    return rec;
}

bool TSchlagQuickBar::eventFilter(QObject* watched, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Escape abandons the entry and the key is consumed.
        if (k->key() == Qt::Key_Escape) {
            Q_EMIT finished(false);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            const auto o = order();
            for (std::size_t i = 0; i < o.size(); ++i) {
                if (o[i] != watched)
                    continue;
                // Enter moves focus to the next input of order(); on the machine box, the last
                // one, it commits instead.
                if (i + 1 < o.size())
                    o[i + 1]->setFocus();
                else
                    Q_EMIT finished(true);
                return true;
            }
        }
    }
    // Other keys and events pass through unchanged.
    return QFrame::eventFilter(watched, ev);
}

} // namespace kw
