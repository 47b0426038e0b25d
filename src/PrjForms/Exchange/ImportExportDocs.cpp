/*
 * Dialog that carries exchange documents between the store and an exchange buffer reached over a
 * local folder (Transport 0), an FTP server (1) or a folder on a USB flash drive (2). RunImport
 * and RunExport set Kind, Dir, Transport and keys, call Prepare to reach the transport, run the
 * window modally through the replaceable runner or exec(), then call Finish. On import the list
 * page leads by Open to the view page, from which OK imports, Back returns and Delete removes the
 * file. On export the view page shows the given document and OK sends it. The buffer object is
 * made once on first use and kept.
 */
#include "Exchange/ImportExportDocs.h"

#include "Doc/Browsers/DBGridSelect.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/DataStoreProto.h"
#include "db/Field.h"
#include "db/Query.h"
#include "options/StoreOptions.h"
#include "options/WorkstationSettings.h"
#include "platform/FtpClient.h"
#include "platform/RemovableDrives.h"
#include "reportgrid/view/DingerF3Intermediate.h"
#include "trade/ExchangeBuffer.h"
#include "trade/UserRights.h"
#include "widgets/BackgroundRead.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorMessage.h"
#include "widgets/ProgressMsg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace trade;

namespace {

// Kept as a function-local static so that every window shares one runner; while it is empty,
// windows run with exec().
TfrmImportExportDocs::ModalRunner& modalRunner()
{
    static TfrmImportExportDocs::ModalRunner runner;
    return runner;
}

// Shown over the list by LoadListForShow when the only documents present are ones hidden by the
// filter.
const QString kHint
    = QStringLiteral("Документов от подразделений, \nразрешенных для импортирования,\nв буфере обмена НЕТ !\n---\n"
                     "Установите галочку в поле \"Показать все документы\",\nчтобы увидеть все документы в буфере обмена.");

} // namespace

// Affects every later RunImport and RunExport; an empty runner brings back exec().
void TfrmImportExportDocs::SetModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

TfrmImportExportDocs::TfrmImportExportDocs(TdtmdlDataStoreProto& dm, QWidget* owner) : TfrmFormUseWndParent(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("frmImportExportDocs"));
    auto* layout = new QVBoxLayout(this);
    pgcMain = new QStackedWidget(this);
    layout->addWidget(pgcMain);

    // The list page.
    tshList = new QWidget(pgcMain);
    auto* listLayout = new QVBoxLayout(tshList);
    lstDocs = new QListWidget(tshList);
    lstDocs->setObjectName(QStringLiteral("lstDocs"));
    listLayout->addWidget(lstDocs, 1);
    // The hint is a child of the list, so it floats over it; the event filter keeps it centred
    // whenever the list is resized.
    pnlHint = new QLabel(kHint, lstDocs);
    pnlHint->setAlignment(Qt::AlignCenter);
    pnlHint->setFrameShape(QFrame::Box);
    pnlHint->setAutoFillBackground(true);
    pnlHint->hide();
    lstDocs->installEventFilter(this);
    auto* listButtons = new QHBoxLayout;
    chkShowAll = new QCheckBox(QStringLiteral("Показать все документы"), tshList);
    listButtons->addWidget(chkShowAll);
    listButtons->addStretch(1);
    btnOpen = new QPushButton(QStringLiteral("Открыть"), tshList);
    btnExit = new QPushButton(QStringLiteral("Выход"), tshList);
    listButtons->addWidget(btnOpen);
    listButtons->addWidget(btnExit);
    listLayout->addLayout(listButtons);
    pgcMain->addWidget(tshList);

    // The view page.
    tshView = new QWidget(pgcMain);
    auto* viewLayout = new QVBoxLayout(tshView);
    dinView = new TfrmDingerF3_Intermediate(tshView);
    viewLayout->addWidget(dinView, 1);
    auto* viewButtons = new QHBoxLayout;
    btnDelete = new QPushButton(QStringLiteral("Удалить"), tshView);
    btnBack = new QPushButton(QStringLiteral("Назад"), tshView);
    viewButtons->addWidget(btnDelete);
    viewButtons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), tshView);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), tshView);
    viewButtons->addWidget(btnBack);
    viewButtons->addWidget(btnOk);
    viewButtons->addWidget(btnCancel);
    viewLayout->addLayout(viewButtons);
    pgcMain->addWidget(tshView);

    // Each handler runs inside guarded, so an error it throws is shown as a message and the dialog
    // stays open on its current page.
    connect(btnOpen, &QPushButton::clicked, this, [this] { guarded([this] { Open(); }); });
    connect(lstDocs, &QListWidget::itemDoubleClicked, this, [this] { guarded([this] { Open(); }); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnBack, &QPushButton::clicked, this, [this] { guarded([this] { Back(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { guarded([this] { Delete(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (Dir == Direction::Export)
                Send();
            else
                Import();
        });
    });
    // Toggling the box reloads the list with or without the filtered-out documents; the hint is
    // hidden because it only explains the filtered, empty list.
    connect(chkShowAll, &QCheckBox::toggled, this, [this] {
        guarded([this] {
            pnlHint->hide();
            LoadList();
        });
    });
}

TfrmImportExportDocs::~TfrmImportExportDocs()
{
    // A fetched FTP copy that is still held is released here too. Finish clears m_remoteCopy after
    // releasing it, so the copy is not released twice.
    if (m_buffer && !m_remoteCopy.isEmpty())
        m_buffer->Release(m_remoteCopy);
}

template <typename F>
void TfrmImportExportDocs::guarded(F&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
}

void TfrmImportExportDocs::centerHint()
{
    // Centres the hint in the list: a 600×400 list and a 300×100 hint give the position (150,
    // 150).
    pnlHint->move((lstDocs->width() - pnlHint->width()) / 2, (lstDocs->height() - pnlHint->height()) / 2);
}

bool TfrmImportExportDocs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstDocs && event->type() == QEvent::Resize)
        centerHint();
    return TfrmFormUseWndParent::eventFilter(watched, event);
}

void TfrmImportExportDocs::keyPressEvent(QKeyEvent* event)
{
    // Escape rejects the dialog and is not passed on to the base class.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TfrmFormUseWndParent::keyPressEvent(event);
}

QString TfrmImportExportDocs::folderOfTransport() const
{
    const StoreOptions options(m_dm);
    // For USB this is the folder named in the options, under the drive root that Prepare found.
    // Other transports get the local exchange path, which buffer() never uses for FTP.
    if (Transport == 2)
        return QDir(m_usbRoot).filePath(options.BufferUSBFolderName());
    return options.StoreClipboardDocsPath();
}

ExchangeBuffer& TfrmImportExportDocs::buffer()
{
    // Made on the first call and reused, so Transport must already be set. For FTP it wraps m_ftp,
    // which Prepare creates, so Prepare has to succeed first.
    if (!m_buffer) {
        if (Transport == 1)
            m_buffer = std::make_unique<FtpExchangeBuffer>(*m_ftp);
        else
            m_buffer = std::make_unique<FolderExchangeBuffer>(folderOfTransport());
    }
    return *m_buffer;
}

void TfrmImportExportDocs::withProgress(const QString& text, const std::function<void()>& work)
{
    // Only FTP work shows a progress window; for the folder transports the work runs at once.
    if (!m_ftp) {
        work();
        return;
    }
    // QPointer becomes null if the window is destroyed while the callback processes events, so
    // every later use checks it.
    QPointer<TfrmReadProgress> progress = new TfrmReadProgress(this);
    progress->setWindowTitle(ApplicationTitle());
    progress->lblText->setText(text);
    bool cancel = false;
    connect(progress, &TfrmReadProgress::cancelRequested, this, [&cancel] { cancel = true; });
    progress->show();
    // The callback maps bytes to 0..1000 (for example, 250 of 1000 bytes gives 250). It lets
    // events run so the cancel button works, and returns false once cancel was pressed.
    m_ftp->setProgress([&](qint64 done, qint64 total) {
        if (progress && total > 0)
            progress->gauge->setRange(0, 1000, int(done * 1000 / total));
        QCoreApplication::processEvents();
        return !cancel;
    });
    try {
        work();
    } catch (...) {
        // The callback captures locals by reference, so it is removed on the error path as well,
        // before those locals go out of scope.
        m_ftp->setProgress({});
        if (progress) {
            progress->finish();
            delete progress;
        }
        throw;
    }
    m_ftp->setProgress({});
    if (progress) {
        progress->finish();
        delete progress;
    }
}

bool TfrmImportExportDocs::Prepare()
{
    const bool import = Dir == Direction::Import;
    // Rows are transports 0, 1 and 2; columns are import and export. Transport is clamped into
    // 0..2, so a value of 5, for example, gets the USB captions.
    static const QString captions[3][2]
        = {{QStringLiteral("Импортирование из локального буфера обмена"),
            QStringLiteral("Отправить документ в локальный буфер обмена")},
           {QStringLiteral("Импортирование из FTP буфера обмена"), QStringLiteral("Отправить документ в FTP буфер обмена")},
           {QStringLiteral("Импортирование из буфера обмена на USB-флеш-накопителе"),
            QStringLiteral("Отправить документ в буфер обмена на USB-флеш-накопителе")}};
    setWindowTitle(captions[qBound(0, Transport, 2)][import ? 0 : 1]);
    btnOk->setText(import ? QStringLiteral("Загрузить") : QStringLiteral("Отправить"));
    // Cancel appears only for export, and Delete and Back only for import. Import starts on the
    // list page, while export starts on the view of its document.
    btnCancel->setVisible(!import);
    btnDelete->setVisible(import);
    btnBack->setVisible(import);
    pgcMain->setCurrentWidget(import ? tshList : tshView);
    // The box is offered only when UserMayOpenOptions allows the current user. It is reset with
    // signals blocked so that the reset does not trigger LoadList here.
    chkShowAll->setVisible(UserMayOpenOptions(m_dm, m_dm.CurrentUserKey));
    chkShowAll->blockSignals(true);
    chkShowAll->setChecked(false);
    chkShowAll->blockSignals(false);
    setWindowState(windowState() | Qt::WindowMaximized);

    try {
        if (Transport == 1) {
            const StoreOptions options(m_dm);
            FtpSettings settings{options.FTPServer(), options.FTPLogin(), options.FTPPassword()};
            if (settings.server.trimmed().isEmpty())
                throw UserError(QStringLiteral("Не удается найти FTP-сервер!"));
            // When the configured server equals the workstation's default test server, the user
            // must confirm; any answer but Ok aborts.
            const QString testServer = WorkstationSettings(m_dm.Settings.get()).FtpDefaultServer();
            if (!testServer.isEmpty() && settings.server == testServer
                && Messages().question(
                       this, QStringLiteral("ВНИМАНИЕ!"),
                       QStringLiteral(
                           "Сейчас программа настроена на подключение к тестовому FTP-серверу.\rВсе документы, выложенные на этот сервер, будут видны всем\r"
                           "пользователям, тестирующим FTP буфер обмена программы.\r\rКак настроить программу на подключение к своему собственному\r"
                           "FTP-серверу читайте в справке к программе.\r(см. под кнопкой \"Справка\" - меню \"Справка по ")
                           + QCoreApplication::applicationName()
                           + QStringLiteral(
                               "\"\r- раздел \"Работа с программой\" - \"Прочие возможности\"\r- страничка \"Как создать свой FTP-сервер\"\r\r"
                               "ЖЕЛАЕТЕ ПРОДОЛЖИТЬ РАБОТУ С ТЕСТОВЫМ FTP-сервером ?"),
                       MessageService::Ok | MessageService::Cancel, MessageService::Cancel, MessageService::Kind::Warning)
                    != MessageService::Ok)
                throw UserError(QStringLiteral("Операция прервана."));
            m_ftp = std::make_unique<FtpClient>(settings);
            withProgress(QStringLiteral("Подключение к FTP-серверу..."), [this] { m_ftp->connectToServer(); });
            // The connection counts as made only when the client's last status reads "connection
            // established", in any letter case.
            if (m_ftp->lastStatus().compare(QStringLiteral("connection established"), Qt::CaseInsensitive) != 0)
                throw UserError(QStringLiteral("Не удается найти FTP-сервер!"));
        } else if (Transport == 2) {
            m_usbRoot = FindFlashDrive();
            if (m_usbRoot.isEmpty())
                throw UserError(QStringLiteral("Не найден USB-флеш-накопитель."));
        }
    } catch (const std::exception& e) {
        // Every failure is shown here and reported as false, so the callers return without running
        // the window.
        ShowErrorMessage(this, e);
        return false;
    }
    return true;
}

bool TfrmImportExportDocs::LoadList()
{
    // The list and the entries are cleared before the checks, so a thrown error leaves both empty.
    lstDocs->clear();
    m_entries.clear();
    if (Transport == 0 && StoreOptions(m_dm).StoreClipboardDocsPath().trimmed().isEmpty())
        throw UserError(QStringLiteral("В опциях программы не указан путь к папке обмена документами.\r\rУкажите его!"));
    if (Transport == 2 && !QFileInfo(folderOfTransport()).isDir())
        throw UserError(QStringLiteral("Не могу найти папку для обмена документами или не имею к ней доступа.\rПапка: ")
                        + folderOfTransport());
    if (OwnExchangeId(m_dm).isEmpty())
        throw UserError(QStringLiteral("В опциях программы не указан идентификатор владельца склада.\r\rУкажите его!"));
    QStringList captions;
    // Open reads the entry by the list row, so the captions have to come in the same order as
    // m_entries.
    withProgress(QStringLiteral("Чтение списка документов..."),
                 [&] { m_entries = ListExchangeFiles(m_dm, buffer(), Kind, chkShowAll->isChecked(), &captions); });
    lstDocs->addItems(captions);
    if (lstDocs->count() > 0)
        lstDocs->setCurrentRow(0);
    // True when at least one document is listed under the current filter.
    return !m_entries.isEmpty();
}

bool TfrmImportExportDocs::LoadListForShow()
{
    // Trace: suppose nothing passes the filter but three documents exist in all. The second
    // LoadList finds them, the list is loaded filtered again (empty), and the hint shows over it,
    // so the window opens and the user can tick the box. With no documents at all, or without the
    // box, false is returned.
    if (LoadList())
        return true;
    if (chkShowAll->isHidden())
        return false;
    // Signals are blocked so that these toggles do not run the handler's own LoadList.
    chkShowAll->blockSignals(true);
    chkShowAll->setChecked(true);
    const bool any = LoadList();
    chkShowAll->setChecked(false);
    chkShowAll->blockSignals(false);
    if (!any) {
        LoadList();
        return false;
    }
    LoadList();
    pnlHint->resize(pnlHint->sizeHint() + QSize(40, 20));
    centerHint();
    pnlHint->show();
    return true;
}

void TfrmImportExportDocs::SetDocument(const ExchangeDocument& document)
{
    // The view grid holds what will be sent: Send reads dinView->data(), not the document passed
    // here.
    BuildExchangeGrid(dinView->data(), document);
}

void TfrmImportExportDocs::Send()
{
    try {
        if (Transport == 0 && StoreOptions(m_dm).StoreClipboardDocsPath().trimmed().isEmpty())
            throw UserError(QStringLiteral("В опциях программы не указан путь к папке обмена документами.\r\rУкажите его!"));
        withProgress(QStringLiteral("Отправка документа..."),
                     [this] { SendExchangeDocument(m_dm, buffer(), Kind, PartnerKey, dinView->data()); });
        // m_sent is set only when SendExchangeDocument has returned without throwing.
        m_sent = true;
        static const QString sent[3] = {QStringLiteral("Документ отправлен в локальный буфер обмена!"),
                                        QStringLiteral("Документ отправлен в FTP буфер обмена!"),
                                        QStringLiteral("Документ отправлен в буфер обмена на USB-флеш-накопитель!")};
        Messages().warning(this, sent[qBound(0, Transport, 2)]);
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    accept();
}

void TfrmImportExportDocs::Open()
{
    if (m_entries.isEmpty())
        throw UserError(QStringLiteral("Нет документов для просмотра"));
    const int row = lstDocs->currentRow();
    if (row < 0 || row >= m_entries.size())
        throw UserError(QStringLiteral("Выберите документ для просмотра"));
    const TNameImportFile entry = m_entries[row];
    QString path;
    // FTP yields a downloaded local copy, kept in m_remoteCopy until Back, Delete, Finish or the
    // destructor releases it. A download error is rethrown with a prefix naming the failure.
    if (Transport == 1) {
        try {
            withProgress(QStringLiteral("Загрузка документа..."), [&] { path = buffer().Fetch(entry.FileName); });
        } catch (const UserError& e) {
            throw UserError(QStringLiteral("Не удалось загрузить файл\r") + e.message());
        }
        m_remoteCopy = path;
    } else {
        // For the folder transports the fetched path is used as it is, and no copy is recorded.
        path = buffer().Fetch(entry.FileName);
    }
    try {
        LoadExchangeFile(dinView->data(), path);
    } catch (const std::exception&) {
        // When a file does not load, the FTP copy is released and the grid emptied; the page stays
        // on the list with nothing opened.
        if (Transport == 1) {
            buffer().Release(m_remoteCopy);
            m_remoteCopy.clear();
        }
        dinView->data().ClearCells();
        throw UserError(QStringLiteral("Не удалось открыть этот документ!"));
    }
    m_openedPath = path;
    m_openedName = entry.FileName;
    m_exchangeKey = entry.ExchangeKey;
    // PartnerKey now comes from the entry; Import asks for a partner when it is below 1.
    PartnerKey = entry.PartnerKey;
    pgcMain->setCurrentWidget(tshView);
}

void TfrmImportExportDocs::Back()
{
    // Leaving a viewed document drops its FTP copy and forgets it, so Import and Delete do nothing
    // until another document is opened.
    if (Transport == 1 && !m_remoteCopy.isEmpty()) {
        buffer().Release(m_remoteCopy);
        m_remoteCopy.clear();
    }
    m_openedPath.clear();
    m_openedName.clear();
    pgcMain->setCurrentWidget(tshList);
}

void TfrmImportExportDocs::Delete()
{
    if (m_openedName.isEmpty())
        return;
    // No is the default answer; any answer but Yes keeps the file.
    if (Messages().question(this, QStringLiteral("Удаление"),
                            QStringLiteral("Вы действительно хотите удалить этот документ из буфера обмена?"),
                            MessageService::Yes | MessageService::No, MessageService::No)
        != MessageService::Yes)
        return;
    if (Transport == 1) {
        // The local copy is released before the remote file is removed; a removal error is
        // rethrown with its reason.
        buffer().Release(m_remoteCopy);
        m_remoteCopy.clear();
        try {
            withProgress(QStringLiteral("Удаление документа..."), [this] { buffer().Remove(m_openedName); });
        } catch (const UserError& e) {
            throw UserError(QStringLiteral("Не удалось удалить файл на FTP сервере\r") + e.message());
        }
    } else {
        buffer().Remove(m_openedName);
    }
    m_openedPath.clear();
    m_openedName.clear();
    // The list is reloaded so that the removed file is gone from it; if reloading throws, the view
    // page stays shown.
    LoadList();
    pgcMain->setCurrentWidget(tshList);
}

int TfrmImportExportDocs::choosePartner()
{
    // Waybills pick from suppliers (P.TYP=1), and every other kind from buyers (P.TYP=2), matching
    // the dialog title.
    const bool supplier = Kind == ExchangeKind::Waybill;
    auto* dialog = new TfrmDBGridSelectFilter(m_dm, this);
    dialog->setWindowTitle(supplier ? QStringLiteral("Справочник поставщиков") : QStringLiteral("Справочник покупателей"));
    dialog->CloseAfterChoice = true;
    SetGridColumns(
        dialog->dbgrdSelect,
        {{QStringLiteral("LNAM"), Qt::AlignLeft, supplier ? QStringLiteral("Поставщик") : QStringLiteral("Покупатель"), 400}});
    Query& q = *dialog->qrySelect;
    // Only partners whose BUFFERID or EBUFFERID is null or empty are offered, ordered by name and
    // filtered by MASK.
    q.sql = QStringList{
        QStringLiteral("SELECT P.PRKEY,P.LNAM"),
        QStringLiteral("FROM PARTS P"),
        supplier ? QStringLiteral("WHERE P.TYP=1") : QStringLiteral("WHERE P.TYP=2"),
        QStringLiteral("AND ((P.BUFFERID IS NULL) OR (P.BUFFERID='') OR (P.EBUFFERID IS NULL) OR (P.EBUFFERID=''))"),
        QStringLiteral("AND ((P.LNAM COLLATE PXW_CYRL) CONTAINING :MASK)"),
        QStringLiteral("ORDER BY P.LNAM")};
    q.setParam(QStringLiteral("MASK"), QString());
    try {
        q.open();
    } catch (...) {
        // If the query fails to open, the dialog is deleted before the error goes on.
        delete dialog;
        throw;
    }
    int chosen = 0;
    // The choice is the PRKEY of the current row when the selection callback runs. If nothing is
    // chosen, 0 remains and Import then refuses.
    dialog->ShowSelect({}, [&chosen](TfrmDBGridSelect& d) {
        Query& rows = *d.qrySelect;
        if (rows.isOpen() && rows.recNo() >= 0 && !rows.field(QStringLiteral("PRKEY")).isNull())
            chosen = int(rows.field(QStringLiteral("PRKEY")).asInteger());
    });
    return chosen;
}

void TfrmImportExportDocs::Import()
{
    if (m_openedName.isEmpty())
        return;
    // A file that cannot be read asks for no partner.
    ReceivedDocument document = ReadReceivedDocument(dinView->data());
    int assign = 0;
    // An entry without a partner key (below 1) needs a partner chosen by the user. Choosing none
    // throws, and guarded keeps the view page open.
    if (PartnerKey < 1) {
        assign = choosePartner();
        if (assign < 1)
            throw UserError(Kind == ExchangeKind::Waybill ? QStringLiteral("Обязательно надо выбрать поставщика!")
                                                          : QStringLiteral("Обязательно надо выбрать покупателя!"));
    }
    document.partner = assign > 0 ? assign : PartnerKey;
    // The same document received again is imported only when the user says so.
    if (const std::optional<EarlierReceipt> earlier = FindEarlierReceipt(m_dm, document, DocumentKey); earlier
        && Messages().question(this, QStringLiteral("Документ уже получен"), EarlierReceiptQuestion(document, *earlier),
                               MessageService::Yes | MessageService::No, MessageService::No)
            != MessageService::Yes)
        return;
    ImportRequest request;
    request.documentKey = DocumentKey;
    request.kind = Kind;
    request.assignPartner = assign;
    request.exchangeKey = m_exchangeKey;
    request.pricing = Pricing;
    request.writeHeader = false;
    m_imported = ImportExchangeDocument(m_dm, document, request);
    // PartnerKey takes the partner that the import used, and the file's name is kept so Finish
    // removes it from the buffer after the window closes.
    PartnerKey = m_imported.partner;
    m_importedName = m_openedName;
    accept();
}

void TfrmImportExportDocs::Finish()
{
    // Errors are shown instead of thrown, so the FTP connection below is closed in every case.
    try {
        if (m_buffer && !m_remoteCopy.isEmpty()) {
            m_buffer->Release(m_remoteCopy);
            m_remoteCopy.clear();
        }
        if (!m_importedName.isEmpty()) {
            withProgress(QStringLiteral("Удаление документа..."), [this] { buffer().Remove(m_importedName); });
            m_importedName.clear();
        }
    } catch (const std::exception& e) {
        ShowErrorMessage(this, e);
    }
    if (m_ftp)
        m_ftp->close();
}

bool TfrmImportExportDocs::RunImport(TdtmdlDataStoreProto& dm, QWidget* owner, ExchangeKind kind, int transport, int documentKey,
                                     ReceivedLinePricing pricing, ReceivedDocument& result)
{
    // The window is owned here and destroyed on every return from this function.
    auto window = std::make_unique<TfrmImportExportDocs>(dm, owner);
    window->Kind = kind;
    window->Dir = Direction::Import;
    window->Transport = transport;
    window->DocumentKey = documentKey;
    window->Pricing = std::move(pricing);
    // A transport that cannot be reached has already been reported by Prepare.
    if (!window->Prepare())
        return false;
    bool listed = false;
    try {
        // The window is not shown yet, so load errors are displayed over the owner.
        listed = window->LoadListForShow();
    } catch (const std::exception& e) {
        ShowErrorMessage(owner, e);
        window->Finish();
        return false;
    }
    // There are no documents even with the box ticked, or none under the filter when the box is
    // unavailable; the user is warned and the window is never shown.
    if (!listed) {
        Messages().warning(owner, QStringLiteral("Документов для импортирования в буфере обмена НЕТ !"));
        window->Finish();
        return false;
    }
    if (modalRunner())
        modalRunner()(*window);
    else
        window->exec();
    const bool ok = window->result() == QDialog::Accepted;
    window->Finish();
    // result is written only when the dialog was accepted, which Import does after a successful
    // import.
    if (ok)
        result = window->Imported();
    return ok;
}

bool TfrmImportExportDocs::RunExport(TdtmdlDataStoreProto& dm, QWidget* owner, ExchangeKind kind, int transport, int partnerKey,
                                     const ExchangeDocument& document)
{
    auto window = std::make_unique<TfrmImportExportDocs>(dm, owner);
    window->Kind = kind;
    window->Dir = Direction::Export;
    window->Transport = transport;
    window->PartnerKey = partnerKey;
    if (!window->Prepare())
        return false;
    window->SetDocument(document);
    if (modalRunner())
        modalRunner()(*window);
    else
        window->exec();
    window->Finish();
    // The window closes with OK after a failed sending too: only a file that
    // went out counts.
    return window->result() == QDialog::Accepted && window->m_sent;
}
