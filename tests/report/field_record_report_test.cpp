// The field record printouts: table cells per kind, sections, settings, layout, and the PDF text.

#include "core/base/program_settings.h"
#include "core/base/units.h"
#include "core/base/utils.h"
#include "core/fieldcard/field_card_model.h"
#include "core/store/field_record.h"
#include "report/field_record_report.h"
#include "report/report_output.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kw;

namespace {

// Adds a booked operation of kind art with name, quantity and unit, dated 3 April 2025, to f; the
// returned pointer belongs to f.Arbeiten and stays valid as long as the field does.
toArb* addOp(TSchlag5& f, int art, const char* name, double menge = 0, int einh = eDt)
{
    auto op = std::make_unique<toArb>(art, false, f.Teil(), f.SchlagNr(), f.Erntejahr());
    op->setBelegt(true);
    op->setBezeichnung(QString::fromUtf8(name));
    op->setMenge(menge);
    op->setEinh(std::uint8_t(einh));
    op->setDatum(DateToDouble(QDate(2025, 4, 3)));
    return f.Arbeiten.Add(std::move(op));
}

// Ten widths summing to 985; in narrowMap negative entries hide columns, and the visible ones (70
// + 120 + 90 + 250 + 60) sum to 590.
std::vector<int> widths() { return {70, 120, 90, 250, 95, 60, 120, 60, 60, 60}; }
std::vector<int> narrowMap() { return {1, 2, 3, 4, -5, 5, -7, -8, -9, -10}; } // 590 wide: portrait

// First row with exactly this name, or null; the pointer refers into rows and is valid only while
// that vector is unchanged.
const FieldReportRow* rowNamed(const std::vector<FieldReportRow>& rows, const char* name)
{
    for (const FieldReportRow& r : rows)
        if (r.Name == QString::fromUtf8(name))
            return &r;
    return nullptr;
}

// Words of a PDF page with their horizontal extent, from pdftotext -bbox.
struct Word {
    // Text of one word; x0/x1 are its left and right edges, y0 its top, in PDF points.
    QString text;
    double x0, x1, y0;
};
// Parses pdftotext -bbox output with a regex that expects the attributes in the order xMin, yMin,
// xMax, yMax; a word containing an HTML entity keeps it unescaped.
std::vector<Word> pdfWords(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Static so the pattern is compiled once for all calls.
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    std::vector<Word> words;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

class FieldReportTest : public testing::Test {
protected:
    // Each test starts from default settings and a fresh field of 10 ha; TearDown resets the
    // settings again so changes do not leak into later tests.
    void SetUp() override
    {
        resetProgramSettings();
        field = std::make_unique<TSchlag5>(3, 2025, 1);
        field->setName(QStringLiteral("Kirchenstück"));
        field->setFlaeche(10);
    }
    void TearDown() override { resetProgramSettings(); }
    std::unique_ptr<TSchlag5> field;
};

TEST_F(FieldReportTest, CellsPerKind)
{
    toArb* k = addOp(*field, aGRD, "Kieserit", 1.0);
    k->setNaehrstoffe(4, 25);
    k->setNaehrstoffe(5, 20);
    k->setPreis(30);
    k->setPEinh(eDt);
    k->setStunden(1);
    k->setMinuten(30);
    toArb* kas = addOp(*field, aGRD, "KAS", 2.0);
    kas->setNaehrstoffe(0, 27);
    kas->setNaehrstoffe(1, 13.5);
    kas->setTeilflaeche(true);
    // A fifth of the field: 2 dt KAS at 27 % is 54 kg N and at 13.5 % 27 kg, so the cell shows
    // 54/5 = 10.8 → "11" and 27/5 = 5.4 → "5".
    kas->setTFGroesse(2); // a fifth of the field
    toArb* s = addOp(*field, aSAT, "Winterweizen", 180, eKg);
    s->setTKG(48);
    s->setKeim(95);
    s->setPflQm(320);
    s->setZertifiziert(true);
    toArb* p = addOp(*field, aPFS, "Herbizid", 1, eL);
    p->setPSMTyp(1);
    p->setAnwender(2);
    p->setNotiztext(QStringLiteral("Ungräser"));
    toArb* p2 = addOp(*field, aPFS, "Netzmittel", 0.5, eL);
    p2->setZeilentyp(1);
    toArb* e = addOp(*field, aERN, "Winterweizen", 80);
    e->setErnteTyp(1);
    e->setFeuchte(14.5);
    e->setLieferNr(QStringLiteral("Silo 2"));
    toArb* old = addOp(*field, aGRD3, "Altdünger", 1.0);
    old->setNaehrstoffe(2, 40);

    FieldReportOptions opt;
    FieldRecordReport r(*field, FieldReportKind::Art, widths(), defaultFieldCardColumnMap(), opt);
    const auto& rows = r.rows();
    const FieldReportRow* kr = rowNamed(rows, "Kieserit");
    ASSERT_NE(kr, nullptr);
    EXPECT_EQ(kr->Datum, "03.04.25");
    EXPECT_EQ(kr->N_Mg, "25");
    EXPECT_EQ(kr->N_S, "20");
    EXPECT_EQ(kr->N_P, "");
    EXPECT_EQ(kr->Menge, "1.0");
    EXPECT_EQ(kr->Einh, "dt");
    EXPECT_EQ(kr->Preis, "30.00");
    const FieldReportRow* kasr = rowNamed(rows, "KAS");
    // The sum N below is the unrounded 10.8.
    EXPECT_EQ(kasr->N_N, "11/5"); // 54 and 27 kg on a fifth of the field
    EXPECT_EQ(kasr->Part, "T");
    const FieldReportRow* sr = rowNamed(rows, "Winterweizen");
    EXPECT_EQ(sr->Typ, "Z");
    EXPECT_EQ(sr->TKG, "48.0");
    const FieldReportRow* pr = rowNamed(rows, "Herbizid");
    EXPECT_EQ(pr->Typ, "H");
    EXPECT_EQ(pr->Ind, "Ungräser");
    EXPECT_EQ(pr->Warte, "3");
    const FieldReportRow* p2r = rowNamed(rows, "Netzmittel");
    EXPECT_EQ(p2r->Datum, "");
    EXPECT_EQ(p2r->Warte, "");
    // The harvest row must come last among the rows.
    const FieldReportRow* er = rows.back().Art == aERN ? &rows.back() : nullptr;
    ASSERT_NE(er, nullptr);
    EXPECT_EQ(er->Typ, "R");
    EXPECT_EQ(er->Feuchte, "14.5");

    // Kind 3 prints with the fertilisations.
    const auto sections = r.sections();
    // Six sections; the fertilisation section holds three rows, Kieserit, KAS and the operation of
    // kind aGRD3.
    ASSERT_EQ(sections.size(), 6u);
    EXPECT_EQ(sections[1].title, "Düngung");
    EXPECT_EQ(sections[1].end - sections[1].first, 3);
    bool oldInFert = false;
    for (int i = sections[1].first; i < sections[1].end; ++i)
        oldInFert = oldInFert || rows[std::size_t(i)].Name == "Altdünger";
    EXPECT_TRUE(oldInFert);
    // Sums: MgO 25, S 20, N 54 / 5, P 40.
    EXPECT_NEAR(r.sums().Mg, 25, 1e-9);
    EXPECT_NEAR(r.sums().S, 20, 1e-9);
    EXPECT_NEAR(r.sums().N, 10.8, 1e-9);
    EXPECT_NEAR(r.sums().P, 40, 1e-9);
    EXPECT_EQ(r.variable("AnwenderStr").left(3), "3: ");

    // The continuous printout: sowing extras with their units, waiting time.
    FieldRecordReport c(*field, FieldReportKind::Chr, widths(), defaultFieldCardColumnMap(), opt);
    const FieldReportRow* sc = rowNamed(c.rows(), "Winterweizen");
    EXPECT_EQ(sc->TKG, "48.0 g");
    EXPECT_EQ(sc->Keim, "95.0 %");
    EXPECT_EQ(sc->PflQm, "320.0/m²");
    EXPECT_EQ(rowNamed(c.rows(), "Herbizid")->Warte, "---");
    EXPECT_EQ(rowNamed(c.rows(), "KAS")->N_N, "11");
}

// With printGeld off, price, machine cost and cost per ha stay empty even though they are set.
TEST_F(FieldReportTest, MoneyOffAndHiddenColumns)
{
    toArb* k = addOp(*field, aGRD, "KAS", 2.0);
    k->setPreis(25);
    k->setMKostenHa(12);
    FieldReportOptions off;
    off.printGeld = false;
    FieldRecordReport r(*field, FieldReportKind::Art, widths(), defaultFieldCardColumnMap(), off);
    EXPECT_EQ(r.rows()[0].Preis, "");
    EXPECT_EQ(r.rows()[0].MKosten, "");
    EXPECT_EQ(r.rows()[0].Ges_ha, "");

    struct Case {
        const char* title;
        std::vector<int> map;
        bool landscape;
        bool nutrients;
        int columns;
    } cases[] = {
        {"Vorgabe (Summe über 800)", defaultFieldCardColumnMap(), true, true, 10},
        {"schmal", narrowMap(), false, true, 5},
        {"ohne Zusatz", {1, 2, 3, -4, 4, 5, 6, -8, -9, -10}, false, false, 6},
        {"keine Spalte", {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10}, true, true, 10},
    };
    // Default map sums over 800 → landscape; narrow 590 → portrait with 5 columns; "ohne Zusatz"
    // sums to 555 with 6 columns and no nutrients; hiding every column falls back to all 10 in
    // landscape.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        FieldRecordReport rr(*field, FieldReportKind::Art, widths(), c.map, FieldReportOptions{});
        EXPECT_EQ(rr.layout().landscape, c.landscape);
        EXPECT_EQ(int(rr.layout().columns.size()), c.columns);
        const PreparedReport doc = rr.prepare();
        EXPECT_EQ(doc.landscape, c.landscape);
        EXPECT_EQ(doc.items("N_P").empty(), !c.nutrients);
        // Columns stay inside the page.
        const FieldReportColumn& last = rr.layout().columns.back();
        // The last column's right edge must stay at least 30 points inside the page width.
        EXPECT_LE(last.x + last.width, doc.pageWidth - 30);
    }
}

// With no operations, one page still prints the name with the year, the crop and all six section
// titles.
TEST_F(FieldReportTest, AFieldWithoutOperationsPrintsItsHeaderAndEmptySections)
{
    field->setAnbauFrucht(QStringLiteral("Winterraps"));
    FieldRecordReport r(*field, FieldReportKind::Art, widths(), narrowMap(), FieldReportOptions{});
    const PreparedReport doc = r.prepare();
    ASSERT_EQ(doc.pages.size(), 1u);
    const QString text = doc.pageText(0);
    for (const char* s : {"Kirchenstück     2025", "Winterraps", "Bodenbearbeitung", "Düngung", "Aussaat", "Pflanzenschutz",
                          "Sonstiges", "Ernte"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
}

TEST_F(FieldReportTest, NutrientsPrintUnderTheirHeadingsAndNamesAreNotCut)
{
    toArb* k = addOp(*field, aGRD, "Kieserit", 1.0);
    k->setNaehrstoffe(4, 25);
    k->setNaehrstoffe(5, 20);
    toArb* kas = addOp(*field, aGRD, "Ammonsulfatsalpeter grob", 3.0);
    kas->setNaehrstoffe(0, 27);
    kas->setNaehrstoffe(6, 12);
    toArb* s = addOp(*field, aSAT, "Winterweizen", 180, eKg);
    s->setTKG(48);
    s->setKeim(95);
    s->setPflQm(320);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("karte.pdf");
    // Runs for both the landscape default and the portrait narrow map, rewriting the same PDF each
    // time.
    for (const std::vector<int>& map : {defaultFieldCardColumnMap(), narrowMap()}) {
        FieldRecordReport r(*field, FieldReportKind::Art, widths(), map, FieldReportOptions{});
        ASSERT_TRUE(writeReportPdf(r.prepare(), pdf));
        const std::vector<Word> words = pdfWords(pdf);
        ASSERT_FALSE(words.empty());
        auto heading = [&](const QString& t) -> const Word* {
            for (const Word& w : words)
                if (w.text == t)
                    return &w;
            return nullptr;
        };
        // Finds the first word with this text whose top lies below the given heading's top, in
        // pdftotext's order.
        auto valueNear = [&](const QString& t, double below) -> const Word* {
            for (const Word& w : words)
                if (w.text == t && w.y0 > below)
                    return &w;
            return nullptr;
        };
        const QStringList headings{"N", "P2O5", "K2O", "MgO", "CaO", "S"};
        std::vector<const Word*> hs;
        for (const QString& h : headings) {
            hs.push_back(heading(h));
            ASSERT_NE(hs.back(), nullptr) << h.toStdString();
        }
        // Each value's centre is nearer to its own heading's centre than to any other nutrient heading.
        auto under = [&](const QString& value, int own) {
            const Word* v = valueNear(value, hs[std::size_t(own)]->y0);
            ASSERT_NE(v, nullptr) << value.toStdString();
            const double cx = (v->x0 + v->x1) / 2;
            for (int i = 0; i < int(hs.size()); ++i) {
                if (i == own)
                    continue;
                const double dOwn = std::abs(cx - (hs[std::size_t(own)]->x0 + hs[std::size_t(own)]->x1) / 2);
                const double dOther = std::abs(cx - (hs[std::size_t(i)]->x0 + hs[std::size_t(i)]->x1) / 2);
                EXPECT_LT(dOwn, dOther) << value.toStdString() << " under " << headings[own].toStdString() << " vs "
                                        << headings[i].toStdString();
            }
        };
        under(QStringLiteral("25"), 3);
        under(QStringLiteral("20"), 5);
        // 3.0 × 12 = 36 from the second fertiliser, expected under the heading at index 4.
        under(QStringLiteral("36"), 4);
        // Sowing extras are separate words, names whole.
        EXPECT_NE(heading(QStringLiteral("48.0")), nullptr);
        EXPECT_NE(heading(QStringLiteral("95.0")), nullptr);
        EXPECT_NE(heading(QStringLiteral("320.0")), nullptr);
        EXPECT_NE(heading(QStringLiteral("grob")), nullptr);
        EXPECT_NE(heading(QStringLiteral("Ammonsulfatsalpeter")), nullptr);
    }
}

} // namespace

// The collective printout: every field handed over is printed into one document, page numbers counted
// across it, whether painted as one print job (the window's "In PDF-Datei drucken") or written as PDF.
TEST_F(FieldReportTest, CollectivePrintoutHoldsEveryFieldNumberedAcross)
{
    // Three fields numbered 1 to 3, each with one tillage operation, owned here while the reports
    // refer to them.
    std::vector<std::unique_ptr<TSchlag5>> owned;
    for (const char* name : {"Kirchenstück", "Mühlenkamp", "Achterkoppel"}) {
        auto f = std::make_unique<TSchlag5>(int(owned.size()) + 1, 2025, 1);
        f->setName(QString::fromUtf8(name));
        f->setFlaeche(5);
        addOp(*f, aBBA, "Pflug");
        owned.push_back(std::move(f));
    }
    std::vector<const TSchlag5*> fields;
    for (const auto& f : owned)
        fields.push_back(f.get());
    std::vector<int> progress;
    const std::vector<PreparedReport> docs = PrepareFieldReports(fields, FieldReportKind::Art, widths(), narrowMap(),
                                                                 FieldReportOptions{}, [&](int done) { progress.push_back(done); });
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
    int total = 0;
    for (const PreparedReport& d : docs)
        total += int(d.pages.size());
    ASSERT_GE(total, 3);
    int page = 0;
    // Page numbers run across all documents: the k-th page overall must read "Seite k von
    // <total>".
    for (const PreparedReport& d : docs)
        for (int p = 0; p < int(d.pages.size()); ++p) {
            ++page;
            EXPECT_TRUE(d.pageText(p).contains(QStringLiteral("Seite %1 von %2").arg(page).arg(total))) << d.pageText(p).toStdString();
        }

    QTemporaryDir dir;
    auto pdfText = [](const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString written = dir.filePath(QStringLiteral("sammel.pdf"));
    ASSERT_TRUE(writeReportsPdf(docs, written));
    // The print path paints into a PDF printer set up from the first document, next to the direct
    // PDF writer.
    QPrinter printer(QPrinter::HighResolution);
    const QString printed = dir.filePath(QStringLiteral("drucker.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    setupPrinterForReport(printer, docs.front());
    QString error;
    ASSERT_TRUE(paintReports(docs, printer, &error)) << error.toStdString();
    for (const QString& pdf : {written, printed}) {
        const QString text = pdfText(pdf);
        for (const char* name : {"Kirchenstück", "Mühlenkamp", "Achterkoppel"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << pdf.toStdString() << ": " << name;
        EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von %1").arg(total))) << pdf.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von %1").arg(total))) << pdf.toStdString();
        // pdftotext ends each page with a form feed, so the count equals the total number of
        // pages.
        EXPECT_EQ(text.count(QLatin1Char('\f')), total) << pdf.toStdString();
    }
}
