// Scans as a shop makes them: hundreds of codes at about ten a second from a
// scanner on a busy computer (ScanPlayer: jittered pauses, a code in a
// hundred split), with the focus anywhere in the window. Every scan is a line
// or one refusal said with its code, and no field gets a scan's keys.
#include "CashierTestSupport.h"

#include "Pick/KibitzDBGrid.h"
#include "core/ScanCodes.h"
#include "support/ScanPlayer.h"

#include <QAbstractSpinBox>
#include <QComboBox>

#include <iostream>

namespace {

const QString kMilk = QStringLiteral("4006381333931");
const QString kBread = QStringLiteral("96385074");
const QString kUnknown = QStringLiteral("4600000000008");
const QString kMisread = QStringLiteral("4006381333932");

// The cheese's weight code (scale code 12345) for the grams.
QString CheeseCode(int grams)
{
    const QString digits = QStringLiteral("2012345%1").arg(grams, 5, 10, QLatin1Char('0'));
    return digits + QString::number(scancode::EanCheckDigit(digits));
}

// What a played code should give: a line "goods quantity", or a message.
struct Expected {
    QStringList lines;
    QStringList messages;
};

// The texts of fields, to see that no scan's keys reached them.
class FieldWatch {
public:
    explicit FieldWatch(QList<QWidget*> fields) : m_fields(std::move(fields)) { take(); }

    static QString textOf(const QWidget* w)
    {
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            return edit->text();
        if (const auto* combo = qobject_cast<const QComboBox*>(w))
            return combo->currentText();
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
            return spin->text();
        return QString();
    }
    void take()
    {
        m_texts.clear();
        for (const QWidget* w : m_fields)
            m_texts << textOf(w);
    }
    // Counts the fields whose text changed since the last look, and looks again.
    void check()
    {
        for (int i = 0; i < m_fields.size(); ++i) {
            const QString now = textOf(m_fields[i]);
            if (now != m_texts[i]) {
                ++changed;
                if (changes.size() < 5)
                    changes << m_fields[i]->objectName() + QStringLiteral(": «") + m_texts[i] + QStringLiteral("» → «") + now
                            + QStringLiteral("»");
            }
        }
        take();
    }

    int changed = 0;
    QStringList changes;

private:
    QList<QWidget*> m_fields;
    QStringList m_texts;
};

class ScanHarnessTest : public CashierTest {
protected:
    void SetUp() override
    {
        CashierTest::SetUp();
        // Stock for a long day of scanning.
        store.exec(
            {QStringLiteral("INSERT INTO OPER (PRKEY,TYP,NUM,DAT1,LPART) VALUES (520,1,'3','2026-02-15',201)"),
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (520,520,101,100000,12,0,12)"),
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (521,520,102,100000,4,0,4)"),
             QStringLiteral("INSERT INTO DETAIL (PRKEY,LKOP,TVR,KOL,UCH,PERC,PROD) VALUES (522,520,104,100000,500,0,500)")});
    }

    // The codes of a day: milk, bread and weighed cheese in turn, never the
    // same code twice running (that is the scanner reading one label twice);
    // now and then a code the store does not know and a code read wrong.
    QStringList dayOfCodes(int count, bool refusals, Expected& expected) const
    {
        QStringList codes;
        for (int i = 0; i < count; ++i) {
            if (refusals && i % 50 == 25) {
                codes << kUnknown;
                expected.messages << scancode::UnknownCodeText(kUnknown);
            } else if (refusals && i % 50 == 40) {
                codes << kMisread;
                expected.messages << scancode::BadCheckDigitText(kMisread);
            } else if (i % 3 == 0) {
                codes << kMilk;
                expected.lines << QStringLiteral("101 1");
            } else if (i % 3 == 1) {
                codes << kBread;
                expected.lines << QStringLiteral("102 1");
            } else {
                // Whole tens of grams: the quantity as the lines keep it.
                const int grams = 100 + (i * 37) % 900 / 10 * 10;
                codes << CheeseCode(grams);
                expected.lines << QStringLiteral("104 ") + QString::number(grams / 1000.0);
            }
        }
        return codes;
    }

    QStringList linesOf(const QString& where) const
    {
        QStringList result;
        for (const QStringList& row : store.rows(QStringLiteral("SELECT D.TVR, D.KOL FROM DETAIL D JOIN OPER O ON O.PRKEY=D.LKOP "
                                                                "WHERE %1 ORDER BY D.PRKEY")
                                                     .arg(where)))
            result << row[0] + QLatin1Char(' ') + QString::number(row[1].toDouble());
        return result;
    }

    static void report(const char* what, const ScanPlayer::Figures& played, int lines, int refusals, const FieldWatch& watch)
    {
        std::cout << what << ": " << played.codes << " scans (" << played.longPauses << " pauses of 30-80 ms, " << played.splits
                  << " split by 150 ms), " << lines << " lines, " << refusals << " refusals, " << watch.changed
                  << " typed into fields" << std::endl;
    }
};

TEST_F(ScanHarnessTest, AThousandScansIntoTheCashierWithTheFocusInEveryFieldAreAThousandLinesOrRefusals)
{
    auto* window = openCashier();
    Expected expected;
    const QStringList codes = dayOfCodes(1000, true, expected);
    const QList<QWidget*> focusable = {window->edtFilter, window->edtKol,    window->edtUch,    window->edtPerc,
                                       window->edtProd,   window->dbgrdSeek, window->dbgrdLines};
    FieldWatch watch({window->edtFilter, window->edtBarcode, window->edtKol, window->edtUch, window->edtPerc, window->edtProd});
    QList<ScanPlayer::Step> steps;
    for (int i = 0; i < codes.size(); ++i) {
        steps.append({codes[i], [&, i] {
                          watch.check();
                          if (i > 0 && i % 20 == 0) {
                              // The customer pays; the next receipt starts.
                              window->actPay->trigger();
                              watch.take();
                          }
                          focusable[i % focusable.size()]->setFocus();
                      }});
    }
    const ScanPlayer::Figures played = ScanPlayer().play(window, steps);
    watch.check();
    const QStringList lines = linesOf(QStringLiteral("O.TYP=2 AND O.LPART=-2"));
    report("cashier", played, int(lines.size()), int(messages.texts().size()), watch);

    EXPECT_GT(played.longPauses, 0);
    EXPECT_GT(played.splits, 0);
    EXPECT_EQ(lines, expected.lines);
    EXPECT_EQ(messages.texts(), expected.messages);
    EXPECT_EQ(watch.changed, 0) << watch.changes.join(QStringLiteral(" | ")).toStdString();
    window->close();
    ProcessAll();
}

TEST_F(ScanHarnessTest, ThreeHundredScansIntoAnOutgoingDocumentWithTheFocusInEachHeaderFieldInTurn)
{
    auto* editor = startDocument();
    editor->resize(1366, 768);
    doctest::FocusInto(editor->edtComment);
    TypeText(editor->edtComment, QStringLiteral("Срочно"));
    // Every field of the header that takes the focus.
    QList<QWidget*> fields;
    for (QWidget* w : editor->findChildren<QWidget*>()) {
        const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        if (field && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus
            && !editor->frmDetailMain->isAncestorOf(w) && !qobject_cast<QComboBox*>(w->parentWidget()))
            fields << w;
    }
    ASSERT_GE(fields.size(), 4);
    Expected expected;
    const QStringList codes = dayOfCodes(300, true, expected);
    FieldWatch watch(fields);
    QList<ScanPlayer::Step> steps;
    for (int i = 0; i < codes.size(); ++i) {
        steps.append({codes[i], [&, i] {
                          watch.check();
                          fields[i % fields.size()]->setFocus();
                      }});
    }
    const ScanPlayer::Figures played = ScanPlayer(1).play(editor, steps);
    watch.check();
    const QStringList lines = linesOf(QStringLiteral("O.PRKEY=%1").arg(editor->documentKey()));
    report("outgoing document, header fields", played, int(lines.size()), int(messages.texts().size()), watch);

    EXPECT_EQ(lines, expected.lines);
    EXPECT_EQ(messages.texts(), expected.messages);
    EXPECT_EQ(watch.changed, 0) << watch.changes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(editor->edtComment->text(), QStringLiteral("Срочно"));
    closeEditor(editor);
}

TEST_F(ScanHarnessTest, ThreeHundredScansIntoTheLinesOfAnOutgoingDocument)
{
    auto* editor = startDocument();
    editor->resize(1366, 768);
    doctest::FocusInto(editor->frmDetailMain->dbgrdDetail);
    ProcessAll();
    Expected expected;
    const QStringList codes = dayOfCodes(300, true, expected);
    // The picking panel of the new line waits for the scanner; its filter
    // never gets a scan's keys.
    QStringList panelTexts;
    QList<ScanPlayer::Step> steps;
    for (int i = 0; i < codes.size(); ++i) {
        steps.append({codes[i], [&] {
                          if (auto* picker = qobject_cast<TfrmKibitz*>(doctest::FindTopLevel(panel()));
                              picker && !picker->edtFilter->text().isEmpty())
                              panelTexts << picker->edtFilter->text();
                      }});
    }
    const ScanPlayer::Figures played = ScanPlayer(2).play(editor, steps);
    const QStringList lines = linesOf(QStringLiteral("O.PRKEY=%1").arg(editor->documentKey()));
    FieldWatch none({});
    none.changed = int(panelTexts.size());
    report("outgoing document, lines", played, int(lines.size()), int(messages.texts().size()), none);

    EXPECT_EQ(lines, expected.lines);
    EXPECT_EQ(messages.texts(), expected.messages);
    EXPECT_TRUE(panelTexts.isEmpty()) << panelTexts.join(QStringLiteral(" | ")).toStdString();
    closeEditor(editor);
}

} // namespace
