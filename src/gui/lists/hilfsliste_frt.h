/*
 * Declares the Fruechte list window. Unlike the other list windows, it keeps a reference to its
 * list so that it can hand that list to the entry dialog.
 */
#pragma once
// THilfslisteFRT: the window "Liste Anbaufrüchte".

#include "gui/lists/hilfsliste_base.h"

namespace kw {

class toFruchtListe;

class THilfslisteFRT : public THilfslisteBase {
    Q_OBJECT
public:
    static QString caption() { return ListTitle(ListKind::Fruechte); }
    explicit THilfslisteFRT(QWidget* parent = nullptr, toFruchtListe* list = nullptr, const QString& dir = {});

protected:
    bool EditEntry(tOBaseListe& entry, bool load) override;
    QStringList RowTexts(const tOBaseListe& entry) const override;
    QString CloseQuestionText() const override;

private:
    // Refers to the list the window was opened on; it must outlive the window.
    toFruchtListe& m_fruechte;
};

} // namespace kw
