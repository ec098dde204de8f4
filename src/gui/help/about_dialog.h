#pragma once
// "Info": picture, name, version and licence of the program, and the libraries it uses with theirs.

#include <QDialog>

namespace kw {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    // The text of the library table (tests).
    static QString librariesHtml();
};

} // namespace kw
