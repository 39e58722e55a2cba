// SPDX-License-Identifier: MIT
#include "support/UiTestKit.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/TApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest-spi.h>

namespace {

TEST(ExceptionBoxText, FullStopOnlyAfterACharacterThatSortsAfterIt)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Tabel is vergrendeld", "Tabel is vergrendeld."},
        {"Klaar.", "Klaar."},
        {"", ""},
        {"Stop!", "Stop!"},       // '!' sorts before '.'
        {"Percentage kan niet groter dan 100 % zijn ", "Percentage kan niet groter dan 100 % zijn "},
        {"waarde 12%", "waarde 12%."},
        {"for field 'AANDEELPARTNER'", "for field 'AANDEELPARTNER'."}, // the quote sorts after '.'
        {"Fout: regel 2,", "Fout: regel 2,"},
        {"regel 1/2", "regel 1/2."},
        {"Fout\n12", "Fout\n12."},
    };
    for (const auto &[message, text] : cases)
        EXPECT_EQ(exceptionBoxText(QString::fromUtf8(message)), QString::fromUtf8(text)) << message;
}

class DialogTest : public UiTest {};

TEST_F(DialogTest, RecordingServiceAnswersFromItsQueueThenWithTheFirstButton)
{
    dialogs->answer(mrCancel);
    EXPECT_EQ(MessageDlg(QStringLiteral("Regel verwijderen?"), mtConfirmation, {mbOK, mbCancel}, 0), mrCancel);
    EXPECT_EQ(MessageDlg(QStringLiteral("Nog een?"), mtConfirmation, {mbCancel, mbOK}, 0), mrOk);
    EXPECT_EQ(MessageDlg(QStringLiteral("Opslaan?"), mtWarning, {mbYes, mbNo}, 0), mrYes);
    Application->showException(EDatabaseError(QStringLiteral("Kan niet")));

    ASSERT_EQ(dialogs->count(), 4);
    const DialogRecord &first = dialogs->shown()[0];
    EXPECT_EQ(first.kind, DialogRecord::MessageBox);
    EXPECT_EQ(first.type, mtConfirmation);
    EXPECT_EQ(first.caption, QStringLiteral("Confirm"));
    EXPECT_EQ(first.text, QStringLiteral("Regel verwijderen?"));
    EXPECT_EQ(first.buttons, TMsgDlgButtons({mbOK, mbCancel}));
    EXPECT_EQ(dialogs->shown()[3].kind, DialogRecord::ErrorBox);
    EXPECT_EQ(dialogs->shown()[3].text, QStringLiteral("Kan niet."));
}

TEST_F(DialogTest, AnswersLeftUnusedFailTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScopedRecordingDialogs inner;
            inner.answer(mrOk);
        },
        "never used");
    // The outer service is back.
    MessageDlg(QStringLiteral("x"), mtWarning, {mbOK}, 0);
    EXPECT_EQ(dialogs->count(), 1);
}

// The real boxes: the toolkit's captions, icons and button texts, in the buttons' order.
TEST_F(DialogTest, ScreenBoxesHaveTheToolkitsCaptionsAndButtons)
{
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        const char *caption;
        QMessageBox::Icon icon;
        QStringList texts;
        const char *press;
        int result;
    };
    const Case cases[] = {
        {mtWarning, {mbOK}, "Warning", QMessageBox::Warning, {"OK"}, "OK", mrOk},
        {mtError, {mbOK}, "Error", QMessageBox::Critical, {"OK"}, "OK", mrOk},
        {mtInformation, {mbOK}, "Information", QMessageBox::Information, {"OK"}, "OK", mrOk},
        {mtConfirmation, {mbCancel, mbOK}, "Confirm", QMessageBox::Question, {"OK", "Cancel"}, "Cancel", mrCancel},
        {mtConfirmation, {mbYes, mbNo}, "Confirm", QMessageBox::Question, {"&Yes", "&No"}, "&No", mrNo},
    };
    DialogService *recording = setDialogService(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList texts;
        QTimer::singleShot(0, [&] {
            QMessageBox *box = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
            title = box->windowTitle();
            icon = box->icon();
            QAbstractButton *press = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                texts << b->text();
                if (b->text() == QString::fromLatin1(c.press))
                    press = b;
            }
            ASSERT_NE(press, nullptr);
            QTest::mouseClick(press, Qt::LeftButton);
        });
        const int result = MessageDlg(QStringLiteral("Tekst"), c.type, c.buttons, 0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(title, QString::fromLatin1(c.caption));
        EXPECT_EQ(icon, c.icon);
        texts.sort();
        QStringList expected = c.texts;
        expected.sort();
        EXPECT_EQ(texts, expected);
    }
    setDialogService(recording);
}

TEST_F(DialogTest, ScreenErrorBoxHasStopIconOkAndTheApplicationsTitle)
{
    Application->setTitle(QStringLiteral("Durfkapitaal"));
    DialogService *recording = setDialogService(nullptr);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        QMessageBox *box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    Application->showException(Exception(QStringLiteral("Kan record niet vinden")));
    setDialogService(recording);
    Application->setTitle(QString());

    EXPECT_EQ(title, QStringLiteral("Durfkapitaal"));
    EXPECT_EQ(text, QStringLiteral("Kan record niet vinden."));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}

} // namespace
