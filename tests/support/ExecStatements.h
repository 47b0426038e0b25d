#pragma once

#include "db/fb/Database.h"

#include <QStringList>

// Runs the statements on the database one after another, each in a
// transaction of its own that commits; throws fb::Error at the first failure
// (what came before it stays). Named parameters are not parsed unless asked
// for, so procedure bodies pass as written.
void ExecStatements(const fb::ConnectParams& params, const QStringList& statements, bool parseParams = false);
