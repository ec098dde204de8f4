/*
 * Declares the Sonstiges list window: a THilfslisteBase captioned ListTitle(ListKind::Sonstiges)
 * that supplies the entry dialog, the row texts and the closing question.
 */
#pragma once
// THilfslisteSOL: the window "Sonstiges" (other items).

#include "gui/lists/hilfsliste_base.h"

namespace kw {

class toSonstigesListe;

class THilfslisteSOL : public THilfslisteBase {
    Q_OBJECT
public:
    static QString caption() { return ListTitle(ListKind::Sonstiges); }
    explicit THilfslisteSOL(QWidget* parent = nullptr, toSonstigesListe* list = nullptr, const QString& dir = {});

protected:
    bool EditEntry(tOBaseListe& entry, bool load) override;
    QStringList RowTexts(const tOBaseListe& entry) const override;
    QString CloseQuestionText() const override;
};

} // namespace kw
