/*
 * Builds an in-memory farm for the record tests and writes it to disk for the command-line
 * program. RecordFarm owns a multi-year store and the auxiliary lists. year creates a year on
 * first use, field adds fields to it, and block, op and duengung attach plot, operation and
 * fertiliser data to a field. crop and product fill the lists that records look up by name. save
 * writes only what exists at the moment it is called, so it comes after all additions.
 */
#pragma once
// A small farm for the record tests: years, fields with parcel shares, plant protection and fertiliser
// lines, the master data they look up, and the way to put all of it into folders for the command line.

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/duenge_bedarf.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"

#include <QDate>
#include <QDir>
#include <memory>

namespace kw::test {

// Dates as the doubles the operations store.
inline double tag(int y, int m, int d) { return DateToDouble(QDate(y, m, d)); }

struct RecordFarm {
    tGesamt_Schlagdaten store;
    THilfslisten lists;

    // Returns the existing year or registers an empty one, so all fields of a year share one list.
    TOSchlaege& year(int y)
    {
        if (TOSchlaege* j = store.GetYear(y))
            return *j;
        auto j = std::make_unique<TOSchlaege>();
        j->Jahr = y;
        return *store.AddYear(std::move(j));
    }
    // The year takes ownership, and the reference points at the stored field. teil tells the parts
    // of one field number apart, as in 3/1 and 3/2.
    TSchlag5& field(int y, int nr, const QString& name, double area, const QString& crop = {}, int teil = 1)
    {
        auto f = std::make_unique<TSchlag5>(nr, y, teil);
        f->setName(name);
        f->setFlaeche(area);
        f->setAnbauFrucht(crop);
        return *year(y).Add(std::move(f));
    }
    static void block(TSchlag5& f, const QString& flik)
    {
        // Adds one plot of area 1 carrying the field-block identifier.
        auto s = std::make_unique<toFlur>(f.Erntejahr(), f.Teil(), f.SchlagNr());
        s->setFeldblock(flik);
        s->setFlaeche(1);
        f.Fluren.Add(std::move(s));
    }
    static toArb& op(TSchlag5& f, int art, const QString& name, double date, double menge = 0, int einh = eL,
                     double gruppe = 0.5, int zeilentyp = 0)
    {
        // Every operation is marked as booked with density 1.0; the group defaults to 0.5.
        auto a = std::make_unique<toArb>(art, false, f.Teil(), f.SchlagNr(), f.Erntejahr());
        a->setBelegt(true);
        a->setBezeichnung(name);
        a->setDatum(date);
        a->setMenge(menge);
        a->setEinh(std::uint8_t(einh));
        a->setDichte(1.0);
        a->setGruppe(gruppe);
        a->setZeilentyp(std::uint8_t(zeilentyp));
        return *f.Arbeiten.Add(std::move(a));
    }
    // A fertiliser line: contents in kg per dt of product.
    static toArb& duengung(TSchlag5& f, const QString& name, double date, double menge, int einh, double n, double minN,
                           double p2o5, int duengerart, int art = 1)
    {
        // Fertiliser lines reuse op with group 0.25, then set nutrients by index: 0 for n, 1 for
        // minN, 2 for p2o5.
        toArb& a = op(f, art, name, date, menge, einh, 0.25);
        a.setNaehrstoffe(0, n);
        a.setNaehrstoffe(1, minN);
        a.setNaehrstoffe(2, p2o5);
        a.setDuengerart(std::uint8_t(duengerart));
        return a;
    }
    void crop(const QString& name, const QString& eppo, double p2o5JeDt = 0)
    {
        auto c = std::make_unique<toFRT>();
        c->setName(name);
        c->setEPPO(eppo);
        // Index 2 of the main-crop removal takes the P2O5 per dt.
        c->setEntzugHaupt(2, p2o5JeDt);
        lists.Fruechte.Add(std::move(c));
    }
    void product(const QString& name, const QString& zulassung)
    {
        auto p = std::make_unique<tOPSM>();
        p->setName(name);
        p->setZulassungsNr(zulassung);
        lists.Pflanzenschutz.Add(std::move(p));
    }
    // Every year into data/, the lists into lists/.
    bool save(const QString& data, const QString& listsDir)
    {
        // Both folders are created first, and the store's data folder is set before saving.
        QDir().mkpath(data);
        QDir().mkpath(listsDir);
        store.setDataDir(data);
        // Every year present is saved; the lists are written only if saving the years succeeded.
        std::vector<int> years;
        for (int i = 0; i < store.YearCount(); ++i)
            years.push_back(store.yearAt(i)->Jahr);
        return store.SaveYears(years) && lists.Save(listsDir);
    }
};

// A saved requirement row.
inline TBedarfItem bedarfZeile(const QString& field, const QString& crop, int duengebedarf, bool rot = false,
                               double erwartet = 0, QChar klasse = QChar(' '))
{
    // Builds one row for the requirement file, with the red-area flag off and a blank class unless
    // given.
    TBedarfItem r;
    r.setSchlagName(field);
    r.setFruchtName(crop);
    r.setDuengebedarf(duengebedarf);
    r.setRotG(rot);
    r.setErwartet(erwartet);
    r.setKlasse(klasse);
    return r;
}

} // namespace kw::test
