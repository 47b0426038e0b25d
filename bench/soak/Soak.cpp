/*
 * Helpers shared by the soak driver and its workstation processes. Goods codes and prices are
 * derived from the goods key alone, so every process computes the same values. Args parses
 * "name=value" words. RecordFile appends tab-separated records, one line each. ReadRecords reads
 * those records back, keeping only lines that end with a newline.
 */
#include "Soak.h"

#include "core/ScanCodes.h"

#include <cerrno>

namespace soak {

QString GoodsCode(int goods)
{
    // The key is padded to five digits before the check digit is added: goods 42 gives
    // "460123400042" plus its check digit, while a key above 99999 gives a longer code.
    const QString digits = QStringLiteral("4601234%1").arg(goods, 5, 10, QLatin1Char('0'));
    return digits + QString::number(scancode::EanCheckDigit(digits));
}

double SalePrice(int goods)
{
    // A linear price from the key: goods 4 sells at 16, against 13 from IncomePrice.
    return 10 + goods * 1.5;
}

double IncomePrice(int goods)
{
    return 8 + goods * 1.25;
}

Args::Args(const QStringList& words)
{
    for (const QString& w : words) {
        // The word is split at the first '=', so a value may itself contain '='. A word without
        // '=', or one starting with it, is skipped, and a repeated name keeps its last value.
        const qsizetype eq = w.indexOf(QLatin1Char('='));
        if (eq > 0)
            values_[w.left(eq)] = w.mid(eq + 1);
    }
}

QString Args::text(const QString& name, const QString& fallback) const
{
    return values_.value(name, fallback);
}

int Args::number(const QString& name, int fallback) const
{
    bool ok = false;
    // A missing name reads as an empty string, which fails toInt, so the fallback is returned; a
    // non-numeric value does the same.
    const int v = values_.value(name).toInt(&ok);
    return ok ? v : fallback;
}

double Args::real(const QString& name, double fallback) const
{
    bool ok = false;
    const double v = values_.value(name).toDouble(&ok);
    return ok ? v : fallback;
}

QStringList Args::words() const
{
    QStringList out;
    // QMap iterates in key order, so the words come back sorted by name rather than in the order
    // given.
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        out << it.key() + QLatin1Char('=') + it.value();
    return out;
}

// If open fails, fd_ stays negative and every write returns at once without writing anything.
RecordFile::RecordFile(const QString& path)
    : fd_(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644))
{
}

RecordFile::~RecordFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void RecordFile::write(const QStringList& fields)
{
    QString line = fields.join(QLatin1Char('\t'));
    // Newlines inside fields become spaces so the record stays on one line; tabs inside fields are
    // left as they are and would split the field on reading.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = line.toUtf8() + '\n';
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // The loop retries after EINTR and continues after a short write; any other error or a
    // zero-byte write ends the record silently.
    while (left > 0 && fd_ >= 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= n;
    }
}

QList<QStringList> ReadRecords(const QString& path)
{
    QList<QStringList> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray all = file.readAll();
    qsizetype start = 0;
    for (;;) {
        // A trailing fragment with no newline is never reached, so a record cut off mid-write is
        // dropped.
        const qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            break;
        records << QString::fromUtf8(all.mid(start, end - start)).split(QLatin1Char('\t'));
        start = end + 1;
    }
    return records;
}

} // namespace soak
