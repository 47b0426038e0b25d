/*
 * Installs the program's Qt translations and checks that a standard button box and Qt's own save
 * dialog show Russian captions. The dialog check gathers the texts of every label and push button
 * in the dialog and looks for each expected caption among them, so the order of its widgets does
 * not matter.
 */
#include "platform/QtTranslations.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

namespace {

// The file dialogs of store selection and the console, and every button box,
// speak Russian.
TEST(QtTranslations, StandardDialogsSpeakRussian)
{
    ASSERT_TRUE(InstallQtTranslations());
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Отмена");

    QFileDialog dialog(nullptr, QStringLiteral("Выберите файл"));
    // Without this flag the platform may supply the dialog, and its labels and buttons would not
    // be QLabel and QPushButton children for findChildren to collect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        texts << button->text();
    for (const char* text : {"&Имя файла:", "Типы файлов:", "&Сохранить", "Отмена"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << " in " << texts.join('|').toStdString();
}

} // namespace
