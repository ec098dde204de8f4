/*
 * Declares the Verpaechter list window, a THilfslisteBase titled ListTitle(ListKind::Verpaechter)
 * that overrides the entry dialog, the row texts and the closing question.
 */
#pragma once
// THilfsListeVRP: the window "Verpächter" (lessors).

#include "gui/lists/hilfsliste_base.h"

namespace kw {

class toVerpaechterListe;

class THilfsListeVRP : public THilfslisteBase {
    Q_OBJECT
public:
    static QString caption() { return ListTitle(ListKind::Verpaechter); }
    explicit THilfsListeVRP(QWidget* parent = nullptr, toVerpaechterListe* list = nullptr, const QString& dir = {});

protected:
    bool EditEntry(tOBaseListe& entry, bool load) override;
    QStringList RowTexts(const tOBaseListe& entry) const override;
    QString CloseQuestionText() const override;
};

} // namespace kw
