/*
 * Builds a demo set of master data and writes it to a folder. Each kind has a table of plain rows,
 * and a loop turns every row into a fresh entry through its setters and adds it to its list.
 * FillDemoHilfslisten fills all lists, gives some fertilisers a remembered machine by name, then
 * copies machine data from the machine list into each entry that names a machine.
 * WriteDemoHilfslisten creates the folder, fills and saves the lists, writes the nutrient class
 * file only when none exists, and saves the animal excretion table. It gathers every failure
 * message into one text.
 */
#include "core/lists/demo_lists.h"

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/lists/hilfslisten.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <array>
#include <initializer_list>

namespace kw {

namespace {

// Nutrient contents in kg per dt of product, by nutrient index.
struct Gehalt {
    // Written by setGehalte into slots 0 to 6, 10 and 12 of the fertiliser's Gehalte; the other
    // slots are not written here.
    double N = 0, minN = 0, P = 0, K = 0, Mg = 0, S = 0, Ca = 0, NH4 = 0, C = 0;
};

// One row per fertiliser; dichte becomes the Umrechnungsfaktor, and the ints are narrowed to the
// byte fields they end in.
struct DngDef {
    const char* name;
    int einheit, preisEinheit;
    double preis;
    int art, herkunft, zuordnung;
    double dichte, nVerlust;
    Gehalt g;
};

// minN takes slot 1 between N and P, which is why the crop removal loop below skips slot 1.
void setGehalte(toDNG& d, const Gehalt& g)
{
    d.setGehalte(0, g.N);
    d.setGehalte(1, g.minN);
    d.setGehalte(2, g.P);
    d.setGehalte(3, g.K);
    d.setGehalte(4, g.Mg);
    d.setGehalte(5, g.S);
    d.setGehalte(6, g.Ca);
    d.setGehalte(10, g.NH4);
    d.setGehalte(12, g.C);
}

// A row of the table gives all values of one fertiliser, so a new fertiliser needs only a new row
// here.
void addFertilisers(toDuengerListe& list)
{
    // Mineral contents are the declared ones; farm manures are typical values per dt fresh matter.
    const DngDef defs[] = {
        {"KAS 27 % N", eKg, eDt, 36.50, daMineral, dhZukauf, 0, 1.0, 0.0, {27, 27, 0, 0, 0, 0, 12, 13.5, 0}},
        {"Harnstoff 46 % N", eKg, eDt, 52.00, daMineral, dhZukauf, 0, 1.0, 0.0, {46, 46, 0, 0, 0, 0, 0, 0, 0}},
        {"ASS 26+13", eKg, eDt, 41.00, daMineral, dhZukauf, 0, 1.0, 0.0, {26, 26, 0, 0, 0, 13, 0, 19.5, 0}},
        {"AHL 28 % N", eL, eDt, 38.00, daMineral, dhZukauf, 0, 1.28, 0.0, {28, 28, 0, 0, 0, 0, 0, 7, 0}},
        {"DAP 18/46", eKg, eDt, 72.00, daMineral, dhZukauf, 0, 1.0, 0.0, {18, 18, 46, 0, 0, 0, 0, 18, 0}},
        {"Triple-Superphosphat", eKg, eDt, 61.00, daMineral, dhZukauf, 0, 1.0, 0.0, {0, 0, 46, 0, 0, 0, 13, 0, 0}},
        {"40er Kali", eKg, eDt, 38.00, daMineral, dhZukauf, 0, 1.0, 0.0, {0, 0, 0, 40, 6, 5, 0, 0, 0}},
        {"Kieserit", eKg, eDt, 31.00, daMineral, dhZukauf, 0, 1.0, 0.0, {0, 0, 0, 0, 25, 20, 0, 0, 0}},
        {"Kohlensaurer Kalk", eDt, eT, 28.00, daMineral, dhZukauf, 0, 1.0, 0.0, {0, 0, 0, 0, 3, 0, 50, 0, 0}},
        {"Rindergülle", eM3, eM3, 0.00, daGuelle, dhEigen, 0, 1.0, 0.15,
            {0.40, 0.20, 0.17, 0.50, 0.10, 0.04, 0.20, 0.20, 0.8}},
        {"Schweinegülle", eM3, eM3, 0.00, daGuelle, dhEigen, 1, 1.0, 0.20,
            {0.56, 0.36, 0.30, 0.35, 0.13, 0.05, 0.25, 0.36, 0.4}},
        {"Gärrest", eM3, eM3, 2.50, daBiogas, dhZukauf, 3, 1.0, 0.15,
            {0.50, 0.30, 0.20, 0.55, 0.08, 0.04, 0.20, 0.30, 0.6}},
        {"Rindermist", eT, eT, 0.00, daFestmist, dhEigen, 0, 1.0, 0.10,
            {0.55, 0.06, 0.32, 0.80, 0.15, 0.06, 0.50, 0.06, 4.0}},
        {"Hühnertrockenkot", eT, eT, 18.00, daFestmist, dhZukauf, 2, 1.0, 0.10,
            {2.80, 1.00, 2.00, 1.60, 0.60, 0.40, 4.00, 1.00, 6.0}},
        {"Grüngutkompost", eT, eT, 5.00, daSekundaer, dhZukauf, 0, 1.0, 0.0,
            {0.80, 0.04, 0.35, 0.60, 0.40, 0.15, 2.50, 0.03, 6.2}},
    };
    for (const DngDef& def : defs) {
        auto d = std::make_unique<toDNG>();
        d->setName(QString::fromUtf8(def.name));
        d->setEinheit(std::uint8_t(def.einheit));
        d->setPreisEinheit(std::uint8_t(def.preisEinheit));
        d->setPreis(def.preis);
        d->setDuengerart(std::uint8_t(def.art));
        d->setHerkunft(std::uint8_t(def.herkunft));
        d->setZuordnung(def.zuordnung);
        // The density becomes the conversion factor; the liquid row with a unit of litres has
        // 1.28, every other row 1.0.
        d->setUmrechnungsfaktor(def.dichte);
        d->setNVerlust(def.nVerlust);
        setGehalte(*d, def.g);
        d->setAktiv(true);
        list.Add(std::move(d));
    }
}

// Only these five nutrients are given per crop; addCrops maps them to slots 0, 2, 3, 4 and 5.
struct Entzug {
    double N = 0, P = 0, K = 0, Mg = 0, S = 0;
};

// The int fields are narrowed to the entry's byte or 16-bit fields; code and antrag are packed
// together into Fruchtcode.
struct FrtDef {
    const char* name;
    const char* alterName;
    const char* eppo;
    int code;
    bool antrag;
    int kategorie;
    int saatEinheit, saatPreisEinheit;
    double saatPreis;
    Entzug haupt, neben;
    double humusRueckfuhr; // kg humus C per dt by-product
    float haupt2Rest;
    double ts, nBedarf, niveau, step, zu, ab;
    int humusEntzug;
    bool leguminose;
    double nBindung, folgeNAbzug;
};

// The table order is the order the crops are added; the sowing proposals at the end look crops up
// by name after all are in the list.
void addCrops(toFruchtListe& list)
{
    // Removal values per dt of yield (main product / by-product) and N requirements at the base yield as
    // in the fertiliser ordinance's tables.
    const FrtDef defs[] = {
        {"Winterweizen", "W-Weizen", "TRZAW", 115, true, fkGetreide, eKg, eDt, 62.0, {1.81, 0.80, 0.60, 0.20, 0.15},
            {0.50, 0.30, 1.40, 0.20, 0.08}, 8.0, 0.8f, 86, 230, 80, 10, 10, 15, 280, false, 0, 0},
        {"Wintergerste", "W-Gerste", "HORVW", 131, true, fkGetreide, eKg, eDt, 58.0, {1.65, 0.80, 0.60, 0.20, 0.14},
            {0.50, 0.30, 1.70, 0.20, 0.08}, 8.0, 0.7f, 86, 180, 70, 10, 10, 15, 280, false, 0, 0},
        {"Winterroggen", "W-Roggen", "SECCW", 121, true, fkGetreide, eKg, eDt, 70.0, {1.51, 0.80, 0.60, 0.20, 0.12},
            {0.50, 0.30, 2.00, 0.20, 0.08}, 8.0, 0.9f, 86, 170, 70, 10, 10, 15, 280, false, 0, 0},
        {"Sommergerste", "S-Gerste", "HORVS", 132, true, fkGetreide, eKg, eDt, 60.0, {1.40, 0.80, 0.60, 0.20, 0.12},
            {0.50, 0.30, 1.70, 0.20, 0.08}, 8.0, 0.8f, 86, 140, 50, 10, 10, 15, 280, false, 0, 0},
        {"Hafer", "", "AVESA", 143, true, fkGetreide, eKg, eDt, 55.0, {1.51, 0.80, 0.60, 0.20, 0.12},
            {0.50, 0.30, 2.50, 0.20, 0.08}, 8.0, 1.1f, 86, 130, 55, 10, 10, 15, 280, false, 0, 0},
        {"Körnermais", "K-Mais", "ZEAMX", 172, true, fkGetreide, eEinh, eEinh, 125.0, {1.38, 0.80, 0.50, 0.20, 0.10},
            {0.90, 0.20, 2.00, 0.20, 0.10}, 8.0, 1.0f, 86, 200, 90, 10, 10, 15, 560, false, 0, 0},
        {"Winterraps", "Raps", "BRSNW", 311, true, fkBlattfrucht, eKg, eKg, 28.0, {3.35, 1.80, 1.00, 0.50, 0.55},
            {0.70, 0.40, 2.50, 0.30, 0.30}, 7.0, 1.7f, 91, 200, 40, 5, 10, 15, 280, false, 0, 10},
        {"Silomais", "Mais", "ZEAMX", 411, true, fkBlattfrucht, eEinh, eEinh, 118.0, {0.38, 0.16, 0.45, 0.09, 0.05},
            {}, 0.0, 0.0f, 35, 200, 450, 50, 10, 15, 560, false, 0, 0},
        {"Zuckerrüben", "ZR", "BEAVA", 603, true, fkBlattfrucht, eEinh, eEinh, 220.0, {0.18, 0.10, 0.25, 0.08, 0.03},
            {0.40, 0.12, 0.50, 0.10, 0.04}, 0.5, 0.7f, 23, 170, 650, 100, 10, 15, 760, false, 0, 10},
        {"Kartoffeln", "", "SOLTU", 602, true, fkBlattfrucht, eDt, eDt, 45.0, {0.35, 0.14, 0.60, 0.04, 0.02},
            {0.20, 0.04, 0.28, 0.04, 0.01}, 0.5, 0.2f, 22, 180, 450, 50, 10, 20, 760, false, 0, 0},
        {"Ackerbohnen", "", "VICFX", 210, true, fkBlattfrucht, eKg, eDt, 75.0, {4.10, 1.20, 1.40, 0.20, 0.20},
            {1.50, 0.30, 2.00, 0.20, 0.10}, 8.0, 1.0f, 86, 0, 40, 5, 0, 0, -160, true, 110, 10},
        {"Futtererbsen", "Erbsen", "PIBSX", 220, true, fkBlattfrucht, eKg, eDt, 80.0, {3.60, 1.10, 1.40, 0.20, 0.20},
            {1.50, 0.40, 2.00, 0.30, 0.10}, 8.0, 1.0f, 86, 0, 40, 5, 0, 0, -160, true, 90, 10},
        {"Senf (Zwischenfrucht)", "Senf", "SINAL", 0, false, fkGruenduengung, eKg, eKg, 3.5, {}, {}, 0.0, 0.0f, 0,
            60, 0, 0, 0, 0, -120, false, 0, 0},
        // Removal per dt of grass at 35 % dry matter; permanent grassland stays out of the humus balance.
        {"Grünland", "Dauergrünland", "", 459, true, fkDauergruenland, eKg, eKg, 0.0, {0.77, 0.28, 1.05, 0.12, 0.07},
            {}, 0.0, 0.0f, 35, 230, 300, 50, 10, 15, 0, false, 0, 0},
        {"Brache", "", "", 591, true, fkStillegung, eKg, eKg, 0.0, {}, {}, 0.0, 0.0f, 0, 0, 0, 0, 0, 0, 0, false, 0,
            0},
    };
    for (const FrtDef& def : defs) {
        auto f = std::make_unique<toFRT>();
        f->setName(QString::fromUtf8(def.name));
        f->setAlterName(QString::fromUtf8(def.alterName));
        f->setEPPO(QString::fromLatin1(def.eppo));
        // Fruchtcode keeps the flag as the thousands: code 115 with antrag gives 1115, so Code()
        // returns 1115 % 1000 = 115 and Antragsflaeche() is true; a row with code 0 and no flag
        // stays 0.
        f->setFruchtcode(std::uint16_t(def.code + (def.antrag ? 1000 : 0)));
        f->setKategorie(std::uint8_t(def.kategorie));
        f->setEinheit(std::uint8_t(def.saatEinheit));
        f->setPreisEinheit(std::uint8_t(def.saatPreisEinheit));
        f->setPreis(def.saatPreis);
        // The same slot layout as the fertiliser Gehalte: N to 0, P to 2, K to 3, Mg to 4, S to 5;
        // slot 1 (minN there) is left as created.
        const int idx[5] = {0, 2, 3, 4, 5};
        const double h[5] = {def.haupt.N, def.haupt.P, def.haupt.K, def.haupt.Mg, def.haupt.S};
        const double n[5] = {def.neben.N, def.neben.P, def.neben.K, def.neben.Mg, def.neben.S};
        // Rows with an empty by-product set write zeros into the five by-product slots.
        for (int i = 0; i < 5; ++i) {
            f->setEntzugHaupt(idx[i], h[i]);
            f->setEntzugNeben(idx[i], n[i]);
        }
        // Slot 12, the slot carbon has in the fertiliser Gehalte, holds the humus carbon per dt of
        // by-product.
        f->setEntzugNeben(12, def.humusRueckfuhr);
        f->setHaupt2Rest(def.haupt2Rest);
        f->setTS(def.ts);
        f->setNBedarf(def.nBedarf);
        f->setNiveau(def.niveau);
        f->setErtragStep(def.step);
        f->setErtragNZu(def.zu);
        f->setErtragNAb(def.ab);
        // Narrowed to 16 bits; the table values, from -160 to 760, fit.
        f->setHumusEntzug(std::int16_t(def.humusEntzug));
        f->setLeguminose(def.leguminose);
        f->setNBindung(def.nBindung);
        f->setFolgeNAbzug(def.folgeNAbzug);
        f->setAktiv(true);
        list.Add(std::move(f));
    }
    // Sowing proposals as the last sowing would have left them.
    if (toFRT* w = list.FindFrucht(QStringLiteral("Winterweizen"))) {
        w->setMaschine(QStringLiteral("Drillmaschine 3 m"));
        w->setSchlepper(QStringLiteral("John Deere 6155R"));
        w->setSatSorte(QStringLiteral("RGT Reform"));
        w->setTKG(48.0);
        w->setKeim(95.0);
        w->setPflQm(300.0);
        w->setTiefe(3.0);
    }
    // No tractor is set for this crop; its machine row in the machine list has a variable tractor
    // assignment.
    if (toFRT* r = list.FindFrucht(QStringLiteral("Winterraps"))) {
        r->setMaschine(QString::fromUtf8("Einzelkornsämaschine"));
        r->setSatSorte(QStringLiteral("Avatar"));
        r->setTKG(5.5);
        r->setKeim(92.0);
        r->setPflQm(45.0);
        r->setTiefe(2.0);
    }
}

// Each plant protection row gives the product data only; the spraying settings are the same for
// all and set in the loop.
struct PsmDef {
    const char* name;
    const char* wirkstoffe;
    int art;
    const char* zulassung;
    int einheit, preisEinheit;
    double preis;
    int wartezeit;
    const char* zwecke;
};

// Each product gets the same sprayer, tractor, water amount, nozzle, pressure and speed as its
// proposals.
void addProducts(toPflanzenschutzListe& list)
{
    const PsmDef defs[] = {
        {"Glyphosat 360", "Glyphosat 360 g/l", psmHerbizid, "900101-00", eL, eL, 7.50, 7,
            "Unkräuter, Ungräser, Stoppelbehandlung"},
        {"Herbst-Herbizid Getreide", "Flufenacet, Diflufenican", psmHerbizid, "900102-00", eL, eL, 34.00, 0,
            "Ackerfuchsschwanz, Windhalm, Unkräuter"},
        {"Metazachlor 500", "Metazachlor 500 g/l", psmHerbizid, "900103-00", eL, eL, 28.50, 0,
            "Unkräuter im Raps"},
        {"Maisherbizid TBA", "Terbuthylazin, S-Metolachlor", psmHerbizid, "900104-00", eL, eL, 16.40, 0,
            "Hirsen, Unkräuter im Mais"},
        {"Florasulam 50", "Florasulam 50 g/l", psmHerbizid, "900105-00", eL, eL, 95.00, 0,
            "Unkräuter in Sommergetreide"},
        {"Tebuconazol 250", "Tebuconazol 250 g/l", psmFungizid, "900201-00", eL, eL, 18.90, 35,
            "Septoria, Braunrost, Gelbrost, Ährenfusarium"},
        {"Prothioconazol 250", "Prothioconazol 250 g/l", psmFungizid, "900202-00", eL, eL, 52.00, 35,
            "Halmbruch, Septoria, Netzflecken"},
        {"Netzschwefel 80 WG", "Schwefel 800 g/kg", psmFungizid, "900203-00", eKg, eKg, 3.20, 0,
            "Echter Mehltau"},
        {"Lambda-Cyhalothrin 50", "Lambda-Cyhalothrin 50 g/l", psmInsektizid, "900301-00", eMl, eL, 95.00, 28,
            "Rapserdfloh, Rapsglanzkäfer, Blattläuse"},
        {"Chlormequat 720", "Chlormequat 720 g/l", psmWachstumsregler, "900501-00", eL, eL, 3.80, 0,
            "Halmstabilisierung"},
    };
    for (const PsmDef& def : defs) {
        auto p = std::make_unique<tOPSM>();
        p->setName(QString::fromUtf8(def.name));
        p->setWirkstoffe(QString::fromUtf8(def.wirkstoffe));
        // The type codes are narrowed to the byte field.
        p->setPSMArt(std::uint8_t(def.art));
        p->setZulassungsNr(QString::fromLatin1(def.zulassung));
        p->setEinheit(std::uint8_t(def.einheit));
        p->setPreisEinheit(std::uint8_t(def.preisEinheit));
        p->setPreis(def.preis);
        p->setWartezeit(def.wartezeit);
        p->setEinsatzzwecke(QString::fromUtf8(def.zwecke));
        p->setMaschine(QStringLiteral("Feldspritze 24 m"));
        p->setSchlepper(QStringLiteral("Deutz 6130"));
        p->setWasser(200);
        p->setDuese(QStringLiteral("ID 120-03"));
        p->setDruck(2.5);
        p->setGeschwindigkeit(7.0);
        p->setAktiv(true);
        list.Add(std::move(p));
    }
}

// besitzer holds a TBesitzer code and zuordnung a TSchlepperzuordnung code; self-propelled rows
// have no tractor and a tractor rate of 0.
struct MasDef {
    const char* name;
    const char* schlepper;
    int einheit;
    double kostenHa, kostenStd, schlepperStd;
    int besitzer, zuordnung;
};

void addMachines(toMaschinenliste& list)
{
    const MasDef defs[] = {
        {"Pflug 5-Schar", "Fendt 724 Vario", eHa, 22.0, 0.0, 48.0, bEigen, szFest},
        {"Grubber 4 m", "Fendt 724 Vario", eHa, 14.0, 0.0, 48.0, bEigen, szFest},
        {"Kreiselegge 3 m", "John Deere 6155R", eHa, 16.0, 0.0, 38.0, bEigen, szFest},
        {"Drillmaschine 3 m", "John Deere 6155R", eHa, 18.0, 0.0, 38.0, bEigen, szFest},
        {"Einzelkornsämaschine", "John Deere 6155R", eHa, 28.0, 0.0, 38.0, bMaschinenring, szVariabel},
        {"Düngerstreuer 24 m", "Deutz 6130", eHa, 4.5, 0.0, 28.0, bEigen, szFest},
        {"Feldspritze 24 m", "Deutz 6130", eHa, 6.0, 0.0, 28.0, bEigen, szFest},
        {"Güllefass 18 m³", "Fendt 724 Vario", eEinh, 2.8, 0.0, 48.0, bMaschinenring, szVariabel},
        {"Kipper 18 t", "Fendt 211 Vario", eH, 0.0, 8.0, 20.0, bEigen, szVariabel},
        {"Mähdrescher 7,5 m", "", eHa, 145.0, 0.0, 0.0, bLohnunternehmer, szSelbstfahrend},
        {"Feldhäcksler", "", eHa, 190.0, 0.0, 0.0, bLohnunternehmer, szSelbstfahrend},
        {"Rübenroder 6-reihig", "", eHa, 280.0, 0.0, 0.0, bLohnunternehmer, szSelbstfahrend},
    };
    for (const MasDef& def : defs) {
        // Machines and tractors share the class toMAS and differ by Art; a machine keeps its name
        // in Maschine, not in Name, which is the field IndexOfMaschine searches later.
        auto m = std::make_unique<toMAS>(hMaschine);
        m->setMaschine(QString::fromUtf8(def.name));
        m->setSchlepper(QString::fromUtf8(def.schlepper));
        m->setEinheit(std::uint8_t(def.einheit));
        m->setMaschKostenHa(def.kostenHa);
        m->setMaschKostenStd(def.kostenStd);
        m->setSchlepperKostenStd(def.schlepperStd);
        m->setMaschBesitzer(std::uint8_t(def.besitzer));
        m->setSchlepperzuordnung(std::uint8_t(def.zuordnung));
        m->setAktiv(true);
        list.Add(std::move(m));
    }
}

// A tractor keeps its name in Schlepper, billed per hour; each hourly rate equals the tractor rate
// the machine rows give for that tractor, e.g. 38.0 for the tractor of the drill.
void addTractors(toSchlepperliste& list)
{
    const std::pair<const char*, double> defs[] = {
        {"Fendt 724 Vario", 48.0}, {"John Deere 6155R", 38.0}, {"Deutz 6130", 28.0}, {"Fendt 211 Vario", 20.0}};
    for (const auto& [name, cost] : defs) {
        auto s = std::make_unique<toMAS>(hSchlepper);
        s->setSchlepper(QString::fromUtf8(name));
        s->setSchlepperKostenStd(cost);
        s->setEinheit(eH);
        s->setAktiv(true);
        list.Add(std::move(s));
    }
}

// Unit and billing unit are the same, so Preis is the price per unit of the entry.
void addOther(toSonstigesListe& list)
{
    const std::tuple<const char*, double, int> defs[] = {{"Bodenprobe", 28.50, eEinh},
        {"Hagelversicherung", 18.00, eHa}, {"Beratung Pflanzenbau", 12.00, eHa}, {"Wasserschutzauflage", 0.00, eHa},
        {"Lohnarbeit sonstige", 35.00, eHa}};
    for (const auto& [name, preis, einheit] : defs) {
        auto s = std::make_unique<toSOL>();
        s->setName(QString::fromUtf8(name));
        s->setPreis(preis);
        s->setEinheit(std::uint8_t(einheit));
        s->setPreisEinheit(std::uint8_t(einheit));
        s->setAktiv(true);
        list.Add(std::move(s));
    }
}

// Builds the date from day and month in one fixed year and converts it with DateToDouble, so the
// table rows need give only day and month.
double paymentDay(int day, int month)
{
    return DateToDouble(QDate(2000, month, day));
}

// Rows that use one payment day leave the second at 0.0; the row with Modus 1 gives two.
void addLessors(toVerpaechterListe& list)
{
    struct VrpDef {
        const char *name, *vorname, *strasse, *plz, *ort, *telefon, *bank, *iban;
        int modus;
        double tag1, tag2;
    };
    const VrpDef defs[] = {
        {"Meyer", "Heinrich", "Lindenstraße 12", "31234", "Edemissen", "05176 9876", "Volksbank Peine",
            "DE89370400440532013000", 4, paymentDay(11, 11), 0.0},
        {"Schulze", "Gerda", "Am Kirchberg 3", "38176", "Wendeburg", "05303 4411", "Sparkasse Peine",
            "DE02120300000000202051", 1, paymentDay(15, 1), paymentDay(15, 7)},
        {"Kirchengem. St. Marien", "", "Kirchplatz 1", "31234", "Edemissen", "05176 200", "", "", 2,
            paymentDay(1, 10), 0.0},
    };
    for (const VrpDef& def : defs) {
        auto v = std::make_unique<toVRP>();
        v->setName(QString::fromUtf8(def.name));
        v->setVorname(QString::fromUtf8(def.vorname));
        v->setStrasse(QString::fromUtf8(def.strasse));
        v->setPLZ(QString::fromUtf8(def.plz));
        v->setOrt(QString::fromUtf8(def.ort));
        v->setTelefon(QString::fromUtf8(def.telefon));
        v->setBank(QString::fromUtf8(def.bank));
        v->setIBAN(QString::fromUtf8(def.iban));
        v->setModus(std::uint8_t(def.modus));
        v->setStichtag1(def.tag1);
        v->setStichtag2(def.tag2);
        v->setAktiv(true);
        list.Add(std::move(v));
    }
}

} // namespace

// All lists are filled before the remembered machines are set, since that step looks entries up by
// name in the fertiliser and machine lists.
void FillDemoHilfslisten(THilfslisten& lists)
{
    addMachines(lists.Maschinen);
    addProducts(lists.Pflanzenschutz);
    addFertilisers(lists.Duenger);
    addCrops(lists.Fruechte);
    addTractors(lists.Schlepper);
    addOther(lists.Sonstiges);
    addLessors(lists.Verpaechter);
    // Fertilisers remember the machine they were last spread with, as the fertilisation dialog leaves it.
    for (const char* name : {"KAS 27 % N", "Harnstoff 46 % N", "ASS 26+13", "Kieserit"})
        if (const int i = lists.Duenger.IndexOfName(QString::fromUtf8(name)); i >= 0)
            lists.Duenger.at(i)->setMaschine(QStringLiteral("Düngerstreuer 24 m"));
    // IndexOfName returns a negative index for a name not in the list, and such a name is skipped
    // without error.
    for (const char* name : {"Rindergülle", "Schweinegülle", "Gärrest"})
        if (const int i = lists.Duenger.IndexOfName(QString::fromUtf8(name)); i >= 0)
            lists.Duenger.at(i)->setMaschine(QString::fromUtf8("Güllefass 18 m³"));
    // A remembered machine comes with its costs and tractor, copied from the machine list.
    for (toHilfsliste* l : {static_cast<toHilfsliste*>(&lists.Duenger), static_cast<toHilfsliste*>(&lists.Pflanzenschutz),
                            static_cast<toHilfsliste*>(&lists.Fruechte), static_cast<toHilfsliste*>(&lists.Sonstiges)}) {
        // Entries without a machine are skipped, and a machine name missing from the machine list
        // leaves the entry as it is. The casts give the braced list one element type, so the four
        // different list classes can be walked in one loop.
        for (const auto& e : *l) {
            if (e->Maschine().isEmpty())
                continue;
            if (const int m = lists.Maschinen.IndexOfMaschine(e->Maschine()); m >= 0)
                lists.Maschinen.at(m)->MaschinendatenKopieren(*e);
        }
    }
    // The last slots are set empty so that only the three demo users are named, whatever the slots
    // held before.
    lists.Anwender.SetName(0, QStringLiteral("Hans Krumm"));
    lists.Anwender.SetName(1, QStringLiteral("Maria Krumm"));
    lists.Anwender.SetName(2, QStringLiteral("Lohnunternehmen Becker"));
    for (int i = 3; i < TPSMAnwender::Count; ++i)
        lists.Anwender.SetName(i, QString());
}

namespace {

// Class limits in mg per 100 g soil, lighter soils lower, as the usual advisory tables have them, so the
// demo farm's soil tests show class letters.
bool writeDemoKlassen(const QString& dir)
{
    // An existing class file is left untouched and counts as success, so writing the demo set
    // never replaces class limits already in the folder.
    if (QFileInfo::exists(QDir(dir).filePath(TNaehrstoffklassen::FileName())))
        return true;
    TNaehrstoffklassen k(dir);
    //                                     S      lS     LS     sL     L      lT     T      hS
    const std::array<bool, NKBodenartSlots> light{true, true, false, false, false, false, false, true};
    const std::array<bool, NKBodenartSlots> medium{false, false, true, true, true, false, false, false};
    const std::array<bool, NKBodenartSlots> heavy{false, false, false, false, false, true, true, false};
    const std::array<bool, NKBodenartSlots> all{true, true, true, true, true, true, true, true};
    // Five percentages against the four limits of each row.
    const std::array<int, 5> prozent{200, 150, 100, 50, 0};
    k.AddRow(nsP2O5, all, false, {4, 9, 20, 30}, prozent);
    k.AddRow(nsK2O, light, false, {4, 9, 15, 25}, prozent);
    k.AddRow(nsK2O, medium, false, {5, 11, 20, 30}, prozent);
    k.AddRow(nsK2O, heavy, false, {7, 14, 25, 35}, prozent);
    k.AddRow(nsMgO, light, false, {2, 4, 6, 10}, prozent);
    k.AddRow(nsMgO, medium, false, {3, 6, 9, 15}, prozent);
    k.AddRow(nsMgO, heavy, false, {4, 8, 12, 20}, prozent);
    // The result of Save is returned; the caller adds its own message when it fails.
    return k.Save();
}

} // namespace

// All four animal rows get Zuordnung 0, and the list is returned by value, so the caller owns it.
DVListe DemoTierausscheidungen()
{
    // kg per stable place and year, as the fertiliser ordinance tabulates them for a dairy herd with its
    // young stock on grassland and maize silage; the farm spreads the herd's slurry.
    struct Tier {
        const char* name;
        double n, p2o5, k2o;
    };
    const Tier defs[] = {
        {"Milchkuh 8000 kg Milch", 113, 41, 147},
        {"Jungrind 6 bis 12 Monate", 31, 12, 44},
        {"Jungrind 1 bis 2 Jahre", 50, 21, 74},
        {"Kalb bis 6 Monate", 11, 4, 14},
    };
    DVListe list;
    for (const Tier& t : defs) {
        DVDat d;
        d.setName(QString::fromUtf8(t.name));
        d.setN(t.n);
        d.setP2O5(t.p2o5);
        d.setK2O(t.k2o);
        d.setZuordnung(0); // Rind
        list.push_back(d);
    }
    return list;
}

// error is optional; it is only written when the call fails and a pointer is given.
bool WriteDemoHilfslisten(const QString& dir, QString* error)
{
    // mkpath also succeeds when the folder already exists; only a failure to create it ends the
    // call before anything is saved.
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("Der Ordner %1 konnte nicht angelegt werden.").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    THilfslisten lists;
    FillDemoHilfslisten(lists);
    QStringList errors;
    // A failed save does not stop the rest: the class file and the animal table are still written,
    // and every message is collected.
    bool ok = lists.Save(dir, &errors);
    if (!writeDemoKlassen(dir)) {
        errors << QStringLiteral("Die Datei NKlassen.dat konnte nicht geschrieben werden.");
        ok = false;
    }
    QString why;
    // SaveTierausscheidung puts its reason into why, which joins the other messages; all of them
    // reach error as one text with a line per failure.
    if (!SaveTierausscheidung(dir, DemoTierausscheidungen(), &why)) {
        errors << why;
        ok = false;
    }
    if (!ok && error)
        *error = errors.join(QLatin1Char('\n'));
    return ok;
}

} // namespace kw
