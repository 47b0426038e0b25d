#pragma once

#include "reportgrid/view/DingerF3.h"

class TdtmdlDataStoreProto;

// The report grid frame, third layer: what reports embed (dinScreen). Adds
// the counters, techno parameters and _MCR of its model, the diagnostic key
// Ctrl+Alt+Y and column widths kept per user.
class TfrmDingerF3_Intermediate : public TfrmDingerF3 {
    Q_OBJECT
public:
    explicit TfrmDingerF3_Intermediate(QWidget* parent = nullptr);

    QString className() const override { return QStringLiteral("TfrmDingerF3_Intermediate"); }

    TDingerDataIntermediate& data() { return static_cast<TDingerDataIntermediate&>(TfrmDinger::data()); }
    const TDingerDataIntermediate& data() const { return static_cast<const TDingerDataIntermediate&>(TfrmDinger::data()); }

    std::function<void()> OnAfterKeyPress;

    void KeyPress(QChar& key) override;
    void KeyUp(int& key, Qt::KeyboardModifiers shift) override;

    // The text the diagnostic key shows: the parameters of the current
    // column, row and cell, each 0x01 as a line break.
    QString DiagnosticText() const;

    // Column widths of the drawn grid in a personal settings text, under
    // "<form class>|TDrawGrid<column>Width". Unreadable entries are skipped.
    void LoadColWidths(const QString& formClassName, const QString& settings);
    void SaveColWidths(const QString& formClassName, QString& settings) const;
    // The same on the current user's settings of the data module.
    void LoadColWidths(const QString& formClassName, TdtmdlDataStoreProto& dm);
    void SaveColWidths(const QString& formClassName, TdtmdlDataStoreProto& dm) const;
};
