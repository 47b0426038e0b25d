#pragma once

// A store opened by a data module, a main-window stand-in that holds the
// shared period, and a small journal of incoming documents (OPER rows of
// kind 1) built on the journal bases.
#include "PrjForms/Doc/Browsers/DBGridSelect.h"
#include "PrjForms/Doc/Browsers/DocBrowserOper.h"
#include "PrjForms/Doc/Browsers/SelectPeriod.h"
#include "PrjForms/Doc/DocInfo.h"
#include "core/Clock.h"
#include "db/Field.h"
#include "db/Query.h"
#include "support/StoreTest.h"
#include "support/TestPaneHost.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

// The events of a real double click on a cell: press, release, double click, release.
inline void doubleClick(TDBGrid* grid, const QModelIndex& cell)
{
    const QPoint pos = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, pos);
}

// Incoming documents of the period, newest first; columns as a journal of the
// program has them. withSuch = false leaves SUCH out of the statement.
class TestJournal : public TfrmDocBrowserOper {
public:
    TestJournal(TdtmdlDataStoreProto& dm, QWidget* owner, QString windowClass, bool withSuch = true)
        : TfrmDocBrowserOper(dm, owner), m_class(std::move(windowClass)), m_withSuch(withSuch)
    {
        setEditorClassName(QStringLiteral("TfrmTestEditor"));
        PartnerKind = 1;
        AddCommentField();
        QList<TGridColumn> columns = {
            {QStringLiteral("DAT1"), Qt::AlignLeft, QStringLiteral("Дата"), 80},
            {QStringLiteral("NUM"), Qt::AlignLeft, QStringLiteral("№ докум."), 70},
            {QStringLiteral("LNAM"), Qt::AlignLeft, QStringLiteral("Поставщик"), 150},
        };
        if (m_withSuch)
            columns.append({QStringLiteral("SUCH"), Qt::AlignRight, QStringLiteral("Закуп. сумма "), 90});
        columns.append({QStringLiteral("SPROD"), Qt::AlignRight, QStringLiteral("Прод. сумма"), 90});
        columns.append({QStringLiteral("Comment"), Qt::AlignLeft, QStringLiteral("Комментарий"), 200});
        SetGridColumns(dbgrdBrowse, columns);
        setPartnerBarVisible(true);
        setTotalsBarVisible(true);
    }

    QString className() const override { return m_class; }

    void BuildQuery() override
    {
        ++builds;
        qryBrowse->sql << QStringLiteral("SELECT O.PRKEY,O.LPART,O.NUM,O.DAT1,")
                + (m_withSuch ? QStringLiteral("O.SUCH,") : QString()) + QStringLiteral("O.SPROD,O.SUM1,O.ETC")
                       << QStringLiteral("  ,(SELECT P.LNAM FROM PARTS P WHERE P.PRKEY=O.LPART) LNAM")
                       << QStringLiteral("FROM OPER O") << QStringLiteral("WHERE O.TYP=:ITYP")
                       << QStringLiteral("and O.DAT1 BETWEEN :SDAT and :EDAT");
        if (PartnerFilter != AllPartners)
            qryBrowse->sql << QStringLiteral("and O.LPART=:LPART");
        qryBrowse->sql << QStringLiteral("ORDER BY DAT1 DESC, PRKEY DESC");
        qryBrowse->setParam(QStringLiteral("ITYP"), 1);
        qryBrowse->setParam(QStringLiteral("SDAT"), periodStart());
        qryBrowse->setParam(QStringLiteral("EDAT"), periodEnd());
        if (PartnerFilter != AllPartners)
            qryBrowse->setParam(QStringLiteral("LPART"), PartnerFilter);
    }

    void ShowTotals() override
    {
        ++shows;
        totalPanels[1]->setText(TotalSPROD.toPlainText());
    }

    int builds = 0;
    int shows = 0;

private:
    QString m_class;
    bool m_withSuch;
};

class JournalTest : public StoreTest {
protected:
    static QDate today() { return QDate(2026, 3, 15); }

    void SetUp() override
    {
        Clock::setFixed(QDateTime(today(), QTime(14, 30)));
        StoreTest::SetUp();
        host = std::make_unique<TestPaneHost>();
        host->resize(1000, 700);
        host->show();
        // The period the main window starts with.
        host->PeriodStart = QDateTime(QDate(2026, 2, 1), QTime(0, 0));
        host->PeriodEnd = QDateTime(today().addDays(10), QTime(0, 0));
        TPaneHost::setMain(host.get());
    }

    void TearDown() override
    {
        delete host->current.data();
        TPaneHost::setMain(nullptr);
        GridSelectModal::SetRunner({});
        SelectPeriodModal::SetRunner({});
        host.reset();
        StoreTest::TearDown();
    }

    // Opens a journal page the way the main window does: the page replaces
    // the one shown and attaches itself.
    TestJournal& open(const QString& windowClass = QStringLiteral("TfrmDocBrowserTest"), bool withSuch = true)
    {
        delete host->current.data();
        auto* journal = new TestJournal(*dm, host.get(), windowClass, withSuch);
        journal->setPaneHost(host.get());
        host->current = journal;
        journal->Attach(nullptr);
        EXPECT_TRUE(journal->WaitForTotals());
        return *journal;
    }

    void addPartner(int key, const QString& name, int kind = 1) const
    {
        store.exec(QStringLiteral("INSERT INTO PARTS(PRKEY,TYP,LNAM) VALUES(%1,%2,'%3')").arg(key).arg(kind).arg(name));
    }

    // One incoming document; an empty text leaves a sum NULL.
    void addDoc(int key, const QDateTime& dat1, int partner, const QString& such = "10", const QString& sprod = "12",
                const QString& sum1 = "0", const QString& comment = {}) const
    {
        const auto value = [](const QString& v) { return v.isEmpty() ? QStringLiteral("NULL") : v; };
        const QString etc = comment.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'COMMENT=%1\x01'").arg(comment);
        store.exec(QStringLiteral("INSERT INTO OPER(PRKEY,TYP,NUM,DAT1,LPART,SUCH,SPROD,SUM1,ETC) "
                                  "VALUES(%1,1,'%2','%3',%4,%5,%6,%7,%8)")
                       .arg(key)
                       .arg(key)
                       .arg(dat1.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")))
                       .arg(partner)
                       .arg(value(such), value(sprod), value(sum1), etc));
    }

    // Keys listed by the journal, in list order (every row read).
    static QList<int> listedKeys(TestJournal& journal)
    {
        QList<int> keys;
        for (const QString& key : columnTexts(*journal.qryBrowse, QStringLiteral("PRKEY")))
            keys << key.toInt();
        return keys;
    }

    std::unique_ptr<TestPaneHost> host;
};
