/*
 * Declares the Schlepper list window, a THilfslisteBase captioned ListTitle(ListKind::Schlepper)
 * with the three required overrides.
 */
#pragma once
// THilfslisteSLP: the window "Liste Schlepper".

#include "gui/lists/hilfsliste_base.h"

namespace kw {

class toSchlepperliste;

class THilfslisteSLP : public THilfslisteBase {
    Q_OBJECT
public:
    static QString caption() { return ListTitle(ListKind::Schlepper); }
    explicit THilfslisteSLP(QWidget* parent = nullptr, toSchlepperliste* list = nullptr, const QString& dir = {});

protected:
    bool EditEntry(tOBaseListe& entry, bool load) override;
    QStringList RowTexts(const tOBaseListe& entry) const override;
    QString CloseQuestionText() const override;
};

} // namespace kw
