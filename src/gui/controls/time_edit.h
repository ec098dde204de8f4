#pragma once
// ttime_ed: a working time in hours and minutes, kept as one 16-bit value like the records do
// (low byte hours, high byte minutes). Shows "2:05", or "2.08" in decimal mode; reads "2:5", "1.5" or "1,5".

#include <QLineEdit>
#include <cstdint>

namespace kw {

class ttime_ed : public QLineEdit {
    Q_OBJECT
public:
    explicit ttime_ed(QWidget* parent = nullptr);

    // The packed value: hours + minutes * 256.
    std::uint16_t Zeit() const;
    void SetZeit(std::uint16_t packed);
    int Stunden() const { return Zeit() & 0xFF; }
    int Minuten() const { return Zeit() >> 8; }
    void SetStundenMinuten(int hours, int minutes);
    // Hours + minutes / 60.
    double AsHours() const;
    void SetHours(double hours);

    // Decimal display ("2.50" instead of "2:30"); starts from the program's "ZEITAUSGABE" setting.
    bool Dezimal() const { return m_dezimal; }
    void SetDezimal(bool on);

    // Reads a typed time: "h:m", or decimal hours ("," or "."); 255 hours or more give 0:00.
    static std::uint16_t ParseTime(const QString& text);
    // The shown text of a packed time.
    static QString TimeDisplay(std::uint16_t packed, bool dezimal);

    QSize sizeHint() const override;

Q_SIGNALS:
    void ZeitChanged(std::uint16_t packed);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void redraw();

    std::uint16_t m_zeit = 0;
    bool m_dezimal = false;
    bool m_editing = false;
};

} // namespace kw
