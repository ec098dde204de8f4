/*
 * Declares the Pflanzenschutz list window: a THilfslisteBase titled
 * ListTitle(ListKind::Pflanzenschutz) that overrides the entry dialog, the row texts and the
 * closing question.
 */
#pragma once
// THilfslistePSM: the window "Pflanzenschutzmittel" (the list of plant protection products).

#include "gui/lists/hilfsliste_base.h"

namespace kw {

class toPflanzenschutzListe;

class THilfslistePSM : public THilfslisteBase {
    Q_OBJECT
public:
    static QString caption() { return ListTitle(ListKind::Pflanzenschutz); }
    explicit THilfslistePSM(QWidget* parent = nullptr, toPflanzenschutzListe* list = nullptr,
                            const QString& dir = {});

protected:
    bool EditEntry(tOBaseListe& entry, bool load) override;
    QStringList RowTexts(const tOBaseListe& entry) const override;
    QString CloseQuestionText() const override;
};

} // namespace kw
