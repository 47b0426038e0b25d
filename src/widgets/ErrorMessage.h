#pragma once

#include <exception>

class QWidget;

// Shows an error in the box its kind calls for. Every window reports errors
// through this one function:
//  - a trade operation's refusal (trade::TradeError): its text in the warning
//    box, or in the error box with the caption it names;
//  - a database error: the error box with the rule's own message for a named
//    exception (E_NOQUANT and the others), the server's full text otherwise;
//  - a long operation the user stopped (OperationCancelled): the information
//    box with its text ("Экспорт прерван.");
//  - the program's own errors (UserError and the rest): the error box with
//    their text.
void ShowErrorMessage(QWidget* owner, const std::exception& error);
