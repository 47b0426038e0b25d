#pragma once

#include <QString>

#include <exception>

// The text a window shows for an error. The program's own errors (database
// errors, user errors, script errors) all carry their full text in what(),
// in UTF-8.
inline QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}
