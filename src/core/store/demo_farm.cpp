/*
 * Builds the demo farm in memory and writes it to a folder. FillDemoFarm walks each demo year and
 * each row of the field table. For each field it sets master and soil data and lets arableSeason
 * or grasslandSeason add a season of operations through a Builder. It then adds one parcel share
 * and regroups the operations by kind. WriteDemoFarm refuses folders that already hold field
 * files, fills a store, writes each year's files and rectangular boundaries, and then calls
 * WriteDemoPlans for the fertiliser plans. One seeded generator drives every random value, so the
 * farm comes out the same as long as the calls keep their order.
 */
#include "core/store/demo_farm.h"

#include "core/base/file_io.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/duenge_plan.h"
#include "core/fieldcard/operation_calc.h"
#include "core/geo/field_boundaries.h"
#include "core/lists/demo_lists.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"
#include "core/store/year_files.h"

#include <QDir>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// One row of the field table. The lessor and rent are used only when leased is true.
struct DemoField {
    const char* name;
    double area;
    int nutzung; // 0 arable, 1 grassland
    const char* soil;
    int ackerzahl;
    int krume;
    int hof; // 1/100 km
    const char* gemarkung;
    const char* flur;
    const char* flurstueck;
    // Size of the whole parcel. Where it exceeds area by more than 0.2, FillDemoFarm gives the
    // share LEArt 1 and LEFlaeche 0.2.
    double parcelTotal;
    bool leased;
    const char* lessor;
    double rent;
};

// Twelve rows. Row index i becomes field number i + 1 and displayed number 101 + i. The index also
// picks the crop, the soil values and several flags.
const DemoField kFields[] = {
    {"Am Mühlenweg", 12.45, 0, "sL", 58, 30, 120, "Wittenborn", "3", "12/1", 12.45, false, "", 0},
    {"Große Koppel", 18.20, 0, "L", 64, 32, 250, "Wittenborn", "4", "7", 19.10, true, "Meyer", 520},
    {"Hinterm Hof", 4.85, 0, "lS", 42, 28, 20, "Wittenborn", "3", "15", 4.85, false, "", 0},
    {"Kirchenstück", 9.30, 0, "sL", 55, 30, 180, "Bornhöved", "1", "88/2", 9.30, true, "Schulze", 480},
    {"Bruchwiese", 6.10, 1, "Moor", 32, 25, 310, "Bornhöved", "2", "31", 6.40, false, "", 0},
    {"Sandkamp", 7.75, 0, "S", 28, 26, 400, "Gönnebek", "5", "103", 7.75, true, "Meyer", 310},
    {"Lange Breite", 15.60, 0, "LS", 61, 30, 150, "Wittenborn", "4", "9/3", 15.60, false, "", 0},
    {"Eichenkamp", 8.40, 0, "sL", 52, 28, 270, "Gönnebek", "5", "97", 8.40, false, "", 0},
    {"Dorfweide", 3.90, 1, "lS", 40, 25, 50, "Wittenborn", "2", "44", 3.90, false, "", 0},
    {"Heideacker", 11.20, 0, "lS", 38, 28, 520, "Gönnebek", "6", "12", 11.20, true, "Schulze", 350},
    {"Steinkoppel", 10.05, 0, "sL", 50, 30, 340, "Bornhöved", "1", "90", 10.05, false, "", 0},
    {"Auf dem Berg", 6.95, 0, "L", 68, 32, 210, "Bornhöved", "1", "91/1", 7.20, false, "", 0},
};

// Winter crops are sown in the year before harvest, spring crops in the harvest year itself.
struct Crop {
    const char* name;
    const char* variety;
    bool winter;
    double seedKg;   // kg/ha
    double seedPrice; // per dt
    double tkg;
    double plants;   // per m²
    double yield;    // dt/ha
    double price;    // per dt
    double nKas;     // dt KAS per dose
};

// A field with index i grows entry (i + y) % 6 in harvest year y. Each year every field moves one
// step along the list, and neighbouring fields are one step apart.
const Crop kRotation[] = {
    {"Winterraps", "Avatar", true, 3.5, 1450, 5.2, 45, 41, 46.0, 2.2},
    {"Winterweizen", "RGT Reform", true, 165, 68, 46, 320, 88, 21.5, 2.6},
    {"Wintergerste", "SU Ellen", true, 140, 64, 50, 280, 82, 18.5, 2.2},
    {"Silomais", "Amavit", false, 25, 950, 320, 9, 450, 4.2, 1.5},
    {"Winterweizen", "Julius", true, 170, 66, 45, 330, 85, 21.5, 2.6},
    {"Sommergerste", "RGT Planet", false, 150, 70, 48, 330, 62, 22.0, 1.8},
};
constexpr int kRotationLength = int(std::size(kRotation));

// Day number of a calendar date, in the double form the store uses.
double day(int y, int m, int d) { return DateToDouble(QDate(y, m, d)); }

// The demo master data: a line takes its machine's costs from there, as an entry dialog copies them.
const toMaschinenliste& demoMachines()
{
    // The list is created on the first call and reused by every later call.
    static const THilfslisten* lists = [] {
        auto* l = new THilfslisten;
        FillDemoHilfslisten(*l);
        return l;
    }();
    return lists->Maschinen;
}

// Appends lines to one field and remembers the group value of the latest main line. Further lines
// (line type above 0) then join the pass started before them. group_ is 0 until the first main
// line.
class Builder {
public:
    Builder(TSchlag5& f, QRandomGenerator& rng) : f_(f), rng_(rng) {}

    toArb& line(int art, double date, const QString& name, int zeilentyp = 0)
    {
        // The line carries the field's part, number and harvest year as keys.
        auto op = std::make_unique<toArb>(art, false, f_.Teil(), f_.SchlagNr(), f_.Erntejahr());
        op->setBelegt(true);
        op->setDatum(date);
        op->setBezeichnung(name);
        op->setZeilentyp(std::uint8_t(zeilentyp));
        // A main line starts a new pass with a fresh random group value in [0, 1). A further line
        // reuses the current value: the seedbed line after sowing shares the sowing's group.
        if (zeilentyp == 0)
            group_ = rng_.generateDouble();
        op->setGruppe(group_);
        op->setDichte(1.0);
        // The whole field was worked: the worked area the entry dialogs store with every line.
        op->setTeilflaeche(false);
        // The worked area is the field's whole area at creation time. note() overrides it with 0.
        op->setTFGroesse(f_.Flaeche());
        return *f_.Arbeiten.Add(std::move(op));
    }
    void note(double date, const QString& text)
    {
        // Line type 0 makes line() draw a new group value. The note then stores that value + 1,
        // marks itself as a note and has no worked area.
        toArb& n = line(aSON, date, QString(), 0);
        n.setNotiz(true);
        n.setNotiztext(text);
        n.setGruppe(group_ + 1.0);
        n.setTFGroesse(0);
    }
    // The machine's data as the dialogs copy them from the machine list, and the working time.
    static void machine(toArb& op, const char* m, int h, int min)
    {
        const toMaschinenliste& list = demoMachines();
        // A machine found in the list copies its data into the line through MaschinendatenNachArb.
        // An unknown name is stored only as text.
        const int i = list.IndexOfMaschine(QString::fromUtf8(m));
        if (i >= 0)
            list.at(i)->MaschinendatenNachArb(op);
        else
            op.setMaschine(QString::fromUtf8(m));
        // Hours are cast to one byte; time() caps them at 255 beforehand.
        op.setStunden(std::uint8_t(h));
        op.setMinuten(std::uint8_t(min));
    }
    static const toMAS* machineEntry(const char* m)
    {
        const toMaschinenliste& list = demoMachines();
        const int i = list.IndexOfMaschine(QString::fromUtf8(m));
        // Returns nullptr when the name is not in the list, and the caller then leaves the cost
        // fields unset.
        return i >= 0 ? static_cast<const toMAS*>(list.at(i)) : nullptr;
    }
    // Working time for the field at a rate in ha per hour.
    std::pair<int, int> time(double haPerHour) const
    {
        // Rounded to the nearest minute: 12.45 ha at 3 ha/h is 249 min, giving 4 h 9 min.
        const int minutes = int(f_.Flaeche() / haPerHour * 60 + 0.5);
        return {std::min(minutes / 60, 255), minutes % 60};
    }

private:
    TSchlag5& f_;
    QRandomGenerator& rng_;
    // Group value of the latest main line, taken over by every further line added after it.
    double group_ = 0;
};

void arableSeason(TSchlag5& f, const Crop& c, int y, QRandomGenerator& rng)
{
    Builder b(f, rng);
    const int sy = c.winter ? y - 1 : y; // year of sowing
    // Tillage.
    {
        auto [h, m] = b.time(3.0);
        // Winter crops get stubble work in the sowing year; spring crops get cultivating in
        // spring.
        toArb& t = b.line(aBBA, day(sy, c.winter ? 8 : 3, c.winter ? 12 : 28), c.winter ? QStringLiteral("Stoppelbearbeitung") : QStringLiteral("Grubbern"));
        Builder::machine(t, "Grubber 4 m", h, m);
        t.setTiefe(12);
    }
    {
        auto [h, m] = b.time(1.4);
        toArb& t = b.line(aBBA, day(sy, c.winter ? 9 : 4, c.winter ? 2 : 6), QStringLiteral("Pflügen"));
        Builder::machine(t, "Pflug 5-Schar", h, m);
        t.setTiefe(25);
    }
    // Sowing with seedbed tillage as companion line.
    {
        const double date = day(sy, c.winter ? 9 : 4, c.winter ? 20 : 12);
        auto [h, m] = b.time(2.0);
        // Sowing is the main line. The seedbed line below is added with type 2 so it shares the
        // sowing's group.
        toArb& s = b.line(aSAT, date, QString::fromUtf8(c.name));
        s.setSatSorte(QString::fromUtf8(c.variety));
        s.setMenge(c.seedKg);
        s.setEinh(eKg);
        s.setPreis(c.seedPrice);
        s.setPEinh(eDt);
        s.setTKG(c.tkg);
        s.setKeim(95);
        // Plants per m² as the sowing dialog computes them from amount, grain weight and germination.
        s.setPflQm(std::round(Plants(c.seedKg, eKg, c.tkg, 95) * 100) / 100);
        // Seed rates above 50 kg/ha (the cereals) get a deeper sowing, seed dressing and the
        // drill. Rape and maize, at lower rates, get the single-grain seeder.
        s.setTiefe(c.seedKg > 50 ? 3 : 2);
        s.setZertifiziert(true);
        // This draw comes from the shared generator, so it shifts every random value that follows.
        s.setAnerkNr(QStringLiteral("DE 1-%1-%2").arg(4000 + int(rng.bounded(5000))).arg(sy));
        // Setting step from the seed rate: 165 kg/ha gives int(16.5) + 1 = Stufe 17.
        s.setEinstellung(QStringLiteral("Stufe %1").arg(int(c.seedKg / 10) + 1));
        if (c.seedKg > 50) {
            s.setBeize(QStringLiteral("Redigo Pro"));
            s.setBeizMenge(50);
            s.setBeizEinh(eMl);
            s.setBeizPreis(62);
            s.setBeizPEinh(eL);
        }
        Builder::machine(s, c.seedKg > 50 ? "Drillmaschine 3 m" : "Einzelkornsämaschine", h, m);
        // Same date and working time as the sowing.
        toArb& k = b.line(aBBA, date, QStringLiteral("Saatbettbereitung"), 2);
        Builder::machine(k, "Kreiselegge 3 m", h, m);
        k.setTiefe(8);
    }
    // N-min sample in spring.
    {
        toArb& n = b.line(aGRD, day(y, 2, 20), QStringLiteral("N-min Untersuchung"));
        n.setNMin(true);
        // Three random values by index. bounded(20) returns 0..19, so index 0 lies in 18..37.
        n.SetNMin(0, 18 + rng.bounded(20));
        n.SetNMin(1, 10 + rng.bounded(15));
        n.SetNMin(2, 5 + rng.bounded(10));
        n.setPreis(32);
    }
    // Fertilisation: organic in spring, two mineral doses with a magnesium companion line.
    {
        auto [h, m] = b.time(4.0);
        toArb& g = b.line(aGRD, day(y, 3, 10), QStringLiteral("Rindergülle"));
        g.setMenge(20);
        g.setEinh(eM3);
        g.setPEinh(eM3);
        g.setPreis(0);
        const double guelle[] = {0.42, 0.21, 0.17, 0.50, 0.09, 0.04, 0.18};
        // Seven nutrient values, set by index 0..6 from the table above.
        for (int i = 0; i < 7; ++i)
            g.setNaehrstoffe(i, guelle[i]);
        g.setDuengerart(2);
        g.setHerkunft(0);
        Builder::machine(g, "Güllefass 18 m³", h, m);
    }
    // Two mineral doses. Only the first dose gets the Kieserit line.
    for (int dose = 0; dose < 2; ++dose) {
        auto [h, m] = b.time(12.0);
        toArb& k = b.line(aGRD, day(y, dose == 0 ? 3 : 4, dose == 0 ? 24 : 22), QStringLiteral("KAS 27 % N"));
        k.setMenge(c.nKas);
        k.setEinh(eDt);
        k.setPreis(36.5);
        k.setPEinh(eDt);
        k.setNaehrstoffe(0, 27);
        k.setNaehrstoffe(1, 27);
        k.setNaehrstoffe(6, 12);
        k.setNaehrstoffe(10, 13.5);
        k.setHerkunft(4);
        k.setFahrgeschw(12);
        k.setEinstellung(QStringLiteral("Schieber 24"));
        Builder::machine(k, "Düngerstreuer 24 m", h, m);
        if (dose == 0) {
            // Type 1 draws no new group, so the Kieserit line joins the first KAS dose's pass. It
            // has no machine or working time of its own.
            toArb& kie = b.line(aGRD, k.Datum(), QStringLiteral("Kieserit"), 1);
            kie.setMenge(1.0);
            kie.setEinh(eDt);
            kie.setPreis(31);
            kie.setPEinh(eDt);
            kie.setNaehrstoffe(4, 25);
            kie.setNaehrstoffe(5, 20);
            kie.setHerkunft(4);
        }
    }
    // Plant protection: herbicide in autumn or spring, fungicide in May, with a tank-mix partner.
    auto spray = [&](double date, const char* product, double amount, double price, int typ, const char* zulassung,
                     int wartezeit, const char* indication, int zeilentyp) -> toArb& {
        // The time is computed for every line, but only a main line stores it with the sprayer.
        auto [h, m] = b.time(10.0);
        toArb& p = b.line(aPFS, date, QString::fromUtf8(product), zeilentyp);
        p.setMenge(amount);
        p.setEinh(eL);
        p.setPreis(price);
        p.setPEinh(eL);
        p.setPSMTyp(std::uint8_t(typ));
        p.setZulassungsNr(QString::fromUtf8(zulassung));
        p.setWartezeit(std::int16_t(wartezeit));
        // The indication is stored in the line's note text.
        p.setNotiztext(QString::fromUtf8(indication));
        // Only a main line gets water, nozzle, pressure, speed, operator and sprayer. A type 1
        // tank-mix partner keeps the main line's group and carries only product data.
        if (zeilentyp == 0) {
            p.setWasser(200);
            p.setDuese(QStringLiteral("ID 120-03"));
            p.setDruck(3.0);
            p.setGeschw(8.0);
            p.setAnwender(0);
            Builder::machine(p, "Feldspritze 24 m", h, m);
        }
        return p;
    };
    // Each crop gets the products made for it, at its season: a cereal herbicide only in cereals (in autumn
    // after sowing, in spring for spring cereals), a growth regulator only in wheat, no fungicide in maize.
    const QString crop = QString::fromUtf8(c.name);
    // The match is case-sensitive on name parts: Winterweizen, Wintergerste and Sommergerste count
    // as cereals, Winterraps and Silomais do not.
    const bool cereal = crop.contains(QLatin1String("weizen")) || crop.contains(QLatin1String("gerste"));
    if (crop == QLatin1String("Winterraps")) {
        spray(day(sy, 9, 24), "Metazachlor 500", 1.5, 28.5, 1, "900103-00", 0, "Unkräuter im Raps", 0);
        spray(day(y, 4, 26), "Tebuconazol 250", 1.0, 18.9, 2, "900201-00", 56, "Weißstängeligkeit, Phoma", 0);
    } else if (crop == QLatin1String("Silomais")) {
        spray(day(y, 5, 20), "Maisherbizid TBA", 3.0, 16.4, 1, "900104-00", 0, "Hirsen, Unkräuter im Mais", 0);
    } else if (cereal) {
        if (c.winter)
            spray(day(sy, 10, 14), "Herbst-Herbizid Getreide", 0.5, 34, 1, "900102-00", 0,
                  "Ackerfuchsschwanz, Windhalm, Unkräuter", 0);
        else
            spray(day(y, 5, 8), "Florasulam 50", 0.1, 95, 1, "900105-00", 0, "Unkräuter in Sommergetreide", 0);
        // Every cereal gets the fungicide. Wheat also gets the growth regulator on the same date
        // as a type 1 line, which joins the fungicide's pass.
        spray(day(y, 5, 18), "Tebuconazol 250", 1.0, 18.9, 2, "900201-00", 35, "Septoria, Braunrost, Gelbrost", 0);
        if (crop.contains(QLatin1String("weizen")))
            spray(day(y, 5, 18), "Chlormequat 720", 0.8, 3.8, 6, "900501-00", 0, "Halmstabilisierung", 1);
    }
    // Other work.
    {
        toArb& s = b.line(aSON, day(y, 3, 2), QStringLiteral("Bodenprobe"));
        s.setMenge(1);
        s.setEinh(eEinh);
        s.setPreis(18);
        s.setPEinh(eEinh);
        // The note shares the soil sample's date; note() decides its group value.
        b.note(day(y, 3, 2), QStringLiteral("Fahrgassen angelegt, Vorgewende nass"));
    }
    // Harvest by contractor, transport and drying.
    {
        // Maize is recognised by name. It is harvested later and gets moisture 65, no dirt or
        // quality value, the forage harvester and no cost per unit.
        const bool maize = QString::fromUtf8(c.name) == QLatin1String("Silomais");
        auto [h, m] = b.time(maize ? 2.5 : 3.5);
        toArb& e = b.line(aERN, day(y, maize ? 9 : 7, maize ? 25 : 28), QString::fromUtf8(c.name));
        // Yield varies by about ±10 %, since the factor lies in [0.9, 1.1).
        e.setMenge(c.yield * (0.9 + rng.generateDouble() * 0.2));
        e.setEinh(eDt);
        e.setPreis(c.price);
        e.setPEinh(eDt);
        // For grain, the moisture is 14.5 plus a random 0..3.
        e.setFeuchte(maize ? 65 : 14.5 + rng.generateDouble() * 3);
        e.setSchmutz(maize ? 0 : 1.0);
        e.setQualitaet(maize ? 0 : 12.5);
        e.setLieferNr(maize ? QStringLiteral("Silo 2") : QStringLiteral("Flachlager Hof"));
        e.setErnteTyp(0);
        Builder::machine(e, maize ? "Feldhäcksler" : "Mähdrescher 7,5 m", h, m);
        e.setTransportMaschine(QStringLiteral("Kipper 18 t"));
        e.setTransportSchlepper(QStringLiteral("Fendt 211 Vario"));
        // Transport time is one hour longer than the harvest time, with the same minutes.
        e.setStunden2(std::uint8_t(h + 1));
        e.setMinuten2(std::uint8_t(m));
        // The trailer's and its tractor's costs per hour are copied only when the trailer is in
        // the demo machine list.
        if (const toMAS* kipper = Builder::machineEntry("Kipper 18 t")) {
            e.setEKostenStd1(kipper->MaschKostenStd());
            e.setEKostenStd2(kipper->SchlepperKostenStd());
        }
        e.setEKostenEinh(maize ? 0 : 0.9);
    }
}

// Three rounds, each of slurry and a silage cut two months later, with the rounds two months
// apart. The reseeding line is added last.
void grasslandSeason(TSchlag5& f, int y, QRandomGenerator& rng)
{
    Builder b(f, rng);
    {
        auto [h, m] = b.time(4.0);
        toArb& t = b.line(aBBA, day(y, 3, 18), QStringLiteral("Wiese schleppen"));
        Builder::machine(t, "Grubber 4 m", h, m);
    }
    for (int cut = 0; cut < 3; ++cut) {
        auto [h, m] = b.time(4.0);
        toArb& g = b.line(aGRD, day(y, 3 + 2 * cut, 25), QStringLiteral("Rindergülle"));
        // The first round gets 25 m³ and 110 dt, the later rounds 15 m³ and 80 dt.
        g.setMenge(cut == 0 ? 25 : 15);
        g.setEinh(eM3);
        g.setPEinh(eM3);
        g.setNaehrstoffe(0, 0.42);
        g.setNaehrstoffe(1, 0.21);
        g.setNaehrstoffe(2, 0.17);
        g.setNaehrstoffe(3, 0.50);
        g.setDuengerart(2);
        Builder::machine(g, "Güllefass 18 m³", h, m);
        auto [h2, m2] = b.time(2.0);
        toArb& e = b.line(aERN, day(y, 5 + 2 * cut, 20), QStringLiteral("Grassilage %1. Schnitt").arg(cut + 1));
        e.setMenge(cut == 0 ? 110 : 80);
        e.setEinh(eDt);
        e.setPreis(3.5);
        e.setPEinh(eDt);
        e.setFeuchte(65);
        e.setLieferNr(QStringLiteral("Fahrsilo"));
        Builder::machine(e, "Feldhäcksler", h2, m2);
    }
    // Added after the cuts. The later sort only groups by kind, so the line keeps its insertion
    // place within aSON.
    toArb& s = b.line(aSON, day(y, 4, 5), QStringLiteral("Nachsaat Weidelgras"));
    s.setMenge(10);
    s.setEinh(eKg);
    s.setPreis(6.5);
    s.setPEinh(eKg);
}

} // namespace

void FillDemoFarm(tGesamt_Schlagdaten& store)
{
    // A fixed seed gives the same farm on every call.
    QRandomGenerator rng(20240501);
    for (int y = kDemoFirstYear; y <= kDemoLastYear; ++y) {
        auto year = std::make_unique<TOSchlaege>();
        year->Jahr = y;
        for (int i = 0; i < int(std::size(kFields)); ++i) {
            const DemoField& d = kFields[i];
            // Field number i + 1, part 1. The constructor takes (number, year, part) and throws
            // for keys outside 0..65535.
            auto f = std::make_unique<TSchlag5>(i + 1, y, 1);
            f->setName(QString::fromUtf8(d.name));
            f->setNummer(std::uint16_t(101 + i));
            f->setFlaeche(d.area);
            f->setNutzungsart(std::uint8_t(d.nutzung));
            f->setBArt(QString::fromUtf8(d.soil));
            f->setAckerzahl(std::uint8_t(d.ackerzahl));
            f->setKrumentiefe(std::uint8_t(d.krume));
            f->setHofentfernung(std::uint16_t(d.hof));
            f->setIndex(100);
            // Soil values vary with the field index: pH is 5.6 + 0.1 × (i % 8), so index 9 gives
            // 5.7.
            f->setBU_Datum(day(2023, 11, 3 + i));
            f->setph(5.6 + 0.1 * (i % 8));
            f->setCaOEmpf(std::int16_t(i % 3 == 0 ? 20 : 0));
            // Ten soil values. With i = 3, the first three are 17, 15 and 7.4.
            const double bu[] = {14.0 + i % 7, 12.0 + i % 5, 6.5 + 0.3 * i, 2.1, 45, 0.4, 18, 1.3, 0.12, 2.3 + 0.1 * (i % 4)};
            for (int k = 0; k < 10; ++k)
                f->setBU(k, bu[k]);
            f->setHumusDatum(day(2023, 11, 3 + i));
            // Flags follow the index. WSGebiet is set for indices 5 and 9, Drainage for i % 4 == 1
            // and Flachgruendig below Ackerzahl 35. SetRed sets the red mark bit only for index 9.
            f->setWSGebiet(i == 5 || i == 9);
            f->setDrainage(i % 4 == 1);
            f->setFlachgruendig(d.ackerzahl < 35);
            f->SetRed(i == 9);
            if (d.nutzung == 1) {
                f->setAnbauFrucht(QStringLiteral("Grünland"));
                f->setVorfrucht(QStringLiteral("Grünland"));
                f->setVorVorFrucht(QStringLiteral("Grünland"));
                f->setSchlagMemo(QStringLiteral("Dauergrünland, Beweidung ab Mai mit Jungrindern"));
                grasslandSeason(*f, y, rng);
            } else {
                // i + y - 2 stays positive for the demo years, so the modulus never sees a
                // negative operand.
                const Crop& c = kRotation[(i + y) % kRotationLength];
                f->setAnbauFrucht(QString::fromUtf8(c.name));
                f->setSorte(QString::fromUtf8(c.variety));
                f->setVorfrucht(QString::fromUtf8(kRotation[(i + y - 1) % kRotationLength].name));
                f->setVorVorFrucht(QString::fromUtf8(kRotation[(i + y - 2) % kRotationLength].name));
                if (!c.winter)
                    f->setVorZwFrucht(QStringLiteral("Senf (Zwischenfrucht)"));
                if (i % 5 == 2)
                    f->setSchlagMemo(QStringLiteral("Ackerfuchsschwanz im Vorgewende, Distelnester am Knick"));
                arableSeason(*f, c, y, rng);
            }
            // One parcel share per field, covering the field's whole recorded area.
            auto s = std::make_unique<toFlur>(y, 1, i + 1);
            s->setGemarkung(QString::fromUtf8(d.gemarkung));
            s->setFlur(QString::fromUtf8(d.flur));
            s->setFlurstueck(QString::fromUtf8(d.flurstueck));
            // The suffix grows with the index, so every field gets a distinct block identifier.
            s->setFeldblock(QStringLiteral("DESHLI05%1").arg(21000000 + 7919 * (i + 1)));
            s->setGesamtFlaeche(d.parcelTotal);
            s->setFlaeche(d.area);
            // Lessor, rent and lease term are set only for leased rows.
            if (d.leased) {
                s->setPachtflaeche(true);
                s->setVerpaechter(QString::fromUtf8(d.lessor));
                s->setPacht(d.rent);
                s->setPachtVon(day(2018, 10, 1));
                s->setPachtBis(day(2030, 9, 30));
                s->setVerlaengerung(true);
            }
            // Applies to the rows where the parcel exceeds the field by more than 0.2: 0.90 for
            // Große Koppel, 0.30 for Bruchwiese and 0.25 for Auf dem Berg.
            if (d.parcelTotal - d.area > 0.2) {
                s->setLEArt(1);
                s->setLEFlaeche(0.2);
            }
            f->Fluren.Add(std::move(s));
            // A field's operations are kept grouped by kind, each kind in the order entered.
            std::vector<std::unique_ptr<toArb>> ops;
            // Lines are removed from the front, stable-sorted by kind and added back. A further
            // line of another kind than its main line, such as the seedbed line after sowing,
            // moves into its own kind's block, and only the group value still ties it to its pass.
            while (f->Arbeiten.Count() > 0)
                ops.push_back(f->Arbeiten.Remove(0));
            std::stable_sort(ops.begin(), ops.end(), [](const auto& a, const auto& b) { return a->Art() < b->Art(); });
            for (auto& op : ops)
                f->Arbeiten.Add(std::move(op));
            year->Add(std::move(f));
        }
        year->AllOperations();
        year->AllParcels();
        store.AddYear(std::move(year));
    }
}

namespace {

// Rectangles of the recorded area, two to one, in rows of four east of a point in Lower Saxony, so the
// map, the boundary export and the terminal export have something to show on the demo farm. Sides are
// turned into degrees with the ellipsoid's radii of curvature at the field, which keeps the area within
// a few square metres of the recorded one.
bool writeDemoBoundaries(const TOSchlaege& year, const QString& dir, QString* error)
{
    constexpr double kPi = 3.14159265358979323846;
    constexpr double a = 6378137.0, e2 = 0.00669437999014; // WGS 84
    constexpr double lat0 = 52.3510, lon0 = 9.6020, gap = 60.0, rowDepth = 420.0;
    QList<FieldBoundary> fields;
    for (int i = 0; i < year.Count(); ++i) {
        const TSchlag5* f = year.at(i);
        const double areaM2 = f->Flaeche() * 10000.0;
        if (areaM2 <= 0)
            continue;
        // Width is sqrt(area / 2), so length × width gives the area. 12.45 ha is 124500 m², giving
        // a width of about 249.5 m and a length of about 499 m.
        const double width = std::sqrt(areaM2 / 2.0), length = 2.0 * width;
        // Four fields per row, 620 m apart eastwards, with each row 420 m further south. The
        // largest field, about 603 m by 302 m, still fits its cell after the 60 m gap.
        const double north = -(i / 4) * rowDepth, east = (i % 4) * 620.0;
        // Approximate latitude of the row, used only to evaluate the curvature radii.
        const double phi = (lat0 + north / 111250.0) * kPi / 180.0;
        const double w = 1.0 - e2 * std::sin(phi) * std::sin(phi);
        // m is the meridian radius and n the prime-vertical radius at phi. One metre is 180/(π·m)
        // degrees north and 180/(π·n·cos phi) degrees east.
        const double m = a * (1.0 - e2) / (w * std::sqrt(w)), n = a / std::sqrt(w);
        const double dLat = 180.0 / kPi / m, dLon = 180.0 / kPi / (n * std::cos(phi));
        const double lat = lat0 + north * dLat, lon = lon0 + (east + gap) * dLon;
        // Closed ring with the first point repeated, longitude as x.
        QList<QPointF> ring{{lon, lat},
                            {lon + length * dLon, lat},
                            {lon + length * dLon, lat + width * dLat},
                            {lon, lat + width * dLat},
                            {lon, lat}};
        FieldBoundary b;
        b.schlagNr = f->SchlagNr();
        b.teil = f->Teil();
        b.name = f->Name();
        // Built like FlikListe (distinct, non-empty, in share order, comma-joined) but without
        // trimming.
        QStringList blocks;
        for (int k = 0; k < f->Fluren.Count(); ++k)
            if (!f->Fluren.at(k)->Feldblock().isEmpty() && !blocks.contains(f->Fluren.at(k)->Feldblock()))
                blocks << f->Fluren.at(k)->Feldblock();
        b.flik = blocks.join(QLatin1Char(','));
        b.quelle = QStringLiteral("Demobetrieb");
        b.flaecheHa = f->Flaeche();
        b.polygons = {{ring}};
        fields << b;
    }
    return saveBoundaries(dir, year.Jahr, fields, error);
}

} // namespace

bool WriteDemoFarm(const QString& dir, QString* error)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Ordner %1 kann nicht angelegt werden").arg(dir);
        return false;
    }
    // Every year the store supports is checked, under the current and the old file name, not only
    // the demo years.
    for (int y = tGesamt_Schlagdaten::kFirstYear; y <= tGesamt_Schlagdaten::kLastYear; ++y) {
        if (!FindDataFile(dir, FieldsFileName(y)).isEmpty() || !FindDataFile(dir, OldFieldsFileName(y)).isEmpty()) {
            if (error)
                *error = QStringLiteral("Der Ordner %1 enthält bereits Schlagdaten (Erntejahr %2); der Demobetrieb wird nicht geschrieben.")
                             .arg(dir)
                             .arg(y);
            return false;
        }
    }
    ConsoleStoreCallbacks callbacks;
    tGesamt_Schlagdaten store(&callbacks);
    // The store is only filled in memory. Files are written by WriteYearFiles and
    // writeDemoBoundaries per year.
    store.setDataDir(dir);
    FillDemoFarm(store);
    for (int i = 0; i < store.YearCount(); ++i) {
        QString err;
        // The boundaries are written only after the year's files succeed. The first failure ends
        // the function, and earlier years stay on disk.
        if (!WriteYearFiles(*store.yearAt(i), dir, &err) || !writeDemoBoundaries(*store.yearAt(i), dir, &err)) {
            if (error)
                *error = err;
            return false;
        }
    }
    // Runs last, after every year's files and boundaries are in dir.
    return WriteDemoPlans(store, dir, error);
}

bool WriteDemoPlans(const tGesamt_Schlagdaten& store, const QString& dir, QString* error)
{
    // The farm plans its arable fields' fertilisation of every demo year as it then spread it: slurry in
    // spring and two doses of KAS, so the spreading list has something to list.
    THilfslisten lists;
    // A fresh copy of the demo lists supplies the crops and fertilisers for the plans.
    FillDemoHilfslisten(lists);
    std::vector<TDuengePlanRecord> records;
    PlanPrompts quiet;
    // Empty handlers drop every error and warning the plans would report.
    quiet.error = [](const QString&) {};
    quiet.warning = [](const QString&) {};
    for (int y = kDemoFirstYear; y <= kDemoLastYear; ++y) {
        const TOSchlaege* year = store.GetYear(y);
        if (!year)
            continue;
        for (const auto& f : *year) {
            // Nutzungsart 0 marks arable fields, so grassland fields get no plan.
            if (f->Nutzungsart() != 0)
                continue;
            TDuengePlan plan(store, lists.Fruechte, lists.Duenger, dir, dir, quiet);
            // A plan that cannot be opened is skipped without a message.
            if (!plan.Oeffne(f->SchlagNr(), f->Teil(), y))
                continue;
            // Amounts in the fertiliser's own unit: m³ slurry, kg KAS.
            const std::pair<const char*, double> rows[] = {{"Rindergülle", 20}, {"KAS 27 % N", 240}, {"KAS 27 % N", 220}};
            int at = 0;
            // at advances only when SetzeDuenger succeeds. An unknown name leaves no gap, and the
            // next row takes its slot.
            for (const auto& [name, menge] : rows)
                if (plan.SetzeDuenger(at, QString::fromUtf8(name)))
                    plan.Zeilen[std::size_t(at++)].rec.setMenge(menge);
            plan.PlanDatum = DateToDouble(QDate(y, 2, 15));
            // The shortfall is computed after the amounts and the plan date are set.
            plan.BerechneFehlbedarf();
            MergePlan(records, plan.Record());
        }
    }
    // One write: saving plan by plan would leave a backup copy of the file in the new folder.
    QString why;
    if (!writeFileAtomic(QDir(dir).filePath(PlanFileName()), PlanFileBytes(records), &why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

} // namespace kw
