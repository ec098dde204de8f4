/*
 * Edits the shares of one field as a working copy. SetSchlag clones the field's shares and
 * remembers its year, number and part. Insert, Delete and SetOrder change only that copy.
 * Abspeichern checks the sum against the field's area through Pruefen, asks the caller, and then
 * Uebernehmen replaces the stored field's shares with clones, sets its area and saves the year.
 * The free functions check one parcel's areas against all shares of a year.
 */
#include "core/land/flurstueck_liste_daten.h"

#include "core/base/log.h"
#include "core/store/multi_year_store.h"

#include <algorithm>
#include <cmath>

namespace kw {

TFlurStueckListeDaten::TFlurStueckListeDaten() = default;
TFlurStueckListeDaten::~TFlurStueckListeDaten() = default;

// Earlier rows are dropped. The rows are clones, so edits leave the field untouched until
// Uebernehmen.
void TFlurStueckListeDaten::SetSchlag(const TSchlag5& field)
{
    rows_.clear();
    jahr_ = field.Erntejahr();
    schlagNr_ = field.SchlagNr();
    teil_ = field.Teil();
    name_ = field.Name();
    flaeche_ = std::isfinite(field.Flaeche()) ? field.Flaeche() : 0.0;
    for (const auto& s : field.Fluren)
        rows_.push_back(s->Clone());
}

// Compares pointers by identity and returns -1 when the pointer is not one of the rows.
int TFlurStueckListeDaten::IndexOf(const toFlur* share) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == share)
            return int(i);
    return -1;
}

toFlur* TFlurStueckListeDaten::Insert(int index, std::unique_ptr<toFlur> share)
{
    // An index below 0 inserts at the front, and one past Count appends.
    index = std::clamp(index, 0, Count());
    toFlur* p = share.get();
    rows_.insert(rows_.begin() + index, std::move(share));
    return p;
}

void TFlurStueckListeDaten::Delete(int index)
{
    // An out-of-range index is ignored.
    if (index >= 0 && index < Count())
        rows_.erase(rows_.begin() + index);
}

// Rows named in order move first, in that order. A pointer that is unknown, null or repeated finds
// no row or only an emptied slot and is skipped. The rows not named follow in their previous
// order, so no row is lost.
void TFlurStueckListeDaten::SetOrder(const std::vector<toFlur*>& order)
{
    std::vector<std::unique_ptr<toFlur>> sorted;
    for (toFlur* s : order) {
        const int i = IndexOf(s);
        if (i >= 0 && rows_[std::size_t(i)])
            sorted.push_back(std::move(rows_[std::size_t(i)]));
    }
    for (auto& r : rows_)
        if (r)
            sorted.push_back(std::move(r));
    rows_ = std::move(sorted);
}

// Sums the used area of every row and skips non-finite values. The result becomes the field's area
// in Uebernehmen.
double TFlurStueckListeDaten::haSumme() const
{
    LogDetail(QStringLiteral("[Flurstueckliste]  haSumme"));
    double sum = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        LogDetail(QStringLiteral("haIndex %1").arg(i + 1));
        const double f = rows_[i]->Flaeche();
        if (std::isfinite(f))
            sum += f;
    }
    LogDetail(QStringLiteral("[Flurstueckliste] ") + QString::asprintf("genutzt %9.4f ha", sum));
    return sum;
}

// The new share carries the field's year, part and number. When rows exist, it copies Gemarkung,
// Flur and Feldblock from the last row. An empty list yields a blank share.
std::unique_ptr<toFlur> TFlurStueckListeDaten::NeuFuerLeerzeile() const
{
    auto s = std::make_unique<toFlur>(jahr_, teil_, schlagNr_);
    if (!rows_.empty()) {
        const toFlur& above = *rows_.back();
        s->setGemarkung(above.Gemarkung());
        s->setFlur(above.Flur());
        s->setFeldblock(above.Feldblock());
        // A negative remainder is no area to propose.
        const double rest = Restflaeche();
        if (rest > 0) {
            s->setGesamtFlaeche(rest);
            s->setFlaeche(rest);
        }
    }
    return s;
}

// This differs from NeuFuerLeerzeile: Feldblock and Gemarkung come from the first row, Flur is not
// copied, and both are set only when Restflaeche() is positive. The area is proposed even without
// rows.
std::unique_ptr<toFlur> TFlurStueckListeDaten::NeuZumEinfuegen() const
{
    auto s = std::make_unique<toFlur>(jahr_, teil_, schlagNr_);
    const double rest = Restflaeche();
    if (rest > 0) {
        s->setGesamtFlaeche(rest);
        s->setFlaeche(rest);
        if (!rows_.empty()) {
            s->setFeldblock(rows_.front()->Feldblock());
            s->setGemarkung(rows_.front()->Gemarkung());
        }
    }
    return s;
}

// Table drops the last two columns, Pacht and Verpächter, when no row is rented.
const std::vector<LandColumn>& TFlurStueckListeDaten::Columns()
{
    static const std::vector<LandColumn> kCols = {
        {QStringLiteral("Gemarkung"), 110, false}, {QStringLiteral("Flur"), 50, false},
        {QStringLiteral("Flurstück"), 70, false},  {QStringLiteral("Feldblock"), 110, false},
        {QStringLiteral("gesamt ha"), 100, true},  {QStringLiteral("genutzt ha"), 100, true},
        {QStringLiteral("LE-Art"), 50, true},      {QStringLiteral("LandEl. ha"), 100, true},
        {QStringLiteral("Pacht"), 50, false},      {QStringLiteral("Verpächter"), 110, false},
    };
    return kCols;
}

// For a landscape element, the used-area cell stays empty and the type and element area are
// filled. Otherwise the used area is filled and both element cells stay empty. "%2d" followed by
// trimming yields the plain number.
QStringList TFlurStueckListeDaten::Cells(const toFlur& s, int d)
{
    QStringList c;
    c << s.Gemarkung() << s.Flur() << s.Flurstueck() << s.Feldblock() << AreaText(s.GesamtFlaeche(), d);
    if (s.LEArt() != 0)
        c << QString() << QString::asprintf("%2d", int(s.LEArt())).trimmed() << AreaText(s.LEFlaeche(), d);
    else
        c << AreaText(s.Flaeche(), d) << QString() << QString();
    if (s.Pachtflaeche())
        c << QStringLiteral("X") << s.Verpaechter();
    else
        c << QString() << QString();
    return c;
}

bool TFlurStueckListeDaten::PachtSichtbar() const
{
    return std::any_of(rows_.begin(), rows_.end(), [](const auto& s) { return s->Pachtflaeche(); });
}

int TFlurStueckListeDaten::Compare(const QStringList& a, const QStringList& b, int col, bool numeric)
{
    if (col < 0 || col >= a.size() || col >= b.size())
        return 0;
    // Areas and the element type by value, so 4 ha come before 10 ha in both sort modes.
    if (col >= 4 && col <= 7)
        return CompareCellNumbers(a[col], b[col]);
    // Only Flurstück and Feldblock get padding here, not Flur.
    const bool pad = col >= 2 && col <= 3 && numeric;
    return CompareCellTexts(a[col], b[col], pad);
}

// The ten cells of each row are cut to the same n as the columns.
LandTable TFlurStueckListeDaten::Table(int d) const
{
    LandTable t;
    t.title = QStringLiteral("Eingabe Flurstücke");
    const bool pacht = PachtSichtbar();
    const int n = pacht ? kColumnCount : kColumnCount - 2;
    for (int k = 0; k < n; ++k)
        t.columns.push_back(Columns()[std::size_t(k)]);
    for (const auto& s : rows_)
        t.rows << Cells(*s, d).mid(0, n);
    return t;
}

TFlurStueckListeDaten::Frage TFlurStueckListeDaten::Pruefen() const
{
    // Without any share there is nothing to square the area with; the field keeps its area.
    if (rows_.empty())
        return Frage::Keine;
    const double rest = Restflaeche();
    LogDetail(QString::asprintf("  Restfläche = %7.4f ha", rest));
    // Within plus or minus kToleranz of Restflaeche() no question is asked.
    if (rest > kToleranz)
        return Frage::ZuWenig;
    if (rest < -kToleranz)
        return Frage::ZuViel;
    return Frage::Keine;
}

// Frage::Keine has no text and yields an empty string.
QString TFlurStueckListeDaten::FrageText(Frage f)
{
    switch (f) {
    case Frage::ZuWenig:
        return QStringLiteral("Die Summe der Flurstücksflächen erreicht nicht die angegebene\r\nSchlagfläche! Wird kein "
                              "weiters Flurstück eingetragen, so wird\r\ndie Schlagfläche angepaßt!\r\nSoll ein weiters "
                              "Flurstück eingegeben werden?");
    case Frage::ZuViel:
        return QStringLiteral("Die Summe der Flurstücksflächen übersteigt die angegebene\r\nSchlagfläche! Wird kein "
                              "Korrektur der Flurstück vorgenommen, so wird\r\ndie Schlagfläche angepaßt!\r\nSollen "
                              "Flurstücksflächen korrigiert werden?");
    case Frage::Keine:
        break;
    }
    return QString();
}

// The field is searched again by number and part. When the year or the field is gone, the store is
// left unchanged and SchlagFehlt is returned with a message.
TFlurStueckListeDaten::Ergebnis TFlurStueckListeDaten::Uebernehmen(tGesamt_Schlagdaten& store, QString* fehler)
{
    LogAblauf(QStringLiteral("[Flurenliste] Abspeichern"));
    TOSchlaege* year = store.GetYear(jahr_);
    const int idx = year ? year->FindIndex(schlagNr_, teil_) : -1;
    if (idx < 0) {
        const QString text = QStringLiteral("Der Schlag %1 (%2/%3) ist im Erntejahr %4 nicht mehr vorhanden. Die "
                                            "Flurstücke wurden nicht gespeichert.")
                                 .arg(name_)
                                 .arg(schlagNr_)
                                 .arg(teil_)
                                 .arg(jahr_);
        LogError(QStringLiteral("[Flurenliste] Abspeichern: Schlag %1/%2 im Jahr %3 nicht gefunden").arg(schlagNr_).arg(teil_).arg(jahr_));
        if (fehler)
            *fehler = text;
        return Ergebnis::SchlagFehlt;
    }
    TSchlag5& target = *year->at(idx);
    // With no rows the field keeps its area; otherwise the area becomes the sum of the rows.
    const double flaeche = rows_.empty() ? target.Flaeche() : haSumme();
    try {
        while (target.Fluren.Count() > 0)
            target.Fluren.Delete(0);
        for (const auto& s : rows_) {
            auto c = s->Clone();
            // Each clone's keys are reset to the target field's number, part and year.
            c->SetKeys(target.SchlagNr(), target.Teil(), target.Erntejahr());
            target.Fluren.Add(std::move(c));
        }
        target.setFlaeche(flaeche);
    } catch (const std::exception& e) {
        // After an exception the year is still marked changed and the save still runs.
        LogError(QStringLiteral("Flurkopie_Zurückschreiben ") + QString::fromLocal8Bit(e.what()));
    }
    year->Geaendert = true;
    year->AllParcels();
    store.AllParcels();
    if (!store.SaveYear(jahr_)) {
        if (fehler)
            *fehler = QStringLiteral("Fehler beim Speichern des Erntejahres %1").arg(jahr_);
        return Ergebnis::SpeichernFehlgeschlagen;
    }
    // flaeche_ follows the stored area only after a successful save.
    flaeche_ = flaeche;
    return Ergebnis::Gespeichert;
}

// frage receives the check result whether or not anything is saved. With a question and an answer
// other than Nein, nothing is written and WeiterBearbeiten is returned. With no ask function, the
// copy is always saved.
TFlurStueckListeDaten::Ergebnis TFlurStueckListeDaten::Abspeichern(tGesamt_Schlagdaten& store, const std::function<Antwort(Frage)>& ask,
                                                                  Frage* frage, QString* fehler)
{
    const Frage f = Pruefen();
    if (frage)
        *frage = f;
    if (f != Frage::Keine && ask && ask(f) != Antwort::Nein)
        return Ergebnis::WeiterBearbeiten;
    return Uebernehmen(store, fehler);
}

// Trimmed inputs are compared with the stored texts as they are. The function counts the matching
// shares, sums their finite used areas, and flags any total that differs from e.Gesamt by more
// than kToleranz.
FlaechenpruefungErgebnis Flaechenpruefung(const std::vector<toFlur*>& jahresFluren, const FlurEingabe& e)
{
    LogCall(QStringLiteral("[Fluritem] Flächenprüfung"));
    FlaechenpruefungErgebnis r;
    const QString gem = e.Gemarkung.trimmed();
    const QString flur = e.Flur.trimmed();
    const QString fst = e.Flurstueck.trimmed();
    for (std::size_t i = 0; i < jahresFluren.size(); ++i) {
        LogDetail(QStringLiteral(" While Index = %1").arg(i));
        const toFlur* s = jahresFluren[i];
        if (!s || s->Gemarkung() != gem || s->Flur() != flur || s->Flurstueck() != fst)
            continue;
        ++r.Treffer;
        if (std::isfinite(s->Flaeche()))
            r.GenutztSumme += s->Flaeche();
        if (std::fabs(s->GesamtFlaeche() - e.Gesamt) > TFlurStueckListeDaten::kToleranz)
            r.GesamtAbweichend = true;
    }
    // The mismatch becomes a warning only for a new share or when more than one share matched.
    if (r.GesamtAbweichend && (e.Neu || r.Treffer > 1)) {
        r.Warnung = QStringLiteral("Die angegebene Gesamtfläche zu diesem Flurstück stimmt nicht mit\n\rAngaben zu dem "
                                   "betreffenden Flurstück innerhalb der Flurverwaltung überein!\n\rBitte überprüffen Sie "
                                   "die Angaben");
        LogDetail(QStringLiteral("Unterschiedliche Flurstücksgrößen zu geringe Flurstücksfläche"));
    }
    // A new share adds its used and element area to the sum. An edited one replaces AlteFlaeche
    // with Genutzt, without element area. For example, matches summing 1.5 ha that include an old
    // 0.5 ha, edited to 0.7 ha, give 1.7 ha, which is then compared with the total.
    r.ImGebrauch = e.Neu ? r.GenutztSumme + e.Genutzt + e.LEFlaeche : r.GenutztSumme + e.Genutzt - e.AlteFlaeche;
    if (r.ImGebrauch - e.Gesamt > TFlurStueckListeDaten::kToleranz) {
        r.Fehler = QStringLiteral("Die Summe aller Flurstücksteile dieses Flurstücks von ") + QString::asprintf("%8.4f", r.ImGebrauch)
            + QStringLiteral(" ha übersteigt die angegebene Gesamtgröße des Flurstücks.");
        LogDetail(QStringLiteral(" zu hohe Flurstücksfläche"));
    }
    return r;
}

// Returns false only when used plus element area exceed the total by more than 0.0001 ha. For
// example, 2.0, 1.5 and 0.5 gives 0 and passes, while 2.0, 1.6 and 0.5 gives -0.1 and fails.
bool FlaechenSchluessig(double gesamt, double genutzt, double leFlaeche)
{
    return !(gesamt - genutzt - leFlaeche < -0.0001);
}

QString FlaechenSchluessigFehler()
{
    return QStringLiteral("Die Flächen von Genutzter Fläche und Fläche von Landschaftselementen übersteigt die Gesamtfläche");
}

// When several shares match, the last one's total wins; with no match the result is nullopt.
std::optional<double> GesamtflaecheImJahr(const std::vector<toFlur*>& jahresFluren, const QString& gemarkung,
                                          const QString& flur, const QString& flurstueck)
{
    std::optional<double> total;
    const QString g = gemarkung.trimmed(), f = flur.trimmed(), s = flurstueck.trimmed();
    for (const toFlur* x : jahresFluren)
        if (x && x->Gemarkung() == g && x->Flur() == f && x->Flurstueck() == s)
            total = x->GesamtFlaeche();
    return total;
}

} // namespace kw
