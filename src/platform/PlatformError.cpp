/*
 * Throws a UserError carrying the given text unchanged.
 */
#include "PlatformError.h"

#include "core/UserError.h"

void RaisePlatformError(const QString& text)
{
    throw UserError(text);
}
