#pragma once

#include "trade/Exchange.h"
#include "widgets/WindowBases.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class FtpClient;
class TdtmdlDataStoreProto;
class TfrmDingerF3_Intermediate;

namespace trade {
class ExchangeBuffer;
}

// The exchange window: sends one document to the exchange buffer, or lists
// the buffer's documents of a kind, shows one and imports it into the
// caller's document. Transports: 0 a folder, 1 an FTP server, 2 a folder on
// a USB flash drive.
class TfrmImportExportDocs : public TfrmFormUseWndParent {
    Q_OBJECT
public:
    enum class Direction { Import, Export };

    TfrmImportExportDocs(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);
    ~TfrmImportExportDocs() override;

    QString className() const override { return QStringLiteral("TfrmImportExportDocs"); }

    trade::ExchangeKind Kind = trade::ExchangeKind::Waybill;
    Direction Dir = Direction::Import;
    int Transport = 0;
    int PartnerKey = 0;
    // The document the import writes its lines into, and how it prices them.
    int DocumentKey = 0;
    trade::ReceivedLinePricing Pricing;

    // Caption and buttons; FTP: connects; USB: finds the drive. False when
    // it failed (the message has been shown).
    bool Prepare();
    // Fills the list; true when something was listed.
    bool LoadList();
    // The caller's loading of the list with "Показать все документы" (hint
    // panel when only unrecognised documents exist). False when nothing at all.
    bool LoadListForShow();
    // Export: lays the document out in the view grid.
    void SetDocument(const trade::ExchangeDocument& document);

    void Send();
    void Open();
    void Import();
    void Delete();
    void Back();
    // After the window closed: removes an imported file, drops a fetched
    // copy, closes the FTP connection.
    void Finish();

    // The imported document after the result OK.
    const trade::ReceivedDocument& Imported() const { return m_imported; }
    const QList<trade::TNameImportFile>& Entries() const { return m_entries; }

    QStackedWidget* pgcMain = nullptr;
    QWidget* tshList = nullptr;
    QWidget* tshView = nullptr;
    QListWidget* lstDocs = nullptr;
    QCheckBox* chkShowAll = nullptr;
    QLabel* pnlHint = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnExit = nullptr;
    TfrmDingerF3_Intermediate* dinView = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnCancel = nullptr;

    // Runs the whole import for an editor: returns true with the document
    // imported into documentKey; false when nothing was imported.
    static bool RunImport(TdtmdlDataStoreProto& dm, QWidget* owner, trade::ExchangeKind kind, int transport, int documentKey,
                          trade::ReceivedLinePricing pricing, trade::ReceivedDocument& result);
    // Runs the whole sending of a document to the partner; true when the file
    // was put into the buffer.
    static bool RunExport(TdtmdlDataStoreProto& dm, QWidget* owner, trade::ExchangeKind kind, int transport, int partnerKey,
                          const trade::ExchangeDocument& document);

    // Tests: how the window is run modally (default exec()).
    using ModalRunner = std::function<void(TfrmImportExportDocs& window)>;
    static void SetModalRunner(ModalRunner runner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename F>
    void guarded(F&& work);
    trade::ExchangeBuffer& buffer();
    QString folderOfTransport() const;
    // Runs an FTP step under a progress window with "Отмена".
    void withProgress(const QString& text, const std::function<void()>& work);
    int choosePartner();
    // The hint panel in the middle of the list.
    void centerHint();

    TdtmdlDataStoreProto& m_dm;
    std::unique_ptr<FtpClient> m_ftp;
    std::unique_ptr<trade::ExchangeBuffer> m_buffer;
    QList<trade::TNameImportFile> m_entries;
    QString m_openedPath;
    QString m_openedName;
    QString m_remoteCopy;
    QString m_usbRoot;
    QString m_importedName;
    trade::ReceivedDocument m_imported;
    bool m_sent = false;
    QString m_exchangeKey;
};
