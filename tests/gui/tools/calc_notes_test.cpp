// The calculator and notes windows: keys and buttons, rates kept in the settings, the result typed into
// the field that had the focus, notes kept in the data folder.

#include "core/base/program_settings.h"
#include "core/base/settings_store.h"
#include "core/base/user_message.h"
#include "gui/controls/num_edit.h"
#include "gui/tools/form_calc.h"
#include "gui/tools/notizen.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kw;

namespace {

// Each test gets its own temporary data folder with reset program settings and a settings file
// inside it, so rates and notes from one test never reach the next. The message handler records
// every text and answers Ok, so a reported problem shows up in messages instead of waiting for a
// click.
class ToolWindowTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList messages;
    void SetUp() override
    {
        resetProgramSettings();
        // The trailing slash matters: the notes test expects the window's path to be exactly this
        // folder plus Notiz.txt.
        programSettings().DatenDir = dir.path() + QLatin1Char('/');
        openSettingsStore(dir.filePath(QStringLiteral("KRUMWART.ini")));
        setUserMessageHandler([this](MessageKind, const QString& text, MessageButtons) {
            messages << text;
            return MessageResult::Ok;
        });
    }
    void TearDown() override
    {
        // The handler is cleared and the store closed so the next fixture can open its own file in
        // its own folder.
        setUserMessageHandler({});
        closeSettingsStore();
    }
};

} // namespace

// 7, +, 5 and Return give 12.00, and the tape then holds two lines. "*2=" carries on from that
// result, so the display shows 24.00. After "c" the entry 1,5 gets a second comma from the key and
// a '.' from the keyboard; both are ignored, so the 2 joins as 1.52. Backspace then drops only the
// last digit.
TEST_F(ToolWindowTest, CalculatorButtonsAndKeyboard)
{
    TFormCalc calc;
    calc.show();
    QTest::mouseClick(calc.key(QStringLiteral("7")), Qt::LeftButton);
    QTest::mouseClick(calc.key(QStringLiteral("+")), Qt::LeftButton);
    QTest::keyClick(&calc, Qt::Key_5);
    QTest::keyClick(&calc, Qt::Key_Return);
    EXPECT_EQ(calc.displayText(), QStringLiteral("12.00"));
    ASSERT_EQ(calc.tapeList()->count(), 2);
    EXPECT_EQ(calc.tapeList()->currentRow(), 1); // the last line is selected
    QTest::keyClicks(&calc, "*2=");
    EXPECT_EQ(calc.displayText(), QStringLiteral("24.00"));
    // A second comma is ignored, from the key and from the keyboard.
    QTest::keyClicks(&calc, "c1,5");
    QTest::mouseClick(calc.key(QStringLiteral(",")), Qt::LeftButton);
    QTest::keyClicks(&calc, ".2");
    EXPECT_EQ(calc.displayText(), QStringLiteral("1.52"));
    QTest::keyClick(&calc, Qt::Key_Backspace);
    EXPECT_EQ(calc.displayText(), QStringLiteral("1.5"));
    QTest::keyClick(&calc, Qt::Key_Escape);
    EXPECT_FALSE(calc.isVisible());
}

// The first calculator lives only inside the block, so its rates are read back from the settings
// store after it is gone. The defaults are 10.7 and 7; after taking 19 and 5.5 the panel hides and
// the key is relabelled. A fresh calculator then reads 19 back: 100 with MwSt+ gives 100 + 19 % =
// 119.00.
TEST_F(ToolWindowTest, CalculatorRatesAreKeptInTheSettings)
{
    {
        TFormCalc calc;
        EXPECT_EQ(calc.key(QStringLiteral("MwSt+"))->text(), QStringLiteral("+ 10.7 %"));
        EXPECT_EQ(calc.key(QStringLiteral("MwSt-"))->text(), QStringLiteral("- 7 %"));
        calc.show();
        calc.showRates();
        EXPECT_TRUE(calc.rateGroup()->isVisible());
        calc.ratePlusEdit()->SetWert(19);
        calc.rateMinusEdit()->SetWert(5.5);
        calc.takeRates();
        EXPECT_FALSE(calc.rateGroup()->isVisible());
        EXPECT_EQ(calc.key(QStringLiteral("MwSt+"))->text(), QStringLiteral("+ 19 %"));
    }
    EXPECT_EQ(settingsStore().readString(QStringLiteral("Rechner"), QStringLiteral("MwSt")), QStringLiteral("19"));
    EXPECT_EQ(settingsStore().readString(QStringLiteral("Rechner"), QStringLiteral("MwStMin")), QStringLiteral("5.5"));
    TFormCalc again; // the next start
    again.pressButton(QStringLiteral("100"));
    again.pressButton(QStringLiteral("MwSt+"));
    EXPECT_EQ(again.displayText(), QStringLiteral("119.00"));
}

// 12 * 3 goes into the target field as 36.00. The transfer hides the calculator and leaves the
// other field empty. In the second part the form is made the active window with the number field
// focused; CommitText turns the typed 12 (from 7 + 5) into its value.
TEST_F(ToolWindowTest, TransferTypesTheResultIntoTheFocusedField)
{
    QWidget form;
    auto* amount = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    form.show();
    TFormCalc calc;
    calc.show();
    calc.setTransferTarget(amount);
    calc.pressButton(QStringLiteral("12"));
    calc.pressButton(QStringLiteral("*"));
    calc.pressButton(QStringLiteral("3"));
    calc.pressButton(QStringLiteral("\u00DCbername"));
    EXPECT_FALSE(calc.isVisible());
    EXPECT_EQ(amount->text(), QStringLiteral("36.00"));
    EXPECT_TRUE(other->text().isEmpty());

    // Into a number field of an entry dialog.
    auto* number = new TNumEdit(&form);
    number->setFocus();
    QApplication::setActiveWindow(&form);
    calc.show();
    calc.setTransferTarget(number);
    calc.pressButton(QStringLiteral("7"));
    calc.pressButton(QStringLiteral("+"));
    calc.pressButton(QStringLiteral("5"));
    calc.pressButton(QStringLiteral("\u00DCbername"));
    number->CommitText();
    EXPECT_DOUBLE_EQ(number->Wert(), 12.0) << number->text().toStdString();
}

// The old file holds raw bytes, one byte for the umlaut and a CR LF ending, and is read in as a
// plain newline. Closing the window writes the edited text back as UTF-8, two bytes for the umlaut
// and no trailing newline.
TEST_F(ToolWindowTest, NotesAreReadAndWrittenInTheDataFolder)
{
    const QString path = dir.filePath(QStringLiteral("Notiz.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("D\xfcnger bestellen\r\n"); // an older file in code page 1252
    }
    {
        TNotizen notes;
        EXPECT_EQ(notes.path(), path);
        EXPECT_EQ(notes.editor()->toPlainText(), QStringLiteral("D\u00FCnger bestellen\n"));
        notes.show();
        notes.editor()->selectAll();
        notes.editor()->insertPlainText(QStringLiteral("Saatgut \u00FC"));
        notes.close();
        EXPECT_FALSE(notes.isVisible());
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Saatgut \xc3\xbc"));
}

// Creating a folder under the file's name makes every save fail, so saveIfChanged returns false
// and reports the problem.
TEST_F(ToolWindowTest, NotesThatCannotBeSavedAreReported)
{
    const QString blocked = dir.filePath(QStringLiteral("gesperrt"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/Notiz.txt"))); // a folder where the file should be
    TNotizen notes(nullptr, blocked + QStringLiteral("/Notiz.txt"));
    notes.editor()->insertPlainText(QStringLiteral("x"));
    EXPECT_FALSE(notes.saveIfChanged());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Die Notizen konnten nicht")));
    // The modified mark is cleared before the window goes out of scope, so it no longer holds
    // unsaved text at the end of the test.
    notes.editor()->document()->setModified(false);
}
