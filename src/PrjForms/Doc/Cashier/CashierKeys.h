#pragma once

#include "widgets/ScanDetector.h"

#include <QObject>

class QLineEdit;
class TfrmIssueOperCashier;

// The cashier window's keys. Enter moves from field to field (the filter or
// the search list → quantity → percent → price → "Добавить"); the arrows in
// the filter move the search list under it; Enter in the code field, or on a
// scanned code in the filter, adds its goods; leaving an entry field formats
// its number and works out the price or the percent. A scanner's burst read
// wherever the focus was sells its goods at once, and what the cashier was
// typing stays as it was.
class TCashierKeys : public QObject {
public:
    explicit TCashierKeys(TfrmIssueOperCashier& window);

    // Watches the filter, the code and entry fields and the search list.
    void install();
    // A code the scanner read (the window's scan detector).
    TScanDetector::Outcome scanArrived(const TScanDetector::Scan& typed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter in the filter: a scanned code is added at once; true when it was one.
    bool filterHeldCode();
    // The focus on the field, its text selected to be typed over.
    static void moveTo(QLineEdit* field);

    TfrmIssueOperCashier& m_window;
};
