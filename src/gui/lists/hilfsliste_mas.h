/*
 * Declares the Maschinen list window, a THilfslisteBase with ListTitle(ListKind::Maschinen) as its
 * caption and the three overrides the base requires.
 */
#pragma once
// THilfslisteMAS: the window "Liste Maschinen".

#include "gui/lists/hilfsliste_base.h"

namespace kw {

class toMaschinenliste;

class THilfslisteMAS : public THilfslisteBase {
    Q_OBJECT
public:
    static QString caption() { return ListTitle(ListKind::Maschinen); }
    explicit THilfslisteMAS(QWidget* parent = nullptr, toMaschinenliste* list = nullptr, const QString& dir = {});

protected:
    bool EditEntry(tOBaseListe& entry, bool load) override;
    QStringList RowTexts(const tOBaseListe& entry) const override;
    QString CloseQuestionText() const override;
};

} // namespace kw
