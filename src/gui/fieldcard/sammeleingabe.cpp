/*
 * Runs one bulk entry over the marked fields of the main window. It reads the bulk code, the
 * marked fields with their count and area, and the harvest year, then lets enterPass show the
 * dialog for that code, prepared for the marked fields. It passes the resulting records, as
 * non-owning pointers, to RunBulk against the store. Afterwards it refills the field list and
 * counts how many marked fields received at least one added record. With none, the list goes back
 * to mode 0; otherwise the bulk selection of the same code restarts and the count is reported.
 */
#include "gui/fieldcard/sammeleingabe.h"

#include "core/base/log.h"
#include "core/base/user_message.h"
#include "core/fieldcard/bulk_entry.h"
#include "core/store/field_record.h"
#include "core/store/multi_year_store.h"
#include "gui/fieldcard/aussaat_item.h"
#include "gui/fieldcard/bodenbearbeitung_item.h"
#include "gui/fieldcard/duengung_item.h"
#include "gui/fieldcard/ernte_item.h"
#include "gui/fieldcard/pflanzenschutz_item.h"
#include "gui/fieldcard/sonstige_item.h"
#include "gui/shell/field_list_panel.h"
#include "gui/shell/haupt.h"

#include <QDialog>
#include <algorithm>
#include <functional>

namespace kw {

namespace {

using Lines = std::vector<std::unique_ptr<toArb>>;

// Builds an empty record of kind art for the harvest year; the dialogs fill it through GetData,
// and the other constructor arguments are passed as they stand.
std::unique_ptr<toArb> fresh(int art, int year)
{
    return std::make_unique<toArb>(art, false, 1, 1, year);
}

// Shows the dialog of the code prepared for the marked fields; on OK `lines` holds the pass.
bool enterPass(int code, int year, int count, double area, const std::vector<TSchlag5*>& fields, Lines& lines,
               QWidget* parent)
{
    // Each case appends its records and then indexes them from 0. This relies on lines being empty
    // on entry, which holds for the fresh Lines the caller passes; otherwise lines[0] would
    // address an older record.
    switch (code) {
    case bcBodenbearbeitung: {
        TBodenbearbeitungItem dlg(parent);
        dlg.SetHarvestYear(year);
        dlg.SetSammelData(count, area);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        lines.push_back(fresh(aBBA, year));
        dlg.GetData(*lines[0]);
        return true;
    }
    case bcDuengung: {
        TDuengungItem dlg(parent);
        dlg.SetHarvestYear(year);
        dlg.SetSammelData(count, area);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // A fertilisation pass always yields three aGRD records, filled in one GetData call in the
        // order of lines.
        for (int i = 0; i < 3; ++i)
            lines.push_back(fresh(aGRD, year));
        dlg.GetData(*lines[0], *lines[1], *lines[2]);
        return true;
    }
    case bcSaat: {
        TAussaatItem dlg(parent);
        dlg.SetHarvestYear(year);
        dlg.SetSammelData(count, area);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // A sowing pass yields three lines in a fixed order: the sowing, then a tillage and a
        // fertiliser record. The last two go to the dialog as pointers.
        lines.push_back(fresh(aSAT, year));
        lines.push_back(fresh(aBBA, year));
        lines.push_back(fresh(aGRD, year));
        dlg.GetData(*lines[0], lines[1].get(), lines[2].get());
        return true;
    }
    case bcPflanzenschutz: {
        // The two fertiliser records exist before the dialog opens, so SetSammelData can hand them
        // to it. After OK the pass is ordered as the product records followed by fert1 and fert2.
        TArbeiten products;
        auto fert1 = fresh(aGRD, year);
        auto fert2 = fresh(aGRD, year);
        TPflanzenschutzItem dlg(parent);
        dlg.SetHarvestYear(year);
        dlg.SetSammelData(count, products, fert1.get(), fert2.get(), area);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        dlg.GetData(products, *fert1, *fert2);
        // Products are cloned because the local TArbeiten goes out of scope when this case
        // returns.
        for (const auto& p : products)
            lines.push_back(p->Clone());
        lines.push_back(std::move(fert1));
        lines.push_back(std::move(fert2));
        return true;
    }
    // Other work and premiums share one dialog; only for bcPraemie is it switched by SetPraemie,
    // and that happens before SetSammelData.
    case bcSonstiges:
    case bcPraemie: {
        TSonstigeItem dlg(parent);
        dlg.SetHarvestYear(year);
        if (code == bcPraemie)
            dlg.SetPraemie();
        dlg.SetSammelData(count, area);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        lines.push_back(fresh(aSON, year));
        dlg.GetData(*lines[0]);
        return true;
    }
    case bcErnte: {
        QString c1, c2, message;
        // A harvest needs BulkCommonCrops to succeed for the marked fields. On failure its message
        // is shown and nothing is booked; on success c1 and c2 prepare the dialog.
        if (!BulkCommonCrops(fields, c1, c2, &message)) {
            showUserMessage(MessageKind::Error, message, MessageButtons::Ok);
            return false;
        }
        TArbeiten records;
        records.Add(fresh(aERN, year));
        TErnte2Item dlg(parent);
        dlg.SetHarvestYear(year);
        dlg.SetSammelData(count, c1, records, c2, area);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        dlg.GetData(records);
        for (const auto& r : records)
            lines.push_back(r->Clone());
        return true;
    }
    // An unknown bulk code opens no dialog and books nothing.
    default:
        return false;
    }
}

} // namespace

void runSammeleingabe(THaupt& haupt)
{
    FieldListPanel* panel = haupt.fieldList();
    const int code = haupt.bulkKind();
    const std::vector<TSchlag5*> fields = panel->markedFields();
    const double area = panel->markedArea();
    const int count = panel->markedCount();
    const int year = haupt.Erntejahr();
    int booked = 0;
    // Exceptions are only logged; the list refill and the mode switch below still run, with booked
    // left at 0.
    try {
        // Without marked fields or a loaded store no dialog opens, booked stays 0, and the list
        // returns to mode 0.
        if (!fields.empty() && haupt.store()) {
            Lines lines;
            if (enterPass(code, year, count, area, fields, lines, &haupt)) {
                // A non-owning view of the pass; lines keeps ownership until RunBulk has returned.
                std::vector<const toArb*> pass;
                for (const auto& l : lines)
                    pass.push_back(l.get());
                const BulkResult r = RunBulk(*haupt.store(), year, fields, area, code, pass);
                if (!r.ok && !r.message.isEmpty())
                    showUserMessage(MessageKind::Error, r.message, MessageButtons::Ok);
                // A field counts once if its Arbeiten contains any record from r.added. Example:
                // three fields marked, records added to two of them, so booked is 2, whatever the
                // number of records per field.
                if (r.ok)
                    for (TSchlag5* f : fields)
                        booked += std::any_of(r.added.begin(), r.added.end(),
                                              [f](const toArb* op) { return f->Arbeiten.IndexOf(op) >= 0; }) ? 1 : 0;
            }
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("[Sammeleingabe]  ART ") + QString::fromUtf8(e.what()));
    }
    // Crops recorded by a sowing show in the list.
    if (haupt.store())
        panel->Fill(haupt.store()->GetYear(year), haupt.showParked());
    // Cancel, a refused harvest, a failed RunBulk and an exception all end here.
    if (booked == 0) {
        haupt.SetListMode(0);
        return;
    }
    // Say what happened and stay in the selection of this kind, marks cleared, for the next pass.
    haupt.startBulkSelection(code);
    // Uses the singular sentence for exactly one field; otherwise %1 takes the count.
    showUserMessage(MessageKind::Information,
                    (booked == 1 ? QStringLiteral("Die Sammeleingabe wurde auf 1 Schlag gebucht.")
                                 : QStringLiteral("Die Sammeleingabe wurde auf %1 Schläge gebucht.").arg(booked))
                        + QStringLiteral("\nMarkieren Sie die Schläge des nächsten Durchgangs oder beenden Sie mit \u201EAbbrechen\u201C."),
                    MessageButtons::Ok);
}

// Makes runSammeleingabe the handler of the id "sammeleingabe" in the main window.
void registerSammeleingabe()
{
    THaupt::registerWindow(QStringLiteral("sammeleingabe"), QStringLiteral("sammeleingabe"), [](THaupt& h) { runSammeleingabe(h); });
}

} // namespace kw
