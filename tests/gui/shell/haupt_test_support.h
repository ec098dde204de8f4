/*
 * Builds a fixture that runs a main window over a throwaway data folder. SetUp resets the shared
 * program settings and points both data folders at the temporary directory. It installs a message
 * handler that records each text with its buttons and answers from the answers queue. A test first
 * adds years with addYear, then calls openWindow, and fills answers before the call that will ask.
 * TearDown destroys the window before the store it points into, then removes the handler, which
 * captures this fixture.
 */
#pragma once
// A main window over a small farm held in a temporary data folder, with every question answered from a
// queue and every message recorded.

#include "core/base/program_settings.h"
#include "core/base/user_message.h"
#include "core/store/multi_year_store.h"
#include "gui/controls/ex_stringgrid.h"
#include "gui/fieldcard/schlag_basis_dlg.h"
#include "gui/shell/field_list_panel.h"
#include "gui/shell/haupt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <deque>
#include <memory>

namespace kw::testing {

// One field to create: nr and teil go into the TSchlag5 constructor, the strings are UTF-8, and
// parked defaults to false, so most specs leave it out.
struct FieldSpec {
    int nr;
    int teil;
    const char* name;
    const char* frucht;
    const char* sorte;
    double ha;
    bool parked = false;
};

class HauptFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<tGesamt_Schlagdaten> store;
    std::unique_ptr<THaupt> haupt;
    // Consumed from the front, one answer per question asked; once empty, every further question
    // gets No.
    std::deque<MessageResult> answers;
    QStringList messages;
    QList<MessageButtons> buttons; // the buttons of each message, in step with messages

    void SetUp() override
    {
        // programSettings() is shared by all tests in the process, so it is reset before the
        // folders are pointed at this test's directory.
        resetProgramSettings();
        programSettings().DatenDir = dir.path() + QLatin1Char('/');
        programSettings().HilfslistenDir = dir.path() + QLatin1Char('/');
        programSettings().Bak = false;
        setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons b) {
            messages << text;
            buttons << b;
            // With an empty queue the question is declined, so a test that queues nothing refuses
            // every question and still has it recorded in messages.
            if (answers.empty())
                return MessageResult::No;
            const MessageResult r = answers.front();
            answers.pop_front();
            return r;
        });
        // New fields and their basic data are entered in this dialog; other windows stay unregistered
        // unless a test registers them.
        registerSchlagBasisDlg();
        store = std::make_unique<tGesamt_Schlagdaten>();
        store->setDataDir(dir.path() + QLatin1Char('/'));
    }

    void TearDown() override
    {
        // The window holds the raw pointer handed over by setStore(store.get()), so it must go
        // before the store does.
        haupt.reset();
        store.reset();
        // The handler captures this fixture, so it is cleared before the fixture ends.
        setUserMessageHandler({});
    }

    // The store takes ownership of the year; the returned pointer lets a test change fields
    // afterwards, as done with setVorfrucht before opening the window.
    TOSchlaege* addYear(int jahr, const std::vector<FieldSpec>& fields)
    {
        auto y = std::make_unique<TOSchlaege>();
        y->Jahr = jahr;
        for (const FieldSpec& s : fields) {
            auto f = std::make_unique<TSchlag5>(s.nr, jahr, s.teil);
            f->setName(QString::fromUtf8(s.name));
            f->setAnbauFrucht(QString::fromUtf8(s.frucht));
            f->setSorte(QString::fromUtf8(s.sorte));
            f->setFlaeche(s.ha);
            f->setGeparkt(s.parked);
            y->Add(std::move(f));
        }
        return store->AddYear(std::move(y));
    }

    // The store is attached before ApplyColumnMap and showYear, which read it; processEvents lets
    // showing and layout finish before the test reads the grid. A second call replaces the
    // previous window.
    void openWindow(int year)
    {
        haupt = std::make_unique<THaupt>();
        haupt->setStore(store.get());
        haupt->ApplyColumnMap();
        haupt->resize(1200, 800);
        haupt->show();
        haupt->showYear(year);
        QApplication::processEvents();
    }

    FieldListPanel& panel() { return *haupt->fieldList(); }
    TExStringgrid& grid() { return *panel().SchlagGrid(); }
    // Row 0 holds the headers, so reading starts at row 1; rows without a field, such as the
    // single empty row of an empty year, are skipped. Each entry reads "Name/Teil", e.g.
    // "Kirchacker/2".
    QStringList names()
    {
        QStringList out;
        for (int r = 1; r < grid().RowCount(); ++r)
            if (TSchlag5* f = panel().fieldAt(r))
                out << QStringLiteral("%1/%2").arg(f->Name()).arg(f->Teil());
        return out;
    }
};

} // namespace kw::testing
