/*
 * Holds the process-wide message service behind an atomic pointer that starts at a stderr
 * fallback. Messages() reads that pointer, SetMessageService swaps it, and MessageText turns the
 * "\r" breaks of message texts into "\n".
 */
#include "core/Messages.h"

#include <atomic>
#include <cstdio>

namespace {

// In force until the program or a test installs a service: writes every box to
// stderr and answers as if the user had cancelled.
class StderrMessages : public MessageService {
public:
    void warning(QWidget*, const QString& text) override { print("Warning", {}, text); }
    void error(QWidget*, const QString& caption, const QString& text) override { print("Error", caption, text); }
    void information(QWidget*, const QString& caption, const QString& text) override { print("Information", caption, text); }
    int question(QWidget*, const QString& caption, const QString& text, int, int, Kind) override
    {
        print("Question", caption, text);
        // With no user to ask, every question answers Cancel and every input is cancelled, so
        // callers take their refusal path.
        return Cancel;
    }
    bool inputText(QWidget*, const QString& caption, const QString& prompt, QString&) override
    {
        print("Input", caption, prompt);
        return false;
    }

private:
    static void print(const char* kind, const QString& caption, const QString& text)
    {
        std::fprintf(stderr, "%s%s%s: %s\n", kind, caption.isEmpty() ? "" : " - ", qUtf8Printable(caption),
                     qUtf8Printable(MessageText(text)));
    }
};

StderrMessages defaultService;
std::atomic<MessageService*> currentService{&defaultService};

} // namespace

MessageService& Messages()
{
    return *currentService.load();
}

void SetMessageService(MessageService* service)
{
    // Mapping nullptr to the fallback keeps Messages() from ever dereferencing null.
    currentService.store(service ? service : &defaultService);
}

QString MessageText(const QString& text)
{
    // "\r\n" is replaced first so that it becomes one "\n", not two.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}
