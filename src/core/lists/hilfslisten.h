#pragma once
// The seven master-data lists, the plant protection users, and the set of them that the program keeps for
// the whole run (created at start, loaded from HilfslistenDir, saved at close).

#include "core/lists/crop_entry.h"
#include "core/lists/fertiliser_entry.h"
#include "core/lists/hilfsliste.h"
#include "core/lists/lessor_entry.h"
#include "core/lists/machine_entry.h"
#include "core/lists/other_entry.h"
#include "core/lists/plant_protection_entry.h"
#include "core/lists/psm_anwender.h"

#include <QStringList>
#include <array>

namespace kw {

class toMaschinenliste final : public toTypedHilfsliste<toMAS> {
public:
    QString FileName() const override { return QStringLiteral("Maschinen.dat"); }
    QString OldFileName() const override { return QStringLiteral("MASCHINE.dat"); }
    std::unique_ptr<tOBaseListe> NewEntry() const override { return std::make_unique<toMAS>(hMaschine); }
    // First machine whose own name (Maschine) equals name exactly; -1 when none.
    int IndexOfMaschine(const QString& name) const;

protected:
    QString OldLogTag() const override { return QStringLiteral("Alte MAS: "); }
};

class toSchlepperliste final : public toTypedHilfsliste<toMAS> {
public:
    QString FileName() const override { return QStringLiteral("Schlepper.dat"); }
    QString OldFileName() const override { return QStringLiteral("Schlepp.dat"); }
    std::unique_ptr<tOBaseListe> NewEntry() const override { return std::make_unique<toMAS>(hSchlepper); }
    // First tractor whose own name (Schlepper) equals name exactly; -1 when none.
    int IndexOfSchlepper(const QString& name) const;

protected:
    QString OldLogTag() const override { return QStringLiteral("Alte SLP: "); }
};

class toPflanzenschutzListe final : public toTypedHilfsliste<tOPSM> {
public:
    QString FileName() const override { return QStringLiteral("Pflanzenschutz.dat"); }
    QString OldFileName() const override { return QStringLiteral("PFLSCHTZ.dat"); }
    std::unique_ptr<tOBaseListe> NewEntry() const override { return std::make_unique<tOPSM>(); }
    // Registration number of the first product named name (letter case ignored); "-" when none.
    QString ZulassungsNr(const QString& name) const;

protected:
    QString OldLogTag() const override { return QStringLiteral("Alte PSM: "); }
};

class toDuengerListe final : public toTypedHilfsliste<toDNG> {
public:
    QString FileName() const override { return QStringLiteral("Duengemittel.dat"); }
    QString OldFileName() const override { return QStringLiteral("Duenger.dat"); }
    std::unique_ptr<tOBaseListe> NewEntry() const override { return std::make_unique<toDNG>(); }

protected:
    QString OldLogTag() const override { return QStringLiteral("Alte DNG: "); }
};

class toFruchtListe final : public toTypedHilfsliste<toFRT> {
public:
    QString FileName() const override { return QStringLiteral("Fruechte.dat"); }
    QString OldFileName() const override { return QStringLiteral("FRUCHT.dat"); }
    std::unique_ptr<tOBaseListe> NewEntry() const override { return std::make_unique<toFRT>(); }
    // The first crop whose Name, or non-empty AlterName, equals name (letter case ignored); null when none.
    toFRT* FindFrucht(const QString& name) const;
    // EPPO code of the first crop whose Name equals name (letter case ignored); empty when none.
    QString EppoCode(const QString& name) const;

protected:
    QString OldLogTag() const override { return QStringLiteral("Alte FRT: "); }
};

class toSonstigesListe final : public toTypedHilfsliste<toSOL> {
public:
    QString FileName() const override { return QStringLiteral("SonstigesV5"); }
    QString OldFileName() const override { return QStringLiteral("SONSTIG.dat"); }
    std::unique_ptr<tOBaseListe> NewEntry() const override { return std::make_unique<toSOL>(); }

protected:
    QString OldLogTag() const override { return QStringLiteral("Alte SON: "); }
};

// Lessors: the old file has 175-byte records; a converted list is written at once. The list is saved only
// when it was changed.
class toVerpaechterListe final : public toTypedHilfsliste<toVRP> {
public:
    QString FileName() const override { return QStringLiteral("Verpaechter.dat"); }
    QString OldFileName() const override { return QStringLiteral("VERPAECH.dat"); }
    std::unique_ptr<tOBaseListe> NewEntry() const override { return std::make_unique<toVRP>(); }
    bool Load(const QString& dir) override;
    bool Save(const QString& dir, QString* error = nullptr) override;

protected:
    QString OldLogTag() const override { return QString(); }
};

// All master data of one folder.
class THilfslisten {
public:
    toMaschinenliste Maschinen;
    toPflanzenschutzListe Pflanzenschutz;
    toDuengerListe Duenger;
    toFruchtListe Fruechte;
    toSchlepperliste Schlepper;
    toSonstigesListe Sonstiges;
    toVerpaechterListe Verpaechter;
    TPSMAnwender Anwender;

    // The seven lists in the order they are loaded and saved.
    std::array<toHilfsliste*, 7> Lists();

    // Loads every list and the users from dir. Returns the texts of the problems met (damaged or
    // unreadable files); the sound part of every file is loaded in any case.
    QStringList Load(const QString& dir);
    // Saves every list and the users to dir. Returns true when every file was written; otherwise errors
    // receives one German text per file that could not be written (its old contents stay).
    bool Save(const QString& dir, QStringList* errors = nullptr);
};

// --- the program's master data, alive from CreateHilfslisten to the end of the run ---
void CreateHilfslisten();
// Frees the lists (end of the program; tests).
void DestroyHilfslisten();
// The program's lists; created on first use when CreateHilfslisten has not run yet.
THilfslisten& Hilfslisten();
toMaschinenliste& MaschinenListe();
toPflanzenschutzListe& PflanzenschutzListe();
toDuengerListe& DuengerListe();
toFruchtListe& FruchtListe();
toSchlepperliste& SchlepperListe();
toSonstigesListe& SonstigesListe();
toVerpaechterListe& VerpaechterListe();
TPSMAnwender& PSMAnwender();

// Loads the program's lists from dir (empty: programSettings().HilfslistenDir); see THilfslisten::Load.
QStringList LoadHilfslisten(const QString& dir = QString());
// Saves the program's lists to dir (empty: programSettings().HilfslistenDir); see THilfslisten::Save.
bool SaveHilfslisten(QStringList* errors = nullptr, const QString& dir = QString());
// The users read from the legacy settings section "Pflanzenschutzanwender" (values in store order).
void ImportLegacyAnwender(const QStringList& names);

} // namespace kw
