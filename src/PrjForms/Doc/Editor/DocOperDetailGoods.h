#pragma once

#include "Doc/Editor/DocOperDetail.h"

#include <functional>

class QGroupBox;
class QLineEdit;

// What the goods documents with a partner and payments share (incoming and
// outgoing goods): the header groups "Дата оплаты" and "Сумма проплаты"
// (read-only) and the comment kept as the "COMMENT" entry of ETC; the
// "Добавить" menu with its grid keys (Ins, Ctrl+Ins, Shift+Ins); the partner
// required at saving; a paid document refused before its lines are deleted;
// the store price kind.
class TfrmDocOperDetailGoods : public TfrmDocOperDetail {
    Q_OBJECT
public:
    TfrmDocOperDetailGoods(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmDocOperDetailGoods() override;

    QString className() const override { return QStringLiteral("TfrmDocOperDetailGoods"); }

    void InitEditor() override;
    void ShowHeader() override;
    void EnsureEditing() override;
    // "Не указана фирма!" without a partner.
    void BeforeSave() override;
    void KeepAtSystemEnd() override;
    // The payment probe ("За документ уже внесены деньги!…"), then the deletion.
    void DeleteDocument() override;
    // The print-mode dialog with the kind's switched-on forms.
    void PrintStandard() override;
    void Correct() override;

    // Enables the "Добавить" items by the store options and shows the button.
    virtual void EnableAddCommands();

    // The store price kind: 0 sale prices, 1 purchase prices.
    int storePrice() const { return m_storePrice; }

    QGroupBox* grpDat3 = nullptr;
    QLineEdit* edtDat3 = nullptr;
    QGroupBox* grpSum1 = nullptr;
    QLineEdit* edtSum1 = nullptr;
    QGroupBox* grpComment = nullptr;
    QLineEdit* edtComment = nullptr;

    QAction* actAdd = nullptr;
    QMenu* ppmnTvrAdd = nullptr;
    QAction* mnitAddByName = nullptr;
    QAction* mnitAddByCode = nullptr;
    QAction* mnitAddFromGroup = nullptr;
    // Hidden items of the lines grid's menu: Ctrl+Ins and Shift+Ins in the grid.
    QAction* mnitGridAddByCode = nullptr;
    QAction* mnitGridAddFromGroup = nullptr;

    // "Импорт" and its menu, in the kinds that import (incoming goods, requests).
    QAction* actImport = nullptr;
    QMenu* ppmnImport = nullptr;
    QAction* mnitImportSpreadsheet = nullptr;
    QAction* mnitImportLocal = nullptr;
    QAction* mnitImportFtp = nullptr;
    QAction* mnitImportFlash = nullptr;

protected:
    // A group box with one line edit in the header.
    QLineEdit* AddHeaderGroup(const QString& caption, QGroupBox*& group, const QString& objectName);
    // The groups "Дата оплаты", "Сумма проплаты" (both disabled) and "Комментарий".
    void AddPaymentAndCommentGroups();
    // The "Добавить" button with its menu (hidden, items disabled) and the
    // hidden grid items; the kind connects the items.
    void AddGoodsMenu();
    // The "Импорт" button with its menu: the spreadsheet item runs fromFile;
    // the items of the three exchange buffers (local folder, FTP, USB drive)
    // import a document of the kind, its lines priced as pricing says for
    // the store at that moment.
    void AddImportMenu(int helpContext, trade::ExchangeKind kind, trade::ReceivedLinePricing (*pricing)(TdtmdlDataStoreProto& dm),
                       std::function<void()> fromFile);
    // After lines were added: the lines grid on the last line, with the focus.
    void GoToLastLine();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_storePrice = 0;
};
