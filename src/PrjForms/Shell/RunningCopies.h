#pragma once

// Switching stores through the running copies: the main window's side of
// platform/RunningCopies.
#include "platform/RunningCopies.h"

#include <QStringList>

#include <functional>

// Brings to the front the running copy that shows the store file
// (storeFile: its connection name, compared by StoreFileKey; never by
// caption, which two stores may share): this copy (self, may be null) through
// its own raise, another one through its socket. False when no copy shows it.
bool RaiseCopyShowing(const QString& storeFile, const TRunningCopy* self);

// Starts a new copy of the program on the n-th store of the list (from 1),
// with the argument "B<n>": through launcher when one is given, else as a
// detached process of this program. Whether it started.
bool StartCopyOnStore(int number, const std::function<bool(const QStringList& arguments)>& launcher);
