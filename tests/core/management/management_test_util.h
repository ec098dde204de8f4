/*
 * Points program settings at the temporary folder, with backups off, for as long as a Farm lives,
 * and lets tests put years, fields and operations straight into the store before saving it.
 */
#pragma once
// A small farm built in code for the management tests: a store over a temporary folder, fields and
// operations added with one call each.

#include "core/base/file_io.h"
#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/store/multi_year_store.h"
#include "../store/store_test_util.h"

#include <QDate>
#include <QTemporaryDir>

namespace kw::mgmt_test {

class Farm {
public:
    // Settings are reset both before and after each farm, so one test's data folder does not carry
    // into the next.
    Farm()
    {
        resetProgramSettings();
        programSettings().Bak = false;
        programSettings().DatenDir = dir.path() + QLatin1Char('/');
        resetBackups();
        store.setDataDir(dir.path());
    }
    ~Farm() { resetProgramSettings(); }

    TOSchlaege* year(int y)
    {
        if (TOSchlaege* have = store.GetYear(y))
            return have;
        auto n = std::make_unique<TOSchlaege>();
        n->Jahr = y;
        return store.AddYear(std::move(n));
    }
    TSchlag5* field(int y, int nr, const QString& name, double area, int teil = 1)
    {
        auto f = std::make_unique<TSchlag5>(nr, y, teil);
        f->setName(name);
        f->setFlaeche(area);
        TSchlag5* p = year(y)->Add(std::move(f));
        year(y)->AllOperations();
        return p;
    }
    // Every operation is marked in use and dated 1 April of its field's harvest year; the amount
    // and price are stored with the units given.
    toArb* op(TSchlag5* f, int art, const QString& name, double menge, double tf, int einh = eDt, double preis = 0, int peinh = eDt)
    {
        auto o = std::make_unique<toArb>(art, false, f->Teil(), f->SchlagNr(), f->Erntejahr());
        o->setBelegt(true);
        o->setBezeichnung(name);
        o->setMenge(menge);
        o->setTFGroesse(tf);
        o->setEinh(std::uint8_t(einh));
        o->setPreis(preis);
        o->setPEinh(std::uint8_t(peinh));
        o->setDatum(DateToDouble(QDate(f->Erntejahr(), 4, 1)));
        toArb* p = f->Arbeiten.Add(std::move(o));
        store.GetYear(f->Erntejahr())->AllOperations();
        return p;
    }
    bool save() { return store.SaveAll(); }

    // cb is declared before store, which holds its address, so cb is destroyed after the store.
    QTemporaryDir dir;
    kw::test::RecordingCallbacks cb;
    tGesamt_Schlagdaten store{&cb};
};

} // namespace kw::mgmt_test
