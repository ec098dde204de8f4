#pragma once
// TFrKVertReport (cost distribution) and TFrVergleichReport (comparison): title, farm lines, the chart as a
// picture ("Chart1") and its values as a table (Name, Aufwand, Ertrag).

#include "core/evaluation/kostenverteilung.h"
#include "report/prepared_report.h"

class QWidget;

namespace kw {

class TFrKVertReport {
public:
    PreparedReport Prepare(const Kostenverteilung& k, bool dreiD);
    // mode 0 prints, 1 previews; errors are logged and returned.
    bool Execute(int mode, const Kostenverteilung& k, bool dreiD, QWidget* parent = nullptr, QString* error = nullptr);
};

class TFrVergleichReport {
public:
    PreparedReport Prepare(const Vergleich& v, int modus);
    bool Execute(int mode, const Vergleich& v, int modus, QWidget* parent = nullptr, QString* error = nullptr);
};

} // namespace kw
