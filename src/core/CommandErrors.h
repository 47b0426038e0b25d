#pragma once

#include "core/UserError.h"

// Errors of the command language. All of them are user errors: the runner and
// the windows show their text as it is.

// A command text that cannot be split into a name and its argument list
// (a missing bracket).
class ECommandParserError : public UserError {
public:
    using UserError::UserError;
};

// A command name that is not registered.
class ECommandListError : public UserError {
public:
    using UserError::UserError;
};

// An argument of a command that cannot be read (missing, broken escape).
class ECommandListParserError : public ECommandParserError {
public:
    using ECommandParserError::ECommandParserError;
};

// A command that cannot do its work (a variable that is not defined, a folder
// that cannot be made, a generator file that is missing, ...).
class ECommandError : public UserError {
public:
    using UserError::UserError;
};
