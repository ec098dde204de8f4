#pragma once
// The state behind the split dialog ("Schlag teilen"): the two part areas, the track bar and the two lists
// of parcel shares (the first stays with the field, the second goes to the new part), with moving,
// merging and dividing of shares. Apply() runs the year's Split and hands the shares out; the dialog and
// `krumenwart-cli teilen` both drive this model.

#include "core/store/parcel_share.h"

#include <QString>
#include <vector>

namespace kw {

class TSchlag5;
class TOSchlaege;

class SplitModel {
public:
    void SetField(TSchlag5* field);
    TSchlag5* field() const { return m_field; }

    double total() const { return m_total; }
    double teil1() const { return m_teil1; }
    double teil2() const { return m_teil2; }
    int trackMax() const;
    int trackPos() const { return m_track; }
    bool parcelPanel() const { return m_parcelPanel; }

    // The track bar moved to pos (1/10000 ha).
    void setTrack(int pos);
    // A value typed into NE_Schlagteil1 / NE_Schlagteil2 when the box is left.
    void leaveTeil1(double value);
    void leaveTeil2(double value);

    const tFluren& first() const { return m_first; }
    const tFluren& second() const { return m_second; }
    double summe1() const;
    double summe2() const;

    // ">" and "<": the shares at the given rows move to the end of the other list.
    void moveToSecond(std::vector<int> rows);
    void moveToFirst(std::vector<int> rows);
    // ">>" and "<<": all shares, merged into an equal parcel of the target list.
    void moveAllToSecond();
    void moveAllToFirst();

    // "<=>": starts dividing the share at row of the first list; false for no such row.
    bool beginDivide(int row);
    bool dividing() const { return m_divide >= 0; }
    QString divideText() const;
    double split1() const { return m_split1; }
    double split2() const { return m_split2; }
    void leaveSplit1(double value);
    void leaveSplit2(double value);
    // "Teilen".
    void teilen();

    // OK: splits the field in its year with teil1 : teil2 and gives the second list to the new part;
    // the year is saved once. Returns the new part, or nullptr with a German message.
    TSchlag5* Apply(TOSchlaege& year, QString* message);
    // After a successful Apply: what the user should know beyond the split itself (the field's boundary
    // stays with the first part); empty when nothing.
    QString hinweis() const { return m_hinweis; }

private:
    void updateSums();
    static void moveRows(tFluren& from, tFluren& to, std::vector<int> rows);
    static void moveAll(tFluren& from, tFluren& to);
    double partnerArea() const;

    TSchlag5* m_field = nullptr;
    double m_total = 0;
    double m_teil1 = 0;
    double m_teil2 = 0;
    int m_track = 0;
    bool m_parcelPanel = false;
    tFluren m_first;
    tFluren m_second;
    int m_divide = -1;   // row in the first list being divided
    int m_partner = -1;  // row in the second list of the same parcel
    double m_split1 = 0;
    double m_split2 = 0;
    QString m_hinweis;
};

} // namespace kw
