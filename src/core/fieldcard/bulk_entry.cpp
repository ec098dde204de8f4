/*
 * Books one collective pass (a main line plus optional companion lines) onto many fields of a
 * harvest year in two phases. First every field is checked and, per field, copies of the pass
 * lines are built with the field's keys, a shared group value, its area and its share of the
 * working time. If anything throws at this point, the year is still untouched. Second the copies
 * are inserted, sowing may record the crop, and the year is saved. A failed save removes the
 * inserted lines and restores the crops, so memory matches the files again. All errors end in
 * BulkResult with ok false and a German message.
 */
#include "core/fieldcard/bulk_entry.h"

#include "core/base/log.h"
#include "core/store/field_record.h"
#include "core/store/harvest_year.h"
#include "core/store/multi_year_store.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <cmath>
#include <stdexcept>

namespace kw {

namespace {

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

bool cropMatches(const QString& crop, const QString& common)
{
    // Crops shorter than two characters never match, so such a crop on the first field makes that
    // crop not common.
    return common.size() >= 2 && crop.size() >= 2 && crop.compare(common, Qt::CaseInsensitive) == 0;
}

// One line planned for one field: the record and the kind value it is inserted with.
struct PlannedLine {
    // Owned until insertion, when it is moved into the year; RunBulk keeps the raw pointer.
    std::unique_ptr<toArb> op;
    // The kind passed to InsertCollectiveLine, which may differ from the line's own kind, for
    // example fertilisation lines of a protection pass go in as aGRD.
    int art = 0;
};

struct PlannedField {
    TSchlag5* field = nullptr;
    std::vector<PlannedLine> lines;
    // Set only for sowing; the crop and variety are then applied in the second phase.
    bool recordCrop = false;
    QString crop, variety;
};

void shareTime(toArb& op, double area, double total, int count)
{
    int h = 0, m = 0;
    // The range check of BulkTimeShare guarantees 0..255, so the uint8 casts below cannot wrap;
    // outside that range the throw aborts the whole pass before anything is inserted.
    if (!BulkTimeShare(op.Stunden(), op.Minuten(), area, total, count, h, m))
        throw std::out_of_range("Bereichsüberschreitung bei der Arbeitszeit");
    op.setStunden(std::uint8_t(h));
    op.setMinuten(std::uint8_t(m));
}

void shareTransportTime(toArb& op, double area, double total, int count)
{
    int h = 0, m = 0;
    if (!BulkTimeShare(op.Stunden2(), op.Minuten2(), area, total, count, h, m))
        throw std::out_of_range("Bereichsüberschreitung bei der Transportzeit");
    op.setStunden2(std::uint8_t(h));
    op.setMinuten2(std::uint8_t(m));
}

// A copy of a pass line for field f: the pass's keys are placeholders, the copy carries f's.
std::unique_ptr<toArb> copyFor(const toArb& line, const TSchlag5& f, int year, double group)
{
    // Copying first and then setting keys, header flag and group means only these four differ from
    // the pass line.
    auto op = std::make_unique<toArb>();
    line.CopyTo(*op);
    op->SetKeys(f.SchlagNr(), f.Teil(), year);
    op->setKopfzeile(false);
    op->setGruppe(group);
    return op;
}

} // namespace

QString BulkNoCommonCropMessage()
{
    return QStringLiteral("Die ausgewählten Schläge haben keine gemeinsame Frucht oder Zwischen-/Zweitfrucht. \n\r"
                          "Eine Ernte Sammeleingabe ist immer nur für jeweils eine Frucht möglich.\n\r"
                          "(Zur eingabe eines fruchtübergreifenden Erlöses wälen Sie die Funktion \""
                          "Sammeleingabe-Flächenprämie.)");
}

bool BulkCommonCrops(const std::vector<TSchlag5*>& fields, QString& crop1, QString& crop2, QString* message)
{
    // Both outputs are cleared, so a false return leaves them empty; an empty field list returns
    // false without a message.
    crop1.clear();
    crop2.clear();
    if (fields.empty())
        return false;
    const QString c1 = fields.front()->AnbauFrucht().trimmed();
    const QString c2 = fields.front()->ZwFrucht().trimmed();
    bool common1 = true, common2 = true;
    for (const TSchlag5* f : fields) {
        common1 = common1 && cropMatches(f->AnbauFrucht().trimmed(), c1);
        common2 = common2 && cropMatches(f->ZwFrucht().trimmed(), c2);
    }
    if (!common1 && !common2) {
        if (message)
            *message = BulkNoCommonCropMessage();
        return false;
    }
    // A crop not shared by every field comes back empty, so a caller sees which of the two is
    // common.
    crop1 = common1 ? c1 : QString();
    crop2 = common2 ? c2 : QString();
    return true;
}

bool BulkTimeShare(int hours, int minutes, double area, double total, int count, int& outHours, int& outMinutes)
{
    // The share follows the area when a total area exists, else an even split by count. Example: 2
    // h 30 min over 3 ha of 10 ha gives 45 min, and split over 2 fields gives 75 min, which is 1 h
    // 15 min.
    const double m = hours * 60.0 + minutes;
    double share = 0.0;
    if (total > 0)
        share = area > 0 ? m * area / total : 0.0;
    else if (count > 0)
        share = m / count;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double whole = std::nearbyint(share);
    // Hours come from the rounded share, minutes from the unrounded remainder. For a share of
    // 59.6, whole is 60, h is 1 and min is nearbyint(-0.4), which is -0.0.
    const double h = std::floor(whole / 60.0);
    const double min = std::nearbyint(share - h * 60.0);
    if (!(h >= 0 && h <= 255 && min >= 0 && min <= 255))
        return false;
    outHours = int(h);
    // Turns -0.0 from the case above into plain 0.
    outMinutes = int(min == 0.0 ? 0.0 : min);
    return true;
}

BulkResult RunBulk(tGesamt_Schlagdaten& store, int year, const std::vector<TSchlag5*>& fields, double areaTotal,
                   int code, const std::vector<const toArb*>& pass, unsigned seed)
{
    BulkResult result;
    TOSchlaege* jahr = store.GetYear(year);
    try {
        // Thrown rather than returned so that the catch below builds the "nicht gebucht" message.
        if (!jahr)
            throw std::invalid_argument("Erntejahr nicht vorhanden");
        if (fields.empty())
            return result;
        if (code == bcErnte) {
            QString c1, c2;
            if (!BulkCommonCrops(fields, c1, c2, &result.message))
                return result;
        }
        // A pass whose main line came back empty adds nothing to any field.
        const toArb* main = pass.empty() ? nullptr : pass.front();
        if (!main || !main->Belegt()) {
            result.message = QStringLiteral("Die Sammeleingabe enthält keine Daten.");
            return result;
        }
        for (TSchlag5* f : fields) {
            const int idx = f ? jahr->FindIndex(f->SchlagNr(), f->Teil()) : -1;
            // The pointer must be the very object held by the year, not just a field with the same
            // keys, because lines are inserted into it and removed from it by pointer.
            if (idx < 0 || jahr->at(idx) != f)
                throw std::invalid_argument("Schlag gehört nicht zum Erntejahr");
        }
        // A nonzero seed gives repeatable group values; zero takes the current time.
        QRandomGenerator rng(seed != 0 ? seed : quint32(QDateTime::currentMSecsSinceEpoch()));
        const int count = int(fields.size());

        std::vector<PlannedField> plan;
        plan.reserve(fields.size());
        for (TSchlag5* f : fields) {
            PlannedField pf;
            pf.field = f;
            const double a = f->Flaeche();
            // One random group value per field, shared by all lines of that field.
            const double group = rng.generateDouble();
            auto add = [&](std::unique_ptr<toArb> op, int art) { pf.lines.push_back({std::move(op), art}); };
            switch (code) {
            case bcBodenbearbeitung: {
                auto op = copyFor(*main, *f, year, group);
                op->setTFGroesse(a);
                shareTime(*op, a, areaTotal, count);
                add(std::move(op), aBBA);
                break;
            }
            // Every occupied line of the pass is booked as fertilisation, each with its own time
            // share.
            case bcDuengung:
                for (const toArb* line : pass) {
                    if (!line || !line->Belegt())
                        continue;
                    auto op = copyFor(*line, *f, year, group);
                    op->setTFGroesse(a);
                    shareTime(*op, a, areaTotal, count);
                    add(std::move(op), aGRD);
                }
                break;
            case bcSaat: {
                auto sow = copyFor(*main, *f, year, group);
                sow->setTFGroesse(a);
                shareTime(*sow, a, areaTotal, count);
                pf.recordCrop = true;
                pf.crop = sow->Bezeichnung().trimmed();
                pf.variety = sow->SatSorte();
                add(std::move(sow), aSAT);
                // Companions go in with their own kind, so they sort among the field's tillage and
                // fertilisation; the tillage line's own time is shared once.
                if (pass.size() > 1 && pass[1] && pass[1]->Belegt()) {
                    auto till = copyFor(*pass[1], *f, year, group);
                    till->setTFGroesse(a);
                    shareTime(*till, a, areaTotal, count);
                    add(std::move(till), aBBA);
                }
                if (pass.size() > 2 && pass[2] && pass[2]->Belegt()) {
                    auto fert = copyFor(*pass[2], *f, year, group);
                    fert->setTFGroesse(a);
                    // The fertilisation companion carries no time, so only the sowing and tillage
                    // lines share time.
                    add(std::move(fert), aGRD);
                }
                break;
            }
            case bcPflanzenschutz:
                for (const toArb* line : pass)
                    if (line && line->Belegt() && line->Art() == aPFS) {
                        auto op = copyFor(*line, *f, year, group);
                        op->setTFGroesse(a);
                        shareTime(*op, a, areaTotal, count);
                        add(std::move(op), aPFS);
                    }
                // Protection lines are added before the fertilisation lines of the same pass; the
                // fertilisation lines get no time share.
                for (const toArb* line : pass)
                    if (line && line->Belegt() && (line->Art() == aGRD || line->Art() == aGRD3)) {
                        auto op = copyFor(*line, *f, year, group);
                        op->setTFGroesse(a);
                        add(std::move(op), aGRD);
                    }
                break;
            // Other work and the area premium keep the pass line's time unshared.
            case bcSonstiges: {
                auto op = copyFor(*main, *f, year, group);
                op->setTFGroesse(a);
                add(std::move(op), aSON);
                break;
            }
            case bcPraemie: {
                auto op = copyFor(*main, *f, year, group);
                // The premium is booked as a harvest line, whatever kind the pass line had.
                op->SetKind(aERN);
                op->setErnteTyp(2);
                op->setPEinh(13);
                op->setTFGroesse(a);
                add(std::move(op), aERN);
                break;
            }
            case bcErnte:
                // Every non-null harvest line is copied, even unoccupied ones, and marked
                // occupied. Both working and transport time are shared.
                for (const toArb* line : pass) {
                    if (!line)
                        continue;
                    auto op = copyFor(*line, *f, year, group);
                    shareTime(*op, a, areaTotal, count);
                    shareTransportTime(*op, a, areaTotal, count);
                    op->setTFGroesse(a);
                    op->setBelegt(true);
                    add(std::move(op), aERN);
                }
                break;
            default:
                // Raised while only the plan exists, so an unknown code changes nothing.
                throw std::invalid_argument("unbekannte Art der Sammeleingabe");
            }
            plan.push_back(std::move(pf));
        }

        // Nothing has been touched so far; from here on nothing can fail but the save.
        const bool changedBefore = jahr->Geaendert;
        struct CropBefore {
            TSchlag5* f;
            QString anbau, sorte, zw, zwSorte;
        };
        std::vector<CropBefore> crops;
        for (PlannedField& pf : plan) {
            TSchlag5* f = pf.field;
            // The crops are saved for every field, sown or not, so that the rollback restores all
            // of them.
            crops.push_back({f, f->AnbauFrucht(), f->Sorte(), f->ZwFrucht(), f->ZwSorte()});
            const QString mainBefore = f->AnbauFrucht().trimmed();
            for (PlannedLine& l : pf.lines) {
                toArb* raw = l.op.get();
                // The year takes ownership of the line here; the raw pointer stays valid as long
                // as the line is in the field.
                jahr->InsertCollectiveLine(f->SchlagNr(), f->Teil(), std::move(l.op), l.art, false);
                result.added.push_back(raw);
            }
            if (pf.recordCrop) {
                // The sown crop becomes the second crop only where the field already had another one.
                if (mainBefore.isEmpty()) {
                    f->setAnbauFrucht(pf.crop);
                    f->setSorte(pf.variety);
                } else if (mainBefore.compare(pf.crop, Qt::CaseInsensitive) != 0) {
                    f->setAnbauFrucht(crops.back().anbau);
                    f->setSorte(crops.back().sorte);
                    f->setZwFrucht(pf.crop);
                    f->setZwSorte(pf.variety);
                } else if (f->Sorte().trimmed().isEmpty()) {
                    f->setSorte(pf.variety);
                }
            }
        }
        // The year's flat lists once for the whole pass, not once per line.
        jahr->AllOperations();
        if (!store.SaveYear(year)) {
            // Take the pass out again so that memory matches the files.
            for (toArb* op : result.added)
                for (TSchlag5* f : fields)
                    if (const int i = f->Arbeiten.IndexOf(op); i >= 0) {
                        f->Arbeiten.Delete(i);
                        break;
                    }
            for (const CropBefore& c : crops) {
                c.f->setAnbauFrucht(c.anbau);
                c.f->setSorte(c.sorte);
                c.f->setZwFrucht(c.zw);
                c.f->setZwSorte(c.zwSorte);
            }
            result.added.clear();
            // The flat lists are rebuilt after the removal, and the change mark is restored as it
            // was before the pass.
            jahr->AllOperations();
            jahr->Geaendert = changedBefore;
            throw std::runtime_error("Das Erntejahr konnte nicht gespeichert werden");
        }
        result.ok = true;
        LogAblauf(QStringLiteral("Sammeleingabe Art %1: %2 Schläge, %3 Zeilen")
                      .arg(code)
                      .arg(count)
                      .arg(result.added.size()));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Sammeleingabe]  ART ") + errorText(e));
        result.ok = false;
        // Pointers to lines that may have been removed are never returned on failure.
        result.added.clear();
        result.message = QStringLiteral("Die Sammeleingabe wurde nicht gebucht: ") + errorText(e);
    }
    return result;
}

} // namespace kw
