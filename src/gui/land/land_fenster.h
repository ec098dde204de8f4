#pragma once
// Openers of the land register windows: the parcel list of a field ("flurstuecke"), the area register
// ("flaechenverz"), the lease list ("pachtvertraege") and the crop list of parcels ("anbauliste").

namespace kw {

class THaupt;
class TSchlag5;
class TFlurStueckListe;
class TFlaechenverzeichnis;
class TPachtvertraege;
class TFlurAnbauFrucht;

void registerLandWindows();

// One parcel list per field: an open one for the same field comes to the front.
TFlurStueckListe* openFlurstueckListe(THaupt& haupt, TSchlag5& field);
// The menu entries of "&Flurverwaltung": each asks its selection first; null when cancelled or empty.
TFlaechenverzeichnis* openFlaechenverzeichnis(THaupt& haupt);
TPachtvertraege* openPachtvertraege(THaupt& haupt);
TFlurAnbauFrucht* openAnbauliste(THaupt& haupt);

} // namespace kw
