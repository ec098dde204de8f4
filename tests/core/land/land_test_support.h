/*
 * makeShare turns a ShareSpec into a toFlur. addField creates a TSchlag5, attaches one such share
 * per spec under the same field number, part and year, adds the field to the year and then calls
 * AllParcels on the year.
 */
#pragma once
// Small builders for the land register tests: fields with parcel shares in one year.

#include "core/store/harvest_year.h"

#include <memory>

namespace kw::test {

// Tests fill ShareSpec by position in braces, so member order is part of its use. Members left out
// stay empty, zero or false.
struct ShareSpec {
    const char* gemarkung = "";
    const char* flur = "";
    const char* flurstueck = "";
    const char* feldblock = "";
    double gesamt = 0;
    double genutzt = 0;
    int leArt = 0;
    double le = 0;
    bool pacht = false;
    const char* lessor = "";
    double rent = 0;
    int currency = 0;
};

inline std::unique_ptr<toFlur> makeShare(int year, int nr, int teil, const ShareSpec& s)
{
    // The constructor takes year, part and number in that order, unlike this function's parameter
    // order.
    auto f = std::make_unique<toFlur>(year, teil, nr);
    f->setGemarkung(QString::fromUtf8(s.gemarkung));
    f->setFlur(QString::fromUtf8(s.flur));
    f->setFlurstueck(QString::fromUtf8(s.flurstueck));
    f->setFeldblock(QString::fromUtf8(s.feldblock));
    f->setGesamtFlaeche(s.gesamt);
    f->setFlaeche(s.genutzt);
    f->setLEArt(std::uint8_t(s.leArt));
    f->setLEFlaeche(s.le);
    f->setPachtflaeche(s.pacht);
    f->setVerpaechter(QString::fromUtf8(s.lessor));
    f->setPacht(s.rent);
    f->setPachtWaehrung(std::uint8_t(s.currency));
    return f;
}

// Appends a field with its shares to the year and returns it.
inline TSchlag5* addField(TOSchlaege& year, int nr, const char* name, const char* crop, double area,
                          std::initializer_list<ShareSpec> shares, int nummer = 0, int teil = 1)
{
    // year.Jahr must be set before the call because the field and every share take their year from
    // it.
    auto f = std::make_unique<TSchlag5>(nr, year.Jahr, teil);
    f->setName(QString::fromUtf8(name));
    f->setAnbauFrucht(QString::fromUtf8(crop));
    f->setFlaeche(area);
    // A nummer of 0 means the field number nr is used.
    f->setNummer(std::uint16_t(nummer == 0 ? nr : nummer));
    for (const ShareSpec& s : shares)
        f->Fluren.Add(makeShare(year.Jahr, nr, teil, s));
    TSchlag5* p = year.Add(std::move(f));
    year.AllParcels();
    return p;
}

} // namespace kw::test
