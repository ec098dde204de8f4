#include "core/lists/lessor_entry.h"

#include "core/base/utils.h"
#include "core/lists/old_record.h"

#include <QDate>
#include <QStringList>

namespace kw {

QStringList toVRP::ModusTexte()
{
    return {QStringLiteral("Bar"), QStringLiteral("Dauerauftrag"), QStringLiteral("Einzug"),
        QStringLiteral("Scheck"), QString::fromUtf8("Überweisung"), QStringLiteral("sonstiges")};
}

void toVRP::ReadOldVrp(ConstBytes oldIn)
{
    const OldRecord old(oldIn, OldVrpSize);
    InitRecord(hVerpaechter);
    setName(old.str(0, 25));
    setVorname(old.str(26, 15));
    setStrasse(old.str(42, 25));
    setPLZ(old.str(68, 5));
    setOrt(old.str(74, 20));
    setTelefon(old.str(95, 14));
    setFax(old.str(110, 14));
    setModus(old.u8(125));
    // A payment day is kept as that day and month in the year 2000. A day that does not exist
    // (31 February) ends the date conversion of the record.
    const std::size_t dateOffsets[2] = {126, 130};
    for (int i = 0; i < 2; ++i) {
        const int day = old.u8(dateOffsets[i]);
        const int month = old.u8(dateOffsets[i] + 1);
        double value = 0.0;
        if (day >= 1 && day <= 31 && month >= 1 && month <= 12) {
            const QDate d(2000, month, day);
            if (!d.isValid())
                break;
            value = DateToDouble(d);
        }
        if (i == 0)
            setStichtag1(value);
        else
            setStichtag2(value);
    }
    setBank(old.str(134, 20));
    const QString blz = old.str(155, 8);
    const QString konto = old.str(164, 10);
    // The check digits are not computed; "xx" marks their place.
    setIBAN(QStringLiteral("DExx") + blz + konto.rightJustified(10, QLatin1Char('0')));
    setAktiv(true);
}

} // namespace kw
