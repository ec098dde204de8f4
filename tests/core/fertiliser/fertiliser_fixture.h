/*
 * FarmFixture owns the store and both lists, so a test builds its data with a few calls. field and
 * year create a harvest year on first use and add fields to it. The static helpers then add
 * operations straight to a given field, so a field must exist before its operations. Every helper
 * returns a reference to the object it added, letting a test set further attributes on it.
 */
#pragma once
// A small farm in memory for the requirement and plan tests: a store with fields and operations, a crop
// list and a fertiliser list, built by a few calls.

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fertiliser/naehrstoffklassen.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"

#include <QDate>
#include <memory>

namespace kw::test {

inline double day(int y, int m, int d) { return DateToDouble(QDate(y, m, d)); }

struct FarmFixture {
    tGesamt_Schlagdaten store;
    toFruchtListe crops;
    toDuengerListe duenger;

    // Returns the year already in the store, or adds an empty one with Jahr set. Repeated calls
    // for one year therefore share a single TOSchlaege.
    TOSchlaege& year(int y)
    {
        if (TOSchlaege* j = store.GetYear(y))
            return *j;
        auto j = std::make_unique<TOSchlaege>();
        j->Jahr = y;
        return *store.AddYear(std::move(j));
    }

    TSchlag5& field(int y, int nr, const QString& name, double area, const QString& crop = {}, int teil = 1)
    {
        // Number, harvest year and teil are fixed when the field is constructed; teil defaults to
        // 1.
        auto f = std::make_unique<TSchlag5>(nr, y, teil);
        f->setName(name);
        f->setFlaeche(area);
        f->setAnbauFrucht(crop);
        return *year(y).Add(std::move(f));
    }

    toFRT& crop(const QString& name, double nBedarf = 200, double niveau = 80, double step = 10, double zu = 10,
                double ab = 15, double tiefe = 90)
    {
        auto c = std::make_unique<toFRT>();
        c->setName(name);
        c->setNBedarf(nBedarf);
        c->setNiveau(niveau);
        c->setErtragStep(step);
        c->setErtragNZu(zu);
        c->setErtragNAb(ab);
        c->setNminTiefe(tiefe);
        c->setAktiv(true);
        // crops.Add takes the new entry, and the result is cast back to the toFRT just created.
        return static_cast<toFRT&>(*crops.Add(std::move(c)));
    }

    toDNG& fertiliser(const QString& name, double n, double p = 0, int art = daMineral, int einh = eDt, double dichte = 1.0,
                      double preis = 0, int peinh = eDt)
    {
        auto d = std::make_unique<toDNG>();
        d->setName(name);
        d->setGehalte(nsN, n);
        d->setGehalte(nsP2O5, p);
        d->setDuengerart(std::uint8_t(art));
        d->setEinheit(std::uint8_t(einh));
        d->setUmrechnungsfaktor(dichte);
        d->setPreis(preis);
        d->setPreisEinheit(std::uint8_t(peinh));
        d->setAktiv(true);
        return static_cast<toDNG&>(*duenger.Add(std::move(d)));
    }

    static toArb& op(TSchlag5& f, int art, const QString& name, double date, double menge = 0, int einh = eDt)
    {
        // The operation is tied to the field's teil, number and harvest year and marked Belegt.
        // Its density starts at 1.
        auto a = std::make_unique<toArb>(art, false, f.Teil(), f.SchlagNr(), f.Erntejahr());
        a->setBelegt(true);
        a->setBezeichnung(name);
        a->setDatum(date);
        a->setMenge(menge);
        a->setEinh(std::uint8_t(einh));
        a->setDichte(1.0);
        return *f.Arbeiten.Add(std::move(a));
    }
    static toArb& fert(TSchlag5& f, const QString& name, double date, double dt, double n, double minN = 0,
                       int art = daMineral)
    {
        // A fertilisation is an aGRD operation with an amount in dt, total N and mineral N.
        toArb& a = op(f, aGRD, name, date, dt);
        a.setNaehrstoffe(nsN, n);
        a.setNaehrstoffe(nsMinN, minN);
        a.setDuengerart(std::uint8_t(art));
        return a;
    }
    static toArb& nmin(TSchlag5& f, double date, double l1, double l2, double l3)
    {
        // An N-min sampling is also an aGRD operation, told apart by the NMin flag. Its three
        // values go into nutrient slots 0, 1 and 2.
        toArb& a = op(f, aGRD, QStringLiteral("N-min Untersuchung"), date);
        a.setNMin(true);
        a.setNaehrstoffe(0, l1);
        a.setNaehrstoffe(1, l2);
        a.setNaehrstoffe(2, l3);
        return a;
    }
    static toArb& harvest(TSchlag5& f, const QString& crop, double date, double dtHa, int typ = 0)
    {
        // The harvest amount is dt per ha, and typ is stored as ErnteTyp.
        toArb& a = op(f, aERN, crop, date, dtHa);
        a.setErnteTyp(std::uint8_t(typ));
        return a;
    }
};

} // namespace kw::test
