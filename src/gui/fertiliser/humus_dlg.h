#pragma once
// "Humusanalyse": date, humus content, C and N of one field.

#include "core/fertiliser/bodenanalyse.h"

#include <QDialog>

class QDateEdit;

namespace kw {

class TNumEdit;

class THumusDlg : public QDialog {
    Q_OBJECT
public:
    explicit THumusDlg(QWidget* parent = nullptr);

    void SetData(const THumusDaten& d);   // the stored date replaces today's only when it is above 0
    THumusDaten GetData() const;

    QDateEdit* dateEdit() const { return m_datum; }
    TNumEdit* humusEdit() const { return m_humus; }
    TNumEdit* cEdit() const { return m_c; }
    TNumEdit* nEdit() const { return m_n; }

private:
    QDateEdit* m_datum = nullptr;
    TNumEdit* m_humus = nullptr;
    TNumEdit* m_c = nullptr;
    TNumEdit* m_n = nullptr;
};

} // namespace kw
