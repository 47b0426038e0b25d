#pragma once

#include "print/templates/TemplateDocument.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Query;
class TdtmdlDataStoreProto;

namespace fb {
class Transaction;
}

// Print controllers of the word-processor templates. A controller lives for
// one print: the template chooser creates it with the chosen template, the
// caller gives it the document key and calls PrintTemplate. The template is
// filled in memory (markers replaced, tagged table rows repeated), written to
// a new file in the program's folder of filled documents and then printed
// through LibreOffice when it is installed, or opened with the desktop's
// program for the user to look at and print. Document macros are never run.
class TZOMGReportsController {
public:
    enum ProgramKind { None = 0, MicrosoftWord = 1, OpenOfficeWriter = 2 };

    explicit TZOMGReportsController(TdtmdlDataStoreProto& dm);
    virtual ~TZOMGReportsController();
    TZOMGReportsController(const TZOMGReportsController&) = delete;
    TZOMGReportsController& operator=(const TZOMGReportsController&) = delete;

    virtual QString className() const { return QStringLiteral("TZOMGReportsController"); }

    int programKind = None;
    // true: print and let the file go; false: leave the filled document open.
    bool printFlag = true;
    QByteArray templateData;
    QString templateExt; // PRINTFORMS.EXT
    QString templateName; // PRINTFORMS.NAME, for the file's name
    int documentKey = 0;

    // The windows' side: each step's text (the progress window) and the
    // errors that do not stop a print (a table that could not be filled).
    std::function<void(const QString&)> onStep;
    std::function<void(const QString&)> onWarning;

    // Fills the template and prints it or opens it. Nothing is written when
    // the template is refused. Throws TemplateError, fb::Error, UserError.
    void PrintTemplate();
    // The filled document written by the last print (empty when none).
    QString filledFile() const { return m_filledFile; }
    // Fills the template and returns the filled bytes without writing or
    // printing anything (PrintTemplate's first half).
    QByteArray FillTemplate();

    // The steps, in their order.
    virtual void RunInProgram();
    virtual void FillDocument();

protected:
    // Marker texts collected by ReplaceFields and applied together.
    void ReplaceMarker(const QString& marker, const QString& text);
    void ApplyMarkers();
    void step(const QString& text) const;
    templates::TemplateDocument& document() const { return *m_document; }
    TdtmdlDataStoreProto& m_dm;

private:
    std::unique_ptr<templates::TemplateDocument> m_document;
    std::unique_ptr<templates::MarkerMap> m_markers;
    QString m_filledFile;
};

// A controller over one OPER row: its own read transaction and the header
// query; replaces "<CONST_CURR>".
class TZOMGReportsControllerOper : public TZOMGReportsController {
public:
    explicit TZOMGReportsControllerOper(TdtmdlDataStoreProto& dm);
    ~TZOMGReportsControllerOper() override;
    QString className() const override { return QStringLiteral("TZOMGReportsControllerOper"); }

    void FillDocument() override;
    virtual void PrepareQueries();
    virtual void OpenData();
    virtual void SetFieldTexts();
    virtual void ReplaceFields();
    virtual void ReplaceConstants();
    virtual void RunMacros();

    // Field texts: dates as the system's short date, money "#0.00"; both empty
    // when the value is empty.
    virtual QString DateText(Query& query, const QString& field) const;
    virtual QString MoneyText(Query& query, const QString& field) const;

protected:
    std::unique_ptr<fb::Transaction> m_tr;
    std::unique_ptr<Query> qryHeader;
    QString m_currency;
    double m_vatRate = 0.2;
};

// The header markers of a document: number, dates, sums, the owner's and the
// partner's details.
class TZOMGReportsControllerOperProto : public TZOMGReportsControllerOper {
public:
    explicit TZOMGReportsControllerOperProto(TdtmdlDataStoreProto& dm);
    ~TZOMGReportsControllerOperProto() override;
    QString className() const override { return QStringLiteral("TZOMGReportsControllerOperProto"); }

    void PrepareQueries() override;
    void OpenData() override;
    void ReplaceFields() override;

protected:
    std::unique_ptr<Query> qryOwner;
    std::unique_ptr<Query> qryPartner;
};

// A document with lines: the tagged table rows repeated once per line.
class TZOMGReportsControllerOperDetail : public TZOMGReportsControllerOperProto {
public:
    explicit TZOMGReportsControllerOperDetail(TdtmdlDataStoreProto& dm);
    ~TZOMGReportsControllerOperDetail() override;
    QString className() const override { return QStringLiteral("TZOMGReportsControllerOperDetail"); }

    void PrepareQueries() override;
    void OpenData() override;
    void ReplaceFields() override;
    virtual void FillTables();
    // The texts of the current line's tags.
    virtual QHash<QString, QString> FillLineTags(int number);
    virtual void RegisterLineTags();
    virtual QString KOLText(const QString& field) const;
    virtual QString UCHText(const QString& field) const;
    virtual QString PRODText(const QString& field) const;
    virtual QString PERCText(const QString& field) const;

    const QStringList& lineTags() const { return m_lineTags; }

protected:
    std::unique_ptr<Query> qryLines;
    QStringList m_lineTags;
    bool m_useBarcodes = false;
    QString m_kolFormat, m_uchFormat, m_prodFormat, m_percFormat;
};

// A controller of the named class ("TZOMGReportsControllerOperDetail" …);
// null for an unknown name.
std::unique_ptr<TZOMGReportsController> CreatePrintController(const QString& className, TdtmdlDataStoreProto& dm);
