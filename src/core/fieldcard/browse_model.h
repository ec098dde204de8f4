#pragma once
// What the browse window ("Nachschlagen") shows and how it leafs: the current year and field, a working
// copy of the field built like the field card's, the rows left after the browse filter, leafing past
// parked fields and across years. Nothing is ever written back to the store.

#include "core/fieldcard/field_card_model.h"

#include <QString>
#include <memory>
#include <vector>

namespace kw {

class tGesamt_Schlagdaten;
class TSchlag5;

class BrowseModel {
public:
    explicit BrowseModel(tGesamt_Schlagdaten& store, const FieldCardOptions& options = FieldCardOptions::fromSettings());
    ~BrowseModel();

    // Finds the field in its year by number and part (index 0 when not found) and shows it.
    void SetData(const TSchlag5& field);
    int year() const { return m_year; }
    int index() const { return m_index; }
    TSchlag5* current() const;
    const FieldCardModel* card() const { return m_card.get(); }
    // Model rows of the working copy that are shown, in order.
    const std::vector<int>& rows() const { return m_rows; }
    FieldCardRowView rowView(int shownRow) const;

    bool chronologisch() const { return m_opt.chronologisch; }
    void setChronologisch(bool on);

    // Page Down / Page Up: the next / previous unparked field of the year; false when there is none.
    bool nextField();
    bool previousField();
    // "+" / "-": the same field in the next / previous year. Empty on success, else the message and the
    // view stays.
    QString nextYear();
    QString previousYear();

    // The operations of the shown rows, for the printout.
    std::vector<const toArb*> shownOperations() const;

private:
    void show(int year, int index);
    QString toYear(int year, bool forward);

    tGesamt_Schlagdaten& m_store;
    FieldCardOptions m_opt;
    int m_year = 0;
    int m_index = 0;
    std::unique_ptr<FieldCardModel> m_card;
    std::vector<int> m_rows;
};

} // namespace kw
