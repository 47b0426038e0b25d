#pragma once

#include "Vocs/VocsInsertPartners.h"

// "Карточка владельца": the store's own firm, row 0 of PARTS, whose details the
// printed forms use. The card edits the partner fields only: the row's kind and
// its value list ETC (the store's named options) are never written.
class TfrmVocsInsertOwner : public TfrmVocsInsertPartners {
    Q_OBJECT
public:
    TfrmVocsInsertOwner(TdtmdlDataStoreProto& dm, QWidget* owner = nullptr);

    QString className() const override { return QStringLiteral("TfrmVocsInsertOwner"); }

    // Opens the card of the partner key modally; returns whether it was saved.
    // The card frees itself.
    static bool EditOwner(TdtmdlDataStoreProto& dm, QWidget* owner, int key);

    // Opens row key and runs the card; see EditOwner.
    bool Edit(int key);
};
