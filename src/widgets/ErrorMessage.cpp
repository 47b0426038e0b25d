/*
 * Shows an exception to the user in a message box whose kind depends on the exception's dynamic
 * type. The type checks run in order, the first match wins, and anything unmatched falls back to
 * ErrorText.
 */
#include "widgets/ErrorMessage.h"

#include "core/ErrorText.h"
#include "core/Messages.h"
#include "core/UserError.h"
#include "db/fb/FbError.h"
#include "trade/TradeError.h"

void ShowErrorMessage(QWidget* owner, const std::exception& error)
{
    if (const auto* refusal = dynamic_cast<const trade::TradeError*>(&error)) {
        // A trade warning without a caption uses the plain warning box. With a caption it goes
        // through question() with only Ok, so the caption still shows.
        if (refusal->presentation() == trade::TradeError::Presentation::Warning && refusal->caption().isEmpty())
            Messages().warning(owner, refusal->message());
        else if (refusal->presentation() == trade::TradeError::Presentation::Warning)
            Messages().question(owner, refusal->caption(), refusal->message(), MessageService::Ok, MessageService::Ok,
                                MessageService::Kind::Warning);
        else
            Messages().error(owner, refusal->caption(), refusal->message());
    } else if (const auto* db = dynamic_cast<const fb::Error*>(&error)) {
        // Database errors show their userMessage() rather than what() from the exception.
        Messages().error(owner, QString(), db->userMessage());
    } else if (const auto* stopped = dynamic_cast<const OperationCancelled*>(&error)) {
        // A cancelled operation is reported as information, not as an error.
        Messages().information(owner, QString(), stopped->message());
    } else if (const auto* user = dynamic_cast<const UserError*>(&error)) {
        Messages().error(owner, QString(), user->message());
    } else {
        Messages().error(owner, QString(), ErrorText(error));
    }
}
