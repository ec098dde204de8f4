/*
 * Declares the Duenger list window: a THilfslisteBase whose caption is
 * ListTitle(ListKind::Duenger) and which supplies the entry dialog, the row texts and the question
 * asked on closing.
 */
#pragma once
// THilfslisteDNG: the window "Liste Düngemittel".

#include "gui/lists/hilfsliste_base.h"

namespace kw {

class toDuengerListe;

class THilfslisteDNG : public THilfslisteBase {
    Q_OBJECT
public:
    static QString caption() { return ListTitle(ListKind::Duenger); }
    explicit THilfslisteDNG(QWidget* parent = nullptr, toDuengerListe* list = nullptr, const QString& dir = {});

protected:
    bool EditEntry(tOBaseListe& entry, bool load) override;
    QStringList RowTexts(const tOBaseListe& entry) const override;
    QString CloseQuestionText() const override;
};

} // namespace kw
