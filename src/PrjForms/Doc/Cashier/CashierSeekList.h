#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QTimer;
class QWidget;
class Query;
class TDBGrid;
class TdtmdlDataStoreProto;

// The cashier's search list: the goods in stock (services and goods that
// may go below zero always) whose name contains the filter, or in bar-code
// mode the goods of the code typed. Typing in the filter refreshes it after
// the store's typing delay. It reads in a read-only read-committed
// transaction, open all day long, that holds back no garbage collection;
// the look-ups of scanned codes and of stock read in it too, so reading
// commits nothing.
class TCashierSeekList : public QObject {
    Q_OBJECT
public:
    // Errors of a delayed refresh are shown over the owner.
    TCashierSeekList(TdtmdlDataStoreProto& dm, QWidget* owner);
    ~TCashierSeekList() override;

    Query* query() const { return m_seek; }
    // Scanned codes are looked up here.
    Query& lookup() const { return *m_lookup; }
    // The stock of the goods being added is read here.
    Query& stock() const { return *m_stock; }

    // The filter and code fields and the grid of the list; typing in the
    // filter starts the delayed refresh.
    void attach(QLineEdit* filter, QLineEdit* code, TDBGrid* grid);
    // The columns (the code column in a store with bar codes) and the formats.
    void setUp(bool purchase, bool useBarcodes, int typingDelay, const QString& quantityFormat, const QString& stockFormat);
    // In bar-code mode the list shows the goods of the code field only.
    void setBarcodeMode(bool on) { m_barcodeMode = on; }

    // Reads the list again for the filter or the code, on its first row.
    void refresh();
    // A refresh waiting for the typing delay to pass.
    bool refreshWaiting() const;
    // The waiting refresh is dropped.
    void dropWaitingRefresh();
    // The list holds the given goods only (a scanned code's goods).
    void showGoods(int goods);
    bool locate(int goods);
    // The queries closed and the reading transaction ended (the window closes).
    void close();

signals:
    // The current row changed: another goods item, or none.
    void rowChanged();

private:
    void filterChanged();

    QWidget* m_owner;
    Query* m_seek = nullptr;
    Query* m_lookup = nullptr;
    Query* m_stock = nullptr;
    QTimer* m_timer = nullptr;
    QLineEdit* m_filter = nullptr;
    QLineEdit* m_code = nullptr;
    TDBGrid* m_grid = nullptr;
    bool m_barcodeMode = false;
    int m_typingDelay = 500;
    QString m_quantityFormat;
    QString m_stockFormat;
};
