#pragma once
// TSchlagSammelDruck ("Sammelausdruck"): prints the record of every given field by kind, in the columns
// of a chosen column configuration, after the printer dialog was confirmed. Started from the bulk
// selection ("Ausdrucke"); the window closes itself when done.

#include <QWidget>
#include <functional>
#include <vector>

class QPrinter;
class QProgressBar;

namespace kw {

class TSchlag5;
class THaupt;

class TSchlagSammelDruck : public QWidget {
    Q_OBJECT
public:
    explicit TSchlagSammelDruck(QWidget* parent = nullptr);
    ~TSchlagSammelDruck() override;

    void SetYear(const std::vector<TSchlag5*>& fields);
    // Asks for the configuration and the printer, then prints; returns the number of fields printed.
    int Start();

    // The printer dialog (tests answer it themselves); true prints on the printer it set up.
    using PrinterDialog = std::function<bool(QWidget* parent, QPrinter& printer)>;
    static PrinterDialog setPrinterDialog(PrinterDialog dialog);

    QProgressBar* ProgressBar = nullptr;

private:
    std::vector<TSchlag5*> m_fields;
};

// Registers "sammeldruck" (the bulk selection's "Start" for "Ausdrucke").
void registerSchlagSammelDruck();

} // namespace kw
