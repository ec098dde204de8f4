#pragma once
// Shared bits of the master-data window tests: a temporary master-data folder that the program's lists
// use, typing into shown dialogs, and byte comparison of entries.

#include "core/base/program_settings.h"
#include "core/lists/hilfslisten.h"
#include "gui/controls/num_edit.h"
#include "gui/lists/neues_element.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kw::test {

// Points the master-data folder at a fresh temporary folder and empties the program's lists.
class HilfslistenFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldDir = programSettings().HilfslistenDir;
        programSettings().HilfslistenDir = m_dir.path() + QLatin1Char('/');
        for (toHilfsliste* l : Hilfslisten().Lists()) {
            l->Clear();
            l->SetChanged(false);
        }
    }
    void TearDown() override
    {
        setNeuesElementHooks({}, {});
        for (toHilfsliste* l : Hilfslisten().Lists()) {
            l->Clear();
            l->SetChanged(false);
        }
        programSettings().HilfslistenDir = m_oldDir;
    }
    QString dir() const { return m_dir.path(); }

    QTemporaryDir m_dir;
    QString m_oldDir;
};

inline void showActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Types text into a number field of a shown dialog and leaves it with Enter, as the user does.
inline void typeNumber(TNumEdit* e, const QString& text)
{
    e->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    e->selectAll();
    // Clear the old value first: the field keeps a selection only for digits typed over it.
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    QApplication::processEvents();
}

inline void typeText(QLineEdit* e, const QString& text)
{
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QTest::keyClicks(e, text);
}

inline QByteArray bytesOf(const tOBaseListe& e) { return e.toByteArray(); }

} // namespace kw::test
