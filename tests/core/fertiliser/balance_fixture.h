/*
 * Builds a small farm in memory for the balance tests. Farm owns a temporary directory, which
 * becomes the data directory of the store and of every year it creates. It also holds callbacks
 * that turn down every question, plus crop and fertiliser lists. field() goes through year(),
 * which returns a year the store already has or creates and registers one, so fields can be added
 * in any year order. The static helpers append booked, dated operations to a field's work list,
 * and each one is sized to the field's area at the moment it is added.
 */
#pragma once
// A small farm built in memory for the balance tests: a store with years and fields, crop and fertiliser
// lists, and one-line helpers for the operations the balances read.

#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/lists/hilfslisten.h"
#include "core/store/multi_year_store.h"
#include "core/store/store_callbacks.h"

#include <QDate>
#include <QTemporaryDir>
#include <memory>

namespace kw::test {

// Both question methods answer false and messages are dropped, so a test never blocks on a dialog
// and any question the store asks takes its "no" path.
class SilentCallbacks : public StoreCallbacks {
public:
    bool askYesNo(const QString&) override { return false; }
    bool confirm(const QString&) override { return false; }
    void warning(const QString&) override {}
    void error(const QString&) override {}
};

struct Farm {
    // Members are built in declaration order: dir exists before the constructor passes its path
    // on, and callbacks exists before store takes its address and is destroyed after it.
    QTemporaryDir dir;
    SilentCallbacks callbacks;
    tGesamt_Schlagdaten store{&callbacks};
    toFruchtListe crops;
    toDuengerListe fertilisers;

    Farm() { store.setDataDir(dir.path()); }

    TOSchlaege& year(int y)
    {
        // Reuses a year already in the store, so two fields of the same year share one TOSchlaege.
        if (TOSchlaege* s = store.GetYear(y))
            return *s;
        auto n = std::make_unique<TOSchlaege>();
        n->Jahr = y;
        n->setDataDir(dir.path());
        // The store takes ownership; the returned reference points at the object the store holds.
        return *store.AddYear(std::move(n));
    }

    TSchlag5& field(int y, int nr, int teil, const QString& name, double area, const QString& crop = QString())
    {
        auto f = std::make_unique<TSchlag5>(nr, y, teil);
        f->setName(name);
        // The area is set before any operation is added, because add() copies Flaeche into each
        // operation's TFGroesse.
        f->setFlaeche(area);
        f->setAnbauFrucht(crop);
        return *year(y).Add(std::move(f));
    }

    toFRT& crop(const QString& name, double ts = 86, double nHaupt = 0, double pHaupt = 0, double kHaupt = 0)
    {
        auto c = std::make_unique<toFRT>();
        c->setName(name);
        c->setTS(ts);
        // Slots 0 and 1 both get nHaupt, slot 2 gets pHaupt and slot 3 gets kHaupt; every crop
        // made here is of category fkGetreide.
        c->setEntzugHaupt(0, nHaupt);
        c->setEntzugHaupt(1, nHaupt);
        c->setEntzugHaupt(2, pHaupt);
        c->setEntzugHaupt(3, kHaupt);
        c->setKategorie(fkGetreide);
        return *static_cast<toFRT*>(crops.Add(std::move(c)));
    }

    static toArb& add(TSchlag5& f, int art, const QDate& d, const QString& name)
    {
        auto op = std::make_unique<toArb>(art, false, f.Teil(), f.SchlagNr(), f.Erntejahr());
        op->setBelegt(true);
        op->setDatum(DateToDouble(d));
        op->setBezeichnung(name);
        // The part size is copied once: changing the field's area later leaves operations already
        // added at the old size.
        op->setTFGroesse(f.Flaeche());
        return *f.Arbeiten.Add(std::move(op));
    }

    // Contents per dt: N, P2O5, K2O (minN = N for mineral fertiliser).
    static toArb& fert(TSchlag5& f, const QDate& d, const QString& name, double menge, int einh, double n, double p,
                       double k, int art = 0, int herkunft = 4)
    {
        toArb& op = add(f, aGRD, d, name);
        op.setMenge(menge);
        op.setEinh(std::uint8_t(einh));
        op.setNaehrstoffe(0, n);
        // Slot 1 equals n only for art 0: with n = 27, art 0 stores 27 in both slots, while any
        // other art stores 27 and 0.
        op.setNaehrstoffe(1, art == 0 ? n : 0);
        op.setNaehrstoffe(2, p);
        op.setNaehrstoffe(3, k);
        op.setDuengerart(std::uint8_t(art));
        op.setHerkunft(std::uint8_t(herkunft));
        op.setDichte(1.0);
        return op;
    }

    static toArb& nmin(TSchlag5& f, const QDate& d, int a, int b, int c)
    {
        toArb& op = add(f, aGRD, d, QStringLiteral("N min"));
        // The operation counts as a sampling only through this flag; its three values are the
        // layers a, b and c.
        op.setNMin(true);
        op.SetNMin(0, a);
        op.SetNMin(1, b);
        op.SetNMin(2, c);
        return op;
    }

    static toArb& harvest(TSchlag5& f, const QDate& d, const QString& name, double menge, double feuchte = 0,
                          double schmutz = 0, int typ = 0)
    {
        toArb& op = add(f, aERN, d, name);
        op.setMenge(menge);
        // Harvest amounts are always entered in dt.
        op.setEinh(eDt);
        op.setFeuchte(feuchte);
        op.setSchmutz(schmutz);
        op.setErnteTyp(std::uint8_t(typ));
        return op;
    }

    static toArb& sowing(TSchlag5& f, const QDate& d, const QString& name, double menge = 1)
    {
        toArb& op = add(f, aSAT, d, name);
        op.setMenge(menge);
        return op;
    }
};

} // namespace kw::test
