#pragma once

#include <QString>

namespace fb {
struct ConnectParams;
}

// The master database "fb_util.ssm": the list of registered stores.
// Created by the installation only; the program itself never creates it.
namespace MasterDatabase {

// Creates an empty master database (dialect 3) with the table DATABASES and
// its generator at the given path. Throws fb::Error.
void Create(const fb::ConnectParams& params);

} // namespace MasterDatabase
