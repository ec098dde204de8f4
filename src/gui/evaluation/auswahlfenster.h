#pragma once
// TAuswahlfenster ("Auswahl"): one list of texts, the first preselected; a double click confirms. The result
// is the text at the current row, empty when the list is empty.

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace kw {

class TAuswahlfenster : public QDialog {
    Q_OBJECT
public:
    explicit TAuswahlfenster(QWidget* parent = nullptr);
    void Setup(const QStringList& texts);
    QString GetSelection() const;

    QListWidget* Liste = nullptr;
};

} // namespace kw
