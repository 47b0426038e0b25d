#pragma once

#include "widgets/WindowBases.h"

#include <functional>

class QLabel;
class QPushButton;
class Query;
class TDBGrid;
class TdtmdlDataStoreProto;
class TfrmSelectPostForZakaz;

// How the supplier choice is run modally: by default exec(); tests put a
// runner in place that works the dialog and returns its result.
namespace SelectPostModal {
using Runner = std::function<int(TfrmSelectPostForZakaz& dialog)>;
void SetRunner(Runner runner);
} // namespace SelectPostModal

// "Выберите поставщика": the suppliers that have an export identifier
// (orders were sent to them before) under the heading "Поставщики
// разрешенные для обмена", and the buttons "Выбрать" (Enter in the list),
// "Отмена" (Esc) and "Выбрать нового поставщика" (the suppliers catalog as
// picker; only for users allowed the program's settings).
class TfrmSelectPostForZakaz : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    TfrmSelectPostForZakaz(TdtmdlDataStoreProto& dm, bool mayPickNew, QWidget* owner = nullptr);
    ~TfrmSelectPostForZakaz() override;

    QString className() const override { return QStringLiteral("TfrmSelectPostForZakaz"); }

    // The list's supplier: accepted.
    void Choose();
    // A supplier from the catalog: accepted when one was picked.
    void PickNew();
    // The supplier chosen (0 before a choice).
    int supplier() const { return m_supplier; }
    bool listEmpty();
    int Run();

    QLabel* lblHeading = nullptr;
    TDBGrid* dbgrdSuppliers = nullptr;
    Query* qrySuppliers = nullptr;
    QPushButton* btnChoose = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnNew = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TdtmdlDataStoreProto& m_dm;
    int m_supplier = 0;
};

// The supplier an order is sent to: chosen in TfrmSelectPostForZakaz; with no
// supplier listed yet the catalog opens at once for a user allowed the
// settings, and any other is told "Вам отправка запрещена! Обратитесь за
// помощью к администратору программы.". False when there is none.
bool ChooseOrderSupplier(TdtmdlDataStoreProto& dm, QWidget* owner, bool mayPickNew, int& supplier);
