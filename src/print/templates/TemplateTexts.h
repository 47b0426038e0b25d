/*
 * User-facing texts for printing from word-processor templates and for the template chooser, each
 * one a single shared QString built from a literal. Being C++17 inline variables, each text exists
 * once across every translation unit that includes the header. Placeholders such as %1 are filled
 * in order with QString::arg. "\r" starts a new line and "\r\r" leaves a blank one.
 */
#pragma once

#include <QString>

// Texts of the word-processor templates: what printing and the template
// chooser say, kept exactly as shown.
namespace TemplateMsg {

inline const QString NoProgram = QStringLiteral("Не определен тип программы для печати!");
// Takes three QString::arg values in order. Its "\r" breaks put the first value on its own line
// and leave a blank line before the last.
inline const QString TableError = QStringLiteral("Ошибка при обработке таблицы №%1\r%2 говорит:\r\r%3");

// Reading a template.
inline const QString TooLarge = QStringLiteral("Файл печатной формы слишком велик (больше %1 МБ). Печать отменена.");
// %1 takes the kindName that ReadPackage is given ("Word", "Writer"), so one text covers both
// package formats.
inline const QString NotPackage = QStringLiteral("Печатная форма повреждена: файл не является документом %1. Печать отменена.");
inline const QString TooManyParts = QStringLiteral("Печатная форма содержит слишком много частей (больше %1). Печать отменена.");
inline const QString UnpacksTooLarge
    = QStringLiteral("Печатная форма распаковывается в слишком большой объём (больше %1 МБ). Печать отменена.");
// %1 takes the part name, as CheckXml receives it, and two more values follow in order.
inline const QString BrokenXml
    = QStringLiteral("Печатная форма повреждена: часть \"%1\" содержит ошибку (строка %2: %3). Печать отменена.");
// %2 is the bound passed (xmlshape::Check::excessText).
inline const QString BeyondXmlBound = QStringLiteral("Печатная форма не принята: часть \"%1\" содержит %2. Печать отменена.");
inline const QString NoMainPart = QStringLiteral("Печатная форма повреждена: в ней нет части \"%1\". Печать отменена.");
inline const QString UnknownFormat
    = QStringLiteral("Печатные формы формата \"%1\" не поддерживаются. Допустимы .docx, .odt, .rtf и .doc.");
inline const QString WrongProgramFile = QStringLiteral("Файл \"%1\" не подходит: печатные формы этой программы - файлы %2.");
inline const QString EmptyTemplate = QStringLiteral("Печатная форма пуста. Печать отменена.");
inline const QString NotRtf = QStringLiteral("Печатная форма повреждена: файл не является документом RTF. Печать отменена.");
// Adjacent literals inside one QStringLiteral are joined by the compiler into a single string, so
// the "\r" between them is the only break.
inline const QString DocNeedsOffice
    = QStringLiteral("Печатные формы формата .doc открываются только через LibreOffice Writer, а он на компьютере не найден.\r"
                     "Установите LibreOffice Writer или сохраните печатную форму в формате .docx.");

// The office suite and the desktop.
inline const QString OfficeFailed = QStringLiteral("LibreOffice не смог обработать документ \"%1\":\r%2");
// %1 takes a document name and %2 a number, in that order.
inline const QString OfficeTimeout = QStringLiteral("LibreOffice не закончил работу с документом \"%1\" за %2 с.");
inline const QString OfficeMissing = QStringLiteral("LibreOffice Writer на компьютере не найден.");
inline const QString CannotWrite = QStringLiteral("Не удалось записать файл \"%1\":\r%2");
inline const QString CannotOpen
    = QStringLiteral("Не удалось открыть документ \"%1\" программой, назначенной для файлов этого типа.");
inline const QString CannotRead = QStringLiteral("Не удалось прочитать файл \"%1\":\r%2");
// Three joined literals with a %1 placeholder, which sits between quotes on a line of its own.
inline const QString NoPrinter = QStringLiteral("Документ не напечатан: принтер не найден.\r"
                                                "Заполненный документ сохранён в файле\r\"%1\":\r"
                                                "его можно открыть и напечатать.");

// Progress.
inline const QString ProgressCaption = QStringLiteral("Печать...");
inline const QString StepStart = QStringLiteral("Подготовка печатной формы...");
inline const QString StepFill = QStringLiteral("Создание документа...");
inline const QString StepPrint = QStringLiteral("Печать документа...");

// The template chooser.
inline const QString ChooserCaption = QStringLiteral("Выберите печатную форму");
inline const QString AddCaption = QStringLiteral("Добавление печатной формы");
inline const QString NewNameCaption = QStringLiteral("Название для новой печатной формы");
inline const QString RenameCaption = QStringLiteral("Новое название для печатной формы");
inline const QString NamePrompt = QStringLiteral("Название:");
inline const QString DeleteCaption = QStringLiteral("Удаление печатной формы");
// The "\r\r" leaves a blank line between the question and the quoted name in %1.
inline const QString DeleteQuestion = QStringLiteral("Вы действительно хотите удалить печатную форму\r\r\"%1\"?");
inline const QString SaveEdited = QStringLiteral("Сохранить измененный документ в программе?");
// Ends with "\r\r", so any text appended after it starts after a blank line.
inline const QString EditOpened
    = QStringLiteral("Печатная форма \"%1\" открыта для изменения.\rИзмените и сохраните документ, закройте его, "
                     "а затем ответьте на вопрос.\r\r");
// The number in this text is part of the literal, not a placeholder, so a different length bound
// needs a new text.
inline const QString NameTooLong = QStringLiteral("Название печатной формы длиннее 100 символов.");
inline const QString NameEmpty = QStringLiteral("Название печатной формы не может быть пустым.");
inline const QString TooLargeToAdd
    = QStringLiteral("Файл печатной формы слишком велик (больше %1 МБ). Печатная форма не добавлена.");
inline const QString TooLargeToStore
    = QStringLiteral("Измененный документ слишком велик (больше %1 МБ). Печатная форма не изменена.");
// Qt file-dialog filter syntax: entries are separated by ";;", each one a label followed by its
// patterns in parentheses.
inline const QString WordFilter
    = QStringLiteral("Документ Word 97-2003 (*.doc);;Документ Word (*.docx);;Текст в формате RTF (*.rtf)");
inline const QString WriterFilter = QStringLiteral("Документ Writer (*.odt)");

} // namespace TemplateMsg
